// The certificate window's text.
#include "reader/CertificateText.h"

#include <gtest/gtest.h>

TEST(CertificateText, LinesAreIndentedAndPartsAppearOnlyWhenPresent)
{
    // Either break character ends a line, and the one at the end of "O=b" adds no empty line. Each
    // line gets its own indent, since an indent does not carry over a break.
    EXPECT_EQ(IndentLines({"CN=a\rO=b\n", "C=DE"}),
              QStringLiteral("<ind x=\"120\">CN=a<br><ind x=\"120\">O=b<br><ind x=\"120\">C=DE<br>"));

    TCertificateInfo leaf;
    leaf.subject = {"CN=example.org"};
    leaf.issuer = {"CN=Example CA", "O=Example"};
    leaf.start = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    leaf.expiry = QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5), Qt::UTC);
    const QString text = CertificateText({leaf});
    // The names here hold nothing special and must appear exactly as given, with no joiner put in.
    // The subject comes before the issuer.
    EXPECT_TRUE(text.startsWith("<br><ind x=\"10\"><b>subject</b><ind x=\"120\">CN=example.org<br><br>"
                                "<ind x=\"10\"><b>issuer</b><ind x=\"120\">CN=Example CA<br>"));
    EXPECT_TRUE(text.contains("<ind x=\"10\"><b>Start date</b><ind x=\"120\">2 Jan 2026")) << text.toStdString();
    EXPECT_TRUE(text.contains("<ind x=\"10\"><b>Expiry date</b><ind x=\"120\">2 Jan 2027"));

    TCertificateInfo bare; // no names: only the dates
    EXPECT_FALSE(CertificateText({bare}).contains("subject"));
    // A chain without certificates gives no text at all, not even a heading.
    EXPECT_EQ(CertificateText({}), QString());
}

// Names come from whoever runs the server: none of their text may become markup, a line break or
// a reordering, and a very long one is cut.
TEST(CertificateText, ServerTextsAreInertAndCut)
{
    const QChar joiner(0x2060);
    // The joiner is invisible on screen but part of the string. Removing it gives what a reader
    // sees, to be compared with the expected text.
    const auto visible = [&](QString text) { return text.remove(joiner); };
    // A break becomes U+FFFD, because left alone it would start a line that looks like a separate
    // name. The direction override is dropped without a replacement. The escape takes exactly four
    // hex digits, so the "b" after it is a letter. A long field keeps MaxCertificateField
    // characters, with the ellipsis on top of that.
    struct Case { QString field; QString shown; const char *why; } cases[] = {
        {"CN=<b>Root CA</b>", "CN=<b>Root CA</b>", "a tag"},
        {"O=<ind x=\"10\">x<br>", "O=<ind x=\"10\">x<br>", "layout tags"},
        {"O=a&nbsp;b", "O=a&nbsp;b", "an entity"},
        {"CN=evil\rCN=Trusted", "CN=evil\uFFFDCN=Trusted", "a line break of the sender"},
        {"CN=a\u202Eb", "CN=ab", "a direction override"},
        {QString(500, u'x'), QString(MaxCertificateField, u'x') + QChar(0x2026), "very long"},
    };
    for (const auto &c : cases) {
        const QString inert = InertCertificateField(c.field);
        EXPECT_EQ(visible(inert), c.shown) << c.why;
        // Tested on the raw string: the tag looks unchanged to a reader, but "<" and "b" must no
        // longer be neighbours.
        EXPECT_FALSE(inert.contains(QStringLiteral("<b")) || inert.contains(QStringLiteral("<i")) ||
                     inert.contains(QStringLiteral("&n")) || inert.contains(u'\r'))
            << c.why;
    }

    TCertificateInfo many;
    // Of 40 names the first 16 are shown, counted from 0, so "OU=15" is the last.
    for (int i = 0; i < 40; ++i)
        many.subject << QStringLiteral("OU=%1").arg(i);
    const QString text = CertificateText({many});
    EXPECT_TRUE(text.contains(QStringLiteral("OU=15<br>")));
    EXPECT_FALSE(text.contains(QStringLiteral("OU=16<br>")));
}

TEST(CertificateText, TheChainsVerdictComesFirst)
{
    TCertificateInfo leaf;
    leaf.subject = {"CN=example.org"};
    struct Case { TChainCheck check; const char *says; } cases[] = {
        {{TChainCheck::Trusted, {}}, "verified"},
        {{TChainCheck::SelfSigned, {}}, "self-signed"},
        {{TChainCheck::Untrusted, QStringLiteral("The certificate has expired <b>")}, "not trusted"},
    };
    for (const auto &c : cases) {
        const QString text = CertificateText({leaf}, c.check);
        EXPECT_TRUE(text.startsWith(QStringLiteral("<br><ind x=\"10\"><b>Chain</b><ind x=\"120\">"))) << c.says;
        // Has to hold before the order is compared: indexOf gives -1 for missing text, which would
        // also count as coming first.
        EXPECT_TRUE(text.contains(QLatin1String(c.says))) << c.says;
        EXPECT_LT(text.indexOf(QLatin1String(c.says)), text.indexOf(QStringLiteral("subject")));
    }
    // The reason for the verdict is made inert like the names, so its tag does not survive as
    // written.
    EXPECT_FALSE(CertificateText({leaf}, {TChainCheck::Untrusted, "x <b>"}).contains(QStringLiteral("x <b>")));
    EXPECT_FALSE(CertificateText({leaf}, {TChainCheck::Trusted, {}}).contains(QStringLiteral("self-signed")));
}
