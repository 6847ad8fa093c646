#pragma once
// What the "Preferences" dialog shows and writes: every control's value as plain data, read from
// the settings store (Load, the dialog's FormShow) and written back in the dialog's fixed order
// (Write, its "Ok"). The dialog only copies between these fields and its controls.
#include "platform/rtl/Color.h"

#include <QString>
#include <QStringList>

class TqxPreferences;

// The line-spacing choices: "1/2" 25, "1" 50, "1 1/2" 75, "2" 100 ... "4" 200.
QStringList LineSpacingTexts();
int LineSpacingIndex(int value); // the choice of that number; the choice "1" when none
int LineSpacingValue(int index); // the number of the choice; 75 when none is chosen

// A colour setting as a colour; the fallback when the text is no colour.
TColor SettingColour(const QString &text, TColor fallback);

// The share interval: stored milliseconds shown as whole minutes (to the nearest), typed minutes
// stored as milliseconds with 15 minutes as the floor. A text that is no whole number raises
// EConvertError.
int ShareIntervalMinutes(int milliseconds);
int ShareIntervalMilliseconds(const QString &minutesText);
// A words-per-minute field: commas removed ("1,000" is 1000); EConvertError when no whole number.
int ReadSpeedValue(const QString &text);

struct TPreferencesValues {
    // Browser
    int doubleClickIndex = 1; // 0 new tab, 1 default browser, 2 current tab
    bool doubleClickToClose = false;
    QString cssFile;          // the full path shown
    TColor hiliteColour = clYellow;
    QString homePage;
    bool showComments = false;
    bool blockPopups = false;
    bool checkDefaultBrowser = false;
    // Subscriptions
    QString markReadAfter;    // seconds
    bool markRead1 = false;
    bool markRead2 = false;
    QString checkNewFeeds;    // minutes
    bool loadPermalink = false;
    int loadPermalinkOption = 0;
    bool highlightSubscription = false;
    // View
    bool showFocus = false;
    TColor focusColour = clActiveBorder;
    bool showInfoPanel = false;
    QString commentCheck;     // minutes
    TColor alternateColour = clWhite;
    QString gridFontFamily;
    int gridFontSize = 8;
    int lineSpacingIndex = 1;
    bool showMultipleMonths = false;
    bool calendarResize = false;
    QString calendarFontFamily;
    int calendarFontSize = 8;
    bool showTreeLines = false;
    TColor newItemColour = clRed;
    TColor descriptionColour = clBlue;
    // Preview
    bool previewEnabled = false;
    QString screenSize;
    QString previewDelay;
    // Analyse
    QString readSpeedNormal;
    QString readSpeedFast;
    QString readSpeedSkim;
    bool useDictionary = false;
    bool followPermalinks = false;
    bool usePublishedDate = false;
    QString scorePastDays;
    // Share data
    bool shareData = false;
    bool shareOnExit = false;
    QString shareInterval;    // minutes
    // Friends
    bool loginAutomatically = false;
    // Certificates: files of the authorities trusted besides the system's
    QString httpCaFile;
    QString ftpCaFile;

    static TPreferencesValues Load(const TqxPreferences &settings);
    // Writes every setting in the dialog's order. A seconds field that is no whole number keeps
    // its setting and adds "You need to specify the seconds by usings numbers" to messages; a read
    // speed, the update interval, the score days or the share interval that is no whole number
    // raises EConvertError with the settings before it already written (nothing is saved here).
    void Write(TqxPreferences &settings, QStringList &messages) const;
};
