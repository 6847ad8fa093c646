/*
 * Keeps the word-defined read lists in memory, moves them between the collection and its XML file,
 * and wraps one for the subscription tree. Load turns accepted feed elements into items, StoreFeed
 * merges an edited copy into its matching item or a new one, and Save rebuilds the document from
 * the items. StoreFeed and DeleteByUid do not call Save themselves, so a caller that wants the
 * change on disk calls it afterwards. Load and Save share the Document and FileName set up by the
 * constructor.
 */
#include "core/qxSmartFeeds.h"

#include "core/Stringutils.h"
#include "core/XmlCollectionFile.h"
#include "core/qxDateUtils.h"
#include "platform/os/SpecialFolders.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

#include <QFileInfo>

namespace {
QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
// Any other text, such as "1" or an empty one, counts as false.
bool isTrue(const QString &text) { return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; }
} // namespace

TqxSmartFeed::TqxSmartFeed() : uid(NewUid()) {}

// A time value of 45123.5 gives "451235"; two calls that read the same time give the same uid.
QString TqxSmartFeed::NewUid() { return plat::FloatToStr(plat::Now()).remove(u'.'); }

TqxSmartFeeds::TqxSmartFeeds()
{
    Document.appendChild(Document.createElement(QStringLiteral("smartfeeds")));
    FileName = TStringutils::GetSpecialFolder(plat::CSIDL_PERSONAL) + QStringLiteral("Quillbox/smartfeeds.xml");
}

TqxSmartFeed *TqxSmartFeeds::FindByUid(const QString &uid) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->uid.compare(uid, Qt::CaseInsensitive) == 0)
            return Items(i);
    return nullptr;
}

TqxSmartFeed *TqxSmartFeeds::FindDaily() const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->daily)
            return Items(i);
    return nullptr;
}

void TqxSmartFeeds::DeleteByUid(const QString &uid)
{
    for (int i = 0; i < Count(); ++i) {
        if (Items(i)->uid == uid) {
            // The items behind the deleted one move up, so the loop ends here instead of going on
            // with a stale index.
            Delete(i);
            return;
        }
    }
}

bool TqxSmartFeeds::StoreFeed(const TqxSmartFeed &feed)
{
    TqxSmartFeed *target = feed.daily ? FindDaily() : FindByUid(feed.uid);
    if (!target) {
        target = Add();
        // The first daily read list must be found as the daily one afterwards.
        target->daily = feed.daily;
    }
    // The caller may pass the stored object itself, which the search then finds again; there is
    // nothing to copy.
    if (target == &feed)
        return feed.dirty;
    target->uid = feed.uid;
    target->name = feed.name;
    target->orwords.Assign(feed.orwords);
    target->andwords.Assign(feed.andwords);
    target->notwords.Assign(feed.notwords);
    // A stored sourceid of 7 survives a given 0 or 9, while a stored 0 takes the given 9.
    if (feed.daily)
        target->sourceid = 0;
    else if (target->sourceid < 1)
        target->sourceid = feed.sourceid;
    target->dirty = feed.dirty;
    return feed.dirty;
}

void TqxSmartFeeds::Load()
{
    // A missing or unreadable file leaves the collection as it was.
    if (!QFileInfo(FileName).isFile() || !Document.load(FileName))
        return;
    bool dailyTaken = false;
    for (const plat::XmlNode element : Document.getElementsByTagName(QStringLiteral("feed"))) {
        const bool daily = isTrue(element.getAttribute(QStringLiteral("daily")));
        if (daily && dailyTaken)
            continue;
        dailyTaken = dailyTaken || daily;
        TqxSmartFeed *feed = Add();
        feed->daily = daily;
        feed->name = element.getAttribute(QStringLiteral("name"));
        int sourceid = 0;
        if (plat::TryStrToInt(element.getAttribute(QStringLiteral("sourceid")), sourceid))
            feed->sourceid = sourceid;
        // Without the attribute the uid made by the constructor stays.
        if (element.hasAttribute(QStringLiteral("uid")))
            feed->uid = element.getAttribute(QStringLiteral("uid"));
        // Without the attribute dirty stays true, so the articles are searched again; reading the
        // missing value as text would risk turning it false.
        if (element.hasAttribute(QStringLiteral("dirty")))
            feed->dirty = isTrue(element.getAttribute(QStringLiteral("dirty")));
        const std::pair<const char *, TStringList *> lists[] = {
            {"andwords", &feed->andwords}, {"notwords", &feed->notwords}, {"orwords", &feed->orwords}};
        for (const auto &[tag, list] : lists) {
            const plat::XmlNode child = element.selectSingleNode(QString::fromLatin1(tag));
            if (!child.isNull())
                list->SetCommaText(child.text());
        }
    }
}

void TqxSmartFeeds::Save()
{
    plat::XmlNode root = plat::ResetCollectionRoot(Document, QStringLiteral("smartfeeds"));
    // Taken once before the loop, so all read lists of one save carry the same time; Load does not
    // read it back.
    const QString updated = TqxDateUtils::DefaultText(plat::Now());
    for (int i = 0; i < Count(); ++i) {
        const TqxSmartFeed *feed = Items(i);
        plat::XmlNode element = Document.createElement(QStringLiteral("feed"));
        element.setAttribute(QStringLiteral("name"), feed->name);
        element.setAttribute(QStringLiteral("sourceid"), QString::number(feed->sourceid));
        element.setAttribute(QStringLiteral("uid"), feed->uid);
        element.setAttribute(QStringLiteral("daily"), boolText(feed->daily));
        element.setAttribute(QStringLiteral("dirty"), boolText(feed->dirty));
        // The tag names and the comma text must match what Load looks up and parses.
        const std::pair<const char *, QString> children[] = {{"orwords", feed->orwords.CommaText()},
                                                             {"andwords", feed->andwords.CommaText()},
                                                             {"notwords", feed->notwords.CommaText()},
                                                             {"dateupdated", updated}};
        for (const auto &[tag, text] : children) {
            plat::XmlNode child = Document.createElement(QString::fromLatin1(tag));
            child.setText(text);
            element.appendChild(child);
        }
        root.appendChild(element);
    }
    plat::SaveCollectionFile(Document, FileName);
}

TqxSmartFeedSource::TqxSmartFeedSource() : smartfeed(std::make_unique<TqxSmartFeed>()) {}

std::unique_ptr<TqxSmartFeedSource> TqxSmartFeedSource::CreateForFeed(std::unique_ptr<TqxSmartFeed> feed)
{
    auto source = std::make_unique<TqxSmartFeedSource>();
    // The given read list replaces the one the constructor made and must not be null, as its
    // sourceid is read next. After the move it is reachable only through the source.
    source->smartfeed = std::move(feed);
    source->ID = source->smartfeed->sourceid;
    return source;
}
