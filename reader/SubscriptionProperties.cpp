/*
 * Carries a feed subscription's properties between the source and the dialog's text fields, and
 * prepares the status and text for the source view. FromSource fills the fields, TakeChannel may
 * overwrite some with the channel's data, and ApplyTo writes them back, turning the number texts
 * into numbers again.
 */
#include "reader/SubscriptionProperties.h"

#include "core/CustomXML.h"
#include "core/model/qxBaseSource.h"
#include "core/qxDateUtils.h"
#include "feeds/qxRDF.h"

int32_t WholeNumberOr(const QString &text, int32_t fallback)
{
    bool ok = false;
    // A number outside the int range fails too, so "3000000000" gives the fallback.
    const int32_t value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

TSubscriptionFields TSubscriptionFields::FromSource(const TqxBlogSource &source)
{
    TSubscriptionFields f;
    f.title = source.title;
    f.address = source.url;
    f.styleSheet = source.cssfile;
    f.autoUpdate = QString::number(source.autoupdate);
    f.score = QString::number(source.score);
    f.language = source.language;
    f.description = source.description;
    f.icon = source.image;
    // A first visit of 0 means no date and is shown as empty text.
    f.dateAdded = source.firstVisit != 0 ? TqxDateUtils::DefaultText(source.firstVisit) : QString();
    f.dateUpdated = source.dateupdated;
    f.userScore = source.userscore;
    f.isPrivate = source.isPrivate;
    f.showPopup = source.showpopup;
    return f;
}

// The channel's values replace the fields even when they are empty. The address, style sheet,
// numbers and switches stay as they were.
void TSubscriptionFields::TakeChannel(const TChannelInfo &channel)
{
    title = channel.title;
    icon = channel.imageUrl;
    description = channel.description;
    dateAdded = channel.date;
    dateUpdated = channel.lastBuildDate;
    language = channel.language;
}

void TSubscriptionFields::ApplyTo(TqxBlogSource &source) const
{
    source.url = address;
    source.title = title;
    source.cssfile = styleSheet;
    source.autoupdate = WholeNumberOr(autoUpdate, -1);
    source.score = WholeNumberOr(score, -1);
    source.showpopup = showPopup;
    source.language = language;
    source.description = description;
    source.image = icon;
    source.userscore = userScore;
    source.isPrivate = isPrivate;
}

TFeedSourceView FeedSourceView(const TCustomXML &loaded, const QString &loadFailure)
{
    TFeedSourceView view;
    // An error with neither a reason nor source text is taken as a load that brought no document,
    // so the text stays empty.
    if (loaded.ErrorCode != 0 && loaded.ErrorReason.isEmpty() && loaded.ErrorSourceText.isEmpty()) {
        view.status = loadFailure.isEmpty() ? QStringLiteral("The address could not be loaded.") : loadFailure;
        return view;
    }
    if (loaded.ErrorCode != 0) {
        // For an error with details, the offending source text is framed by two lines of 52 "="
        // and placed ahead of the document.
        const QString rule(52, u'=');
        view.status = loaded.ErrorReason;
        view.text = rule + u'\n' + loaded.ErrorSourceText + u'\n' + rule + u'\n';
    } else {
        view.status = QStringLiteral("Done");
    }
    view.text += loaded.GetXml();
    return view;
}
