// Reading single messages without a server: character sets, addresses, and what no parser can read.
#include "feeds/MimeMessage.h"

#include <gtest/gtest.h>

namespace {

using plat::MimeMessage;

TEST(MimeMessage, TextWithoutAKnownCharacterSet)
{
    struct Case {
        const char *name;
        QByteArray contentType;
        QByteArray body;
        QString text;
    };
    // The literal is split after \xdf because a hex escape takes all hex digits that follow, and
    // the e would become part of it. Byte 80 is the euro sign in windows-1252 but a control
    // character in iso-8859-1, so it tells the two apart.
    const Case cases[] = {
        // 8-bit text that is no UTF-8 is the Windows code page of older mail programs.
        {"undeclared latin", "text/plain", "Gr\xfc\xdf" "e f\xfcr 10 \x80\n", QStringLiteral("Grüße für 10 €\n")},
        {"undeclared utf-8", "text/plain", "Gr\xc3\xbc\xc3\x9f" "e\n", QStringLiteral("Grüße\n")},
        {"unknown charset", "text/plain; charset=x-no-such-set", "Caf\xc3\xa9\n", QStringLiteral("Café\n")},
        {"declared windows", "text/plain; charset=windows-1252", "\x93quoted\x94\n", QStringLiteral("\u201Cquoted\u201D\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MimeMessage m =
            MimeMessage::parse("From: a@example.org\nContent-Type: " + c.contentType + "\n\n" + c.body);
        // The type comes without its parameters, whether or not a charset was given.
        EXPECT_EQ(m.contentType, "text/plain");
        EXPECT_EQ(m.text, c.text);
    }
}

TEST(MimeMessage, HeadersAndAddresses)
{
    const MimeMessage m = MimeMessage::parse("From: \"Lee, Ann\" <ann@example.org>, bob@example.org\r\n"
                                             "To: Team: one@example.org, Two <two@example.org>;, three@example.org\r\n"
                                             "Subject: =?ISO-8859-1?Q?=C4rger?= and\r\n"
                                             " more\r\n"
                                             "Message-ID:\r\n"
                                             "  <folded@example.org>\r\n"
                                             "\r\n");
    // Of two senders the first counts, and the comma inside the quoted name does not split it.
    EXPECT_EQ(m.fromAddress, "ann@example.org");
    // The text form keeps the quotes, which this name needs because of its comma.
    EXPECT_EQ(m.fromText, "\"Lee, Ann\" <ann@example.org>");
    // The group name Team is dropped and its member addresses join the list beside the one after
    // the group.
    EXPECT_EQ(m.to, QStringList({"one@example.org", "Two <two@example.org>", "three@example.org"}));
    EXPECT_EQ(m.subject, QStringLiteral("Ärger and more"));
    // Header names are found in any case, and the folded value loses its line break and indent.
    // The raw header keeps the brackets; messageId on the next line does not.
    EXPECT_EQ(m.header("message-id"), "<folded@example.org>");
    EXPECT_EQ(m.messageId, "folded@example.org");
    EXPECT_FALSE(m.date.isValid());
    EXPECT_EQ(m.contentType, "text/plain"); // the default of a message that names none
}

TEST(MimeMessage, WhatCannotBeReadStaysEmpty)
{
    // The explicit length 10 covers three zero bytes and seven letters; without it the array would
    // end at the first zero and be empty.
    for (const QByteArray &raw : {QByteArray(), QByteArray("\0\0\0garbage", 10), QByteArray("no header at all")}) {
        const MimeMessage m = MimeMessage::parse(raw);
        EXPECT_TRUE(m.subject.isEmpty());
        EXPECT_TRUE(m.fromAddress.isEmpty());
        EXPECT_TRUE(m.to.isEmpty());
        EXPECT_TRUE(m.parts.isEmpty());
    }
    // A multipart body whose closing boundary is missing still gives its parts.
    const MimeMessage cut = MimeMessage::parse("Content-Type: multipart/mixed; boundary=x\n\n--x\n"
                                               "Content-Type: text/html\n\n<p>a</p>\n--x\nContent-Type: text/plain\n\nb");
    // Fatal because both parts are indexed below. The last part runs to the end of the data, as no
    // boundary follows it.
    ASSERT_EQ(cut.parts.size(), 2);
    EXPECT_EQ(cut.parts[0].contentType, "text/html");
    EXPECT_EQ(cut.parts[1].text, "b");
}

} // namespace
