/*
 * Shows that the number and text conversions use a point whatever the locale says. The fixture
 * first makes a German locale available, then switches both the C library and Qt to it and proves
 * that they write a comma. Under those conditions the tests cover writing floats, fixed decimals,
 * and reading floats and integers. The readers come in pairs: one throws EConvertError on bad
 * text, its Def twin returns the caller's default.
 */
#include "platform/rtl/Format.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Every test here runs with the process locale and Qt's default locale set to German, where the
// decimal separator is a comma. When the system has no German locale compiled, one is built with
// localedef (sources from the Debian package "locales") into the scratch folder, once for all runs.
class GermanLocale : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. It only makes the locale loadable; switching
    // to it is left to SetUp.
    static void SetUpTestSuite()
    {
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
            const QString base = QDir::current().absoluteFilePath(QStringLiteral("locales"));
            // A finished build from an earlier run is recognised by this file and reused.
            if (!QFileInfo::exists(base + QStringLiteral("/de_DE.UTF-8/LC_NUMERIC"))) {
                QDir().mkpath(base);
                // The locale is compiled in a private folder beside its final place and then moved
                // there by a rename, so a parallel run does not find it half written. If the other
                // run was first, the rename fails and this copy goes away with the temporary
                // folder.
                QTemporaryDir work(base + QStringLiteral("/build-XXXXXX"));
                const QString built = work.path() + QStringLiteral("/de_DE.UTF-8");
                QProcess::execute(QStringLiteral("localedef"),
                                  {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                   QStringLiteral("UTF-8"), built});
                QDir().rename(built, base + QStringLiteral("/de_DE.UTF-8")); // a parallel run may win
            }
            // The C library looks here for compiled locales, so this has to be set before SetUp
            // calls setlocale.
            qputenv("LOCPATH", QFile::encodeName(base));
        }
        // The probe above may have switched the process to German already; tests start from "C".
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    static void TearDownTestSuite()
    {
        QLocale::setDefault(QLocale::c());
        qunsetenv("LOCPATH");
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test can pass by
        // accident under a locale with a point.
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
            << "no German locale: install the Debian package 'locales' (needed for localedef's sources)";
        // The environment really is German: the C library and Qt both write a comma.
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.1f", 1.5);
        ASSERT_STREQ(buf, "1,5");
        ASSERT_EQ(QLocale().toString(1.5), QStringLiteral("1,5"));
    }
    // The C locale is reset after each test, Qt's default only once in TearDownTestSuite.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

} // namespace

TEST_F(GermanLocale, FloatToStrWritesTheShortestTextWithAPoint)
{
    struct Case {
        double value;
        const char *text;
    };
    // Plain notation covers 15 digits before the point and goes down to 0.0001; 1e15 and 0.00001
    // switch to an exponent without a plus sign or padding. Negative zero loses its sign.
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1.5, "1.5"},
        {-2, "-2"},
        {0.1 + 0.2, "0.3"},                 // rounded to 15 significant digits
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-1.25e-7, "-1.25E-7"},
        {100, "100"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::nan(""), "NAN"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plat::FloatToStr(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST_F(GermanLocale, FormatFloatRoundsHalvesAwayFromZero)
{
    struct Case {
        double value;
        int decimals;
        const char *text;
    };
    // The tie is judged on the exact binary value. 0.125 is stored exactly, so it is a true half
    // and goes to 0.13.
    const Case cases[] = {
        {1.5, 2, "1.50"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {2.675, 2, "2.67"},  // the double is just below 2.675
        {9.995, 2, "9.99"},  // likewise below
        {9.9951, 2, "10.00"},
        {-0.001, 2, "0.00"}, // no sign on a zero result
        {1234567.891, 1, "1234567.9"},
        {0.000123, 5, "0.00012"},
        {1e20, 1, "100000000000000000000.0"},
        {0, 3, "0.000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plat::FormatFloat(c.value, c.decimals), QString::fromLatin1(c.text)) << c.text;
}

TEST_F(GermanLocale, StrToFloatReadsOnlyThePointForm)
{
    struct Case {
        const char *text;
        double value;
    };
    // Spaces on both sides are allowed. A value too small for a double reads as 0, whereas one too
    // large, 1e400, is among the errors below.
    const Case good[] = {
        {"1.5", 1.5}, {"-0.25", -0.25}, {"+3", 3}, {" 2.5e3 ", 2500}, {".5", 0.5}, {"5.", 5}, {"1E-2", 0.01},
        {"1e-400", 0},
    };
    for (const Case &c : good)
        EXPECT_DOUBLE_EQ(plat::StrToFloat(QString::fromLatin1(c.text)), c.value) << c.text;

    for (const char *bad : {"1,5", "", " ", "1.000,5", "abc", "1e", "--1", "1.5x", "1e400", "inf", "nan", "."}) {
        EXPECT_THROW(plat::StrToFloat(QString::fromLatin1(bad)), EConvertError) << bad;
        // No text in the list resembles -7, so getting it proves that the default was used.
        EXPECT_EQ(plat::StrToFloatDef(QString::fromLatin1(bad), -7), -7) << bad;
    }
    try {
        plat::StrToFloat("1,5");
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message, "'1,5' is not a valid floating point value");
    }
    // What FloatToStr writes reads back.
    for (double v : {0.1, -123.456, 1e-9, 6.02214076e23})
        EXPECT_EQ(plat::StrToFloat(plat::FloatToStr(v)), v);
}

TEST_F(GermanLocale, StrToIntAcceptsDecimalAndHexWithinRange)
{
    struct Case {
        const char *text;
        int value;
    };
    // Hex may fill all 32 bits and is taken as the bit pattern, so $FFFFFFFF is -1, while decimal
    // 2147483648 is refused below. The lowest value is written as -2147483647 - 1 because
    // 2147483648 does not fit an int.
    const Case good[] = {
        {"0", 0},          {"42", 42},   {"-17", -17},       {"+5", 5},
        {"  12", 12},      {"$1F", 31},  {"0x1f", 31},       {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},      {"-2147483648", -2147483647 - 1},
        {"-$10", -16},
    };
    for (const Case &c : good)
        EXPECT_EQ(plat::StrToInt(QString::fromLatin1(c.text)), c.value) << c.text;

    // Leading spaces are accepted but trailing ones are not, unlike in StrToFloat.
    for (const char *bad : {"", "12 ", "1.0", "1,000", "2147483648", "-2147483649", "$100000000", "$", "0x", "abc", "1e3"}) {
        EXPECT_THROW(plat::StrToInt(QString::fromLatin1(bad)), EConvertError) << bad;
        EXPECT_EQ(plat::StrToIntDef(QString::fromLatin1(bad), 99), 99) << bad;
    }
    try {
        plat::StrToInt("x");
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message, "'x' is not a valid integer value");
    }
    EXPECT_EQ(plat::StrToInt64("9000000000"), 9000000000LL);
    // This is 2^63, one above the largest 64-bit integer, so the default comes back.
    EXPECT_EQ(plat::StrToInt64Def("9223372036854775808", 1), 1);
    EXPECT_EQ(plat::IntToStr(-1234567), "-1234567"); // no thousands separator
    EXPECT_EQ(plat::IntToStr(9000000000LL), "9000000000");
}
