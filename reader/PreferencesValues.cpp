/*
 * Carries the settings between TqxPreferences and the plain values a preferences form can edit.
 * Load turns numbers and colours into texts, indexes and TColor values, and Write converts them
 * back through the same helpers. The helpers treat bad input in two ways: wholeNumber raises
 * EConvertError, while numberOr and SettingColour fall back to a given value. Which one a field
 * uses decides whether a typing error interrupts Write.
 */
#include "reader/PreferencesValues.h"

#include "core/qxPreferences.h"

#include <cmath>

namespace {
// Each entry is 50 times the line count shown at the same index of LineSpacingTexts: index 2 is "1
// 1/2" and 75. Both lists must keep the same order and length.
constexpr int kSpacingValues[] = {25, 50, 75, 100, 125, 150, 175, 200};

int wholeNumber(const QString &text)
{
    // Blanks around the number are accepted; empty text, other characters and numbers too large
    // for an int are not. The message quotes the text as typed, blanks included.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

int numberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}
} // namespace

QStringList LineSpacingTexts()
{
    return {QStringLiteral("1/2"), QStringLiteral("1"), QStringLiteral("1 1/2"), QStringLiteral("2"),
            QStringLiteral("2 1/2"), QStringLiteral("3"), QStringLiteral("3 1/2"), QStringLiteral("4")};
}

int LineSpacingIndex(int value)
{
    for (int i = 0; i < int(std::size(kSpacingValues)); ++i)
        if (kSpacingValues[i] == value)
            return i;
    // A stored value outside the table is shown as "1". A value of 60, for instance, gives index
    // 1, and writing that index back stores 50.
    return 1;
}

int LineSpacingValue(int index)
{
    // Covers an index of -1, the usual sign of an empty selection, as well as one past the end.
    if (index < 0 || index >= int(std::size(kSpacingValues)))
        return 75;
    return kSpacingValues[index];
}

TColor SettingColour(const QString &text, TColor fallback)
{
    // Only a conversion error leads to the fallback; other exceptions pass through.
    try {
        return StringToColor(text.trimmed());
    } catch (const EConvertError &) {
        return fallback;
    }
}

// Rounds to the nearest minute with halves going up: 900000 gives 15 and 90000 gives 2.
int ShareIntervalMinutes(int milliseconds) { return int(std::lround(milliseconds / 60000.0)); }

int ShareIntervalMilliseconds(const QString &minutesText)
{
    // The interval is never shorter than 15 minutes: "5" is raised to 15 and gives 900000, while
    // "20" gives 1200000. Text that is not a number raises EConvertError before the limit applies.
    return std::max(wholeNumber(minutesText), 15) * 60000;
}

// Commas are dropped as thousands separators, so "1,200" reads as 1200. The removal works on a
// copy, which leaves the caller's text alone.
int ReadSpeedValue(const QString &text) { return wholeNumber(QString(text).remove(u',')); }

TPreferencesValues TPreferencesValues::Load(const TqxPreferences &s)
{
    TPreferencesValues v;
    v.doubleClickIndex = int(s.GetDoubleClick());
    v.doubleClickToClose = s.GetDoubleClickToClose();
    v.cssFile = s.GetDefaultCss();
    // Colours are stored as text; each one brings its own fallback for text that cannot be read.
    v.hiliteColour = SettingColour(s.GetDefaultHiliteColor(), clYellow);
    v.homePage = s.GetHomePage();
    v.showComments = s.GetShowCommentSection();
    v.blockPopups = s.GetBlockPopups();
    v.checkDefaultBrowser = s.GetCheckDefaultBrowser();

    v.markReadAfter = QString::number(s.GetMarkItemReadAfter());
    v.markRead1 = s.GetMarkItemRead1();
    v.markRead2 = s.GetMarkItemRead2();
    v.checkNewFeeds = QString::number(s.GetNewFeedsIntervall());
    v.loadPermalink = s.GetLoadPermalink();
    v.loadPermalinkOption = s.GetLoadPermalinkOption();
    v.highlightSubscription = s.GetHighlightSubscription();

    v.showFocus = s.GetShowFocus();
    v.focusColour = SettingColour(s.GetFocusColor(), clActiveBorder);
    v.showInfoPanel = s.GetShowInfoPanel();
    v.commentCheck = QString::number(s.GetCommentCheckInterval());
    v.alternateColour = SettingColour(s.GetGridAlternateColor(), clWhite);
    v.gridFontFamily = s.GetGridFontFamily();
    v.gridFontSize = s.GetGridFontSize();
    v.lineSpacingIndex = LineSpacingIndex(s.GetGridLineHeight());
    v.showMultipleMonths = s.GetShowMultipleMonths();
    v.calendarResize = s.GetCalendarResize();
    v.calendarFontFamily = s.GetCalendarFontFamily();
    v.calendarFontSize = s.GetCalendarFontSize();
    v.showTreeLines = s.GetShowTreeLines();
    v.newItemColour = SettingColour(s.GetNewItemGridColor(), clRed);
    v.descriptionColour = SettingColour(s.GetGridDescriptionColour(), clBlue);

    v.previewEnabled = s.GetPreviewEnabled();
    v.screenSize = QString::number(s.GetPreviewVirtualSize());
    v.previewDelay = QString::number(s.GetPreviewDelay());

    v.readSpeedNormal = QString::number(s.GetReadSpeedNormal());
    v.readSpeedFast = QString::number(s.GetReadSpeedFast());
    v.readSpeedSkim = QString::number(s.GetReadSpeedSkim());
    v.useDictionary = s.GetUseDictionary();
    v.followPermalinks = s.GetFollowPermalinkAndAnalyse();
    v.usePublishedDate = s.GetSaveItemsAsPublishDate();
    v.scorePastDays = QString::number(s.GetScorePastDays());

    v.shareData = s.GetShareData();
    v.shareOnExit = s.GetShareOnExit();
    // Stored in milliseconds but edited in minutes; Write converts it back with
    // ShareIntervalMilliseconds.
    v.shareInterval = QString::number(ShareIntervalMinutes(s.GetShareInterval()));
    v.loginAutomatically = s.GetLoginAutomatically();
    v.httpCaFile = s.GetHttpCaFile();
    v.ftpCaFile = s.GetFtpCaFile();
    return v;
}

void TPreferencesValues::Write(TqxPreferences &s, QStringList &messages) const
{
    s.SetDoubleClickToClose(doubleClickToClose);
    // The index is limited to 0 to 2 before the cast, so -1 for no selection becomes 0 and no
    // number outside that range reaches the enum.
    s.SetDoubleClick(TOpenLinkType(std::clamp(doubleClickIndex, 0, 2)));
    s.SetLoginAutomatically(loginAutomatically);
    s.SetHttpCaFile(httpCaFile.trimmed());
    s.SetFtpCaFile(ftpCaFile.trimmed());
    s.SetMarkItemRead1(markRead1);
    s.SetMarkItemRead2(markRead2);
    s.SetShowTreeLines(showTreeLines);
    s.SetGridFontFamily(gridFontFamily);
    s.SetGridFontSize(gridFontSize);
    s.SetGridAlternateColor(ColorToString(alternateColour));
    s.SetFocusColor(ColorToString(focusColour));
    s.SetShowFocus(showFocus);
    s.SetShowInfoPanel(showInfoPanel);
    s.SetShowMultipleMonths(showMultipleMonths);
    s.SetCalendarResize(calendarResize);
    s.SetCalendarFontFamily(calendarFontFamily);
    s.SetCalendarFontSize(calendarFontSize);
    s.SetPreviewEnabled(previewEnabled);
    // Unreadable text keeps the interval already stored, whereas the screen size and preview delay
    // below fall back to the fixed values 1024 and 1.
    s.SetCommentCheckInterval(numberOr(commentCheck, s.GetCommentCheckInterval()));
    s.SetUseDictionary(useDictionary);
    s.SetBlockPopups(blockPopups);
    s.SetHighlightSubscription(highlightSubscription);
    s.SetCheckDefaultBrowser(checkDefaultBrowser);
    s.SetPreviewVirtualSize(numberOr(screenSize, 1024));
    s.SetPreviewDelay(numberOr(previewDelay, 1));
    bool secondsOk = false;
    const int seconds = markReadAfter.trimmed().toInt(&secondsOk);
    // The one field that answers bad input with a message: the stored seconds stay as they are and
    // the remaining settings are still written.
    if (secondsOk)
        s.SetMarkItemReadAfter(seconds);
    else
        messages << QStringLiteral("You need to specify the seconds by usings numbers");
    s.SetDefaultCss(cssFile);
    s.SetDefaultHiliteColor(ColorToString(hiliteColour));
    s.SetGridLineHeight(LineSpacingValue(lineSpacingIndex));
    // From here some fields go through wholeNumber, whose EConvertError leaves Write at once.
    // Callers must expect it, and by then the setters above have already run.
    s.SetReadSpeedNormal(ReadSpeedValue(readSpeedNormal));
    s.SetReadSpeedSkim(ReadSpeedValue(readSpeedSkim));
    s.SetReadSpeedFast(ReadSpeedValue(readSpeedFast));
    s.SetNewFeedsIntervall(wholeNumber(checkNewFeeds));
    s.SetFollowPermalinkAndAnalyse(followPermalinks);
    s.SetHomePage(homePage);
    s.SetShowCommentSection(showComments);
    s.SetNewItemGridColor(ColorToString(newItemColour));
    s.SetGridDescriptionColour(ColorToString(descriptionColour));
    s.SetScorePastDays(wholeNumber(scorePastDays));
    s.SetSaveItemsAsPublishDate(usePublishedDate);
    s.SetLoadPermalink(loadPermalink);
    s.SetLoadPermalinkOption(loadPermalinkOption);
    s.SetShareData(shareData);
    s.SetShareOnExit(shareOnExit);
    s.SetShareInterval(ShareIntervalMilliseconds(shareInterval));
}
