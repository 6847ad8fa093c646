// The preferences dialog's conversions and its write order, over a real settings store.
#include "core/qxPreferences.h"
#include "reader/PreferencesValues.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Covers the way of the preferences from stored settings to the texts a dialog edits, and back.
// The conversion functions are checked first, mostly with tables. The later tests use real
// settings in a temporary directory: Load fills a TPreferencesValues, some fields are changed, and
// Write stores them and collects messages for the caller. Write goes field by field in a fixed
// order, so an exception leaves earlier settings stored and later ones untouched.
TEST(PreferencesValues, LineSpacingChoices)
{
    // The listed choices fit (index + 1) * 25, so 200 has index 7. A value that is no choice gets
    // index 1 and not the nearest one: for 0 that would be 25 at index 0.
    const int cases[][2] = {{25, 0}, {50, 1}, {75, 2}, {200, 7}, {60, 1}, {0, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(LineSpacingIndex(c[0]), c[1]) << c[0];
    EXPECT_EQ(LineSpacingValue(1), 50);
    EXPECT_EQ(LineSpacingValue(7), 200);
    // An index of -1, no choice at all, gives 75, which differs from the 50 that belongs to the
    // fallback index above.
    EXPECT_EQ(LineSpacingValue(-1), 75);
    EXPECT_EQ(LineSpacingTexts().size(), 8);
}

TEST(PreferencesValues, ShareIntervalAndReadSpeeds)
{
    EXPECT_EQ(ShareIntervalMinutes(1800000), 30);
    EXPECT_EQ(ShareIntervalMinutes(89999), 1);
    // "10" and "0" both come out as 900000 ms, which is 15 minutes, while 20 stays 20 * 60000. An
    // empty text is not raised like this but throws.
    const std::pair<const char *, int> stored[] = {{"30", 1800000}, {"10", 900000}, {"0", 900000}, {" 20 ", 1200000}};
    for (const auto &[typed, ms] : stored)
        EXPECT_EQ(ShareIntervalMilliseconds(QString::fromLatin1(typed)), ms) << typed;
    EXPECT_THROW(ShareIntervalMilliseconds(QString()), EConvertError);
    // The thousands comma is accepted, which the "2,000" in the last test relies on.
    EXPECT_EQ(ReadSpeedValue(QStringLiteral("1,000")), 1000);
    EXPECT_EQ(ReadSpeedValue(QStringLiteral("250")), 250);
    EXPECT_THROW(ReadSpeedValue(QStringLiteral("fast")), EConvertError);
}

TEST(PreferencesValues, ColourSettingsFallBackAndWriteNames)
{
    EXPECT_EQ(SettingColour(QStringLiteral("clYellow"), clRed), clYellow);
    EXPECT_EQ(SettingColour(QStringLiteral("clyellow"), clRed), clYellow);
    EXPECT_EQ(SettingColour(QStringLiteral("$00C08040"), clRed), TColor(0x00C08040));
    // "blue" lacks the cl prefix and is no known name, so the colour passed as the second argument
    // comes back.
    EXPECT_EQ(SettingColour(QStringLiteral("blue"), clRed), clRed);
}

class PreferencesWrite : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Members are built in the order they are declared and destroyed in reverse. dir therefore
    // exists before its path is used here, and the settings are gone before the directory is
    // removed.
    TqxPreferences settings{dir.path() + u'/'};
};

TEST_F(PreferencesWrite, UntouchedValuesWriteTheSameSettingsBack)
{
    // The three speeds differ, so mixing up fast, skim and normal in Load or Write would show.
    settings.SetReadSpeedFast(400);
    settings.SetReadSpeedSkim(900);
    settings.SetReadSpeedNormal(220);
    settings.SetGridLineHeight(125);
    settings.SetShareInterval(1800000);
    settings.SetDoubleClick(TOpenLinkType::CurrentTab);
    settings.SetLoadPermalinkOption(3);
    settings.SetGridAlternateColor(QStringLiteral("$00F0F0F0"));
    settings.SetDefaultHiliteColor(QStringLiteral("clAqua"));

    settings.SetFtpCaFile(QStringLiteral("/etc/ssl/my-ftp-ca.pem"));
    const TPreferencesValues shown = TPreferencesValues::Load(settings);
    EXPECT_EQ(shown.ftpCaFile, QStringLiteral("/etc/ssl/my-ftp-ca.pem"));
    EXPECT_EQ(shown.httpCaFile, QString());
    EXPECT_EQ(shown.readSpeedFast, QStringLiteral("400"));
    EXPECT_EQ(shown.readSpeedSkim, QStringLiteral("900"));
    EXPECT_EQ(shown.shareInterval, QStringLiteral("30"));
    EXPECT_EQ(shown.doubleClickIndex, 2);

    QStringList messages;
    // Nothing was edited, so each number has to survive the way through text: 1800000 ms is shown
    // as "30" and must be stored as 1800000 again.
    shown.Write(settings, messages);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(settings.GetReadSpeedFast(), 400);
    EXPECT_EQ(settings.GetReadSpeedSkim(), 900);
    EXPECT_EQ(settings.GetReadSpeedNormal(), 220);
    EXPECT_EQ(settings.GetGridLineHeight(), 125);
    EXPECT_EQ(settings.GetShareInterval(), 1800000);
    EXPECT_EQ(settings.GetDoubleClick(), TOpenLinkType::CurrentTab);
    EXPECT_EQ(settings.GetLoadPermalinkOption(), 3);
    EXPECT_EQ(settings.GetGridAlternateColor(), QStringLiteral("$00F0F0F0"));
    EXPECT_EQ(settings.GetDefaultHiliteColor(), QStringLiteral("clAqua"));
    EXPECT_EQ(settings.GetString(QStringLiteral("defaultcss")), QStringLiteral("overview_default_black.xsl"));
    // The certificate files typed in the window are stored trimmed.
    TPreferencesValues typed = shown;
    typed.httpCaFile = QStringLiteral(" /etc/ssl/service-ca.pem ");
    // An emptied field has to overwrite the path stored earlier, not leave it in place.
    typed.ftpCaFile = QString();
    typed.Write(settings, messages);
    EXPECT_EQ(settings.GetHttpCaFile(), QStringLiteral("/etc/ssl/service-ca.pem"));
    EXPECT_EQ(settings.GetFtpCaFile(), QString());
}

TEST_F(PreferencesWrite, OddStoredValuesAreShownAndWrittenSoundly)
{
    settings.SetNewItemGridColor(QStringLiteral("blue")); // no colour: shown red
    settings.SetGridLineHeight(60);                       // no choice: shown "1"
    // The replacement happens on loading, so Write stores what was shown: "blue" becomes clRed,
    // and 60 becomes index 1 and then 50.
    TPreferencesValues values = TPreferencesValues::Load(settings);
    EXPECT_EQ(values.newItemColour, clRed);
    EXPECT_EQ(values.lineSpacingIndex, 1);
    // Neither a word nor an empty text stops the write for these two fields; the fixed values 1024
    // and 1 are stored instead.
    values.screenSize = QStringLiteral("huge");
    values.previewDelay = QString();
    QStringList messages;
    values.Write(settings, messages);
    EXPECT_EQ(settings.GetNewItemGridColor(), QStringLiteral("clRed"));
    EXPECT_EQ(settings.GetGridLineHeight(), 50);
    EXPECT_EQ(settings.GetPreviewVirtualSize(), 1024);
    EXPECT_EQ(settings.GetPreviewDelay(), 1);
}

TEST_F(PreferencesWrite, BadSecondsAreReportedAndKeptBadSpeedsStopTheWrite)
{
    settings.SetMarkItemReadAfter(5);
    settings.SetReadSpeedNormal(100);
    TPreferencesValues values = TPreferencesValues::Load(settings);
    // Bad seconds only add a message and leave the stored 5, and Write goes on. The bad skim speed
    // below is what throws.
    values.markReadAfter = QStringLiteral("soon");
    values.homePage = QStringLiteral("http://127.0.0.1/home");
    values.readSpeedSkim = QStringLiteral("fast");
    values.readSpeedNormal = QStringLiteral("2,000");
    // The value is inverted so that the check can tell a write from the old setting still being
    // there.
    values.loginAutomatically = !settings.GetLoginAutomatically();
    const bool login = values.loginAutomatically;
    QStringList messages;
    EXPECT_THROW(values.Write(settings, messages), EConvertError);
    EXPECT_EQ(messages, QStringList({"You need to specify the seconds by usings numbers"}));
    EXPECT_EQ(settings.GetMarkItemReadAfter(), 5);
    EXPECT_EQ(settings.GetLoginAutomatically(), login); // written before the bad field
    EXPECT_EQ(settings.GetReadSpeedNormal(), 2000);     // written just before it
    EXPECT_NE(settings.GetHomePage(), QStringLiteral("http://127.0.0.1/home")); // after it: untouched
}
