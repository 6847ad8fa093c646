/*
 * Checks the Base64 conversions and the MD5 digest functions against fixed expected values. Base64
 * is tried in both directions, then with input that must be refused, where the exception's message
 * tells a length error from a character error. MD5 is reached by three paths, the one-call
 * function, the Init, Update, Final sequence and the stream, and they must agree on the same
 * digests.
 */
#include "core/Base64.h"
#include "core/Md5.h"

#include "tests/core/QtPrint.h"

#include <gtest/gtest.h>

namespace {
QString q(const char *s) { return QString::fromUtf8(s); }
} // namespace

TEST(Base64, EncodesWithPadding)
{
    struct Case {
        const char *text, *base64;
    } cases[] = {
        {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"", ""}, {"abcd", "YWJjZA=="},
        {"\xC3\xA9", "w6k="}, // the UTF-8 bytes of the text
        {"Man is distinguished", "TWFuIGlzIGRpc3Rpbmd1aXNoZWQ="},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StrToBase64(q(c.text)), q(c.base64)) << c.text;
        // Empty Base64 is not decoded here: it raises the length error that the next test expects.
        if (*c.base64) {
            EXPECT_EQ(Base64ToStr(q(c.base64)), q(c.text)) << c.base64;
        }
    }
    // The length is given because the first byte is zero; without it the array would end there and
    // be empty.
    const QByteArray bytes("\x00\xFF\x10\x80", 4);
    EXPECT_EQ(BytesToBase64(bytes), q("AP8QgA=="));
    EXPECT_EQ(Base64ToBytes(q("AP8QgA==")), bytes);
}

TEST(Base64, DecodingSkipsLineBreaksAndRefusesStrayCharacters)
{
    EXPECT_EQ(Base64ToStr(q("TWFuIGlz\r\nIGRpc3Rp\nbmd1aXNo ZWQ=\r\n")), q("Man is distinguished"));

    // "\r\n" counts as empty once its line breaks are skipped, so it fails on length too.
    for (const char *bad : {"YQ=", "", "YQ", "\r\n", "YWJjZ"}) {
        try {
            Base64ToStr(q(bad));
            ADD_FAILURE() << "no exception for " << bad;
        } catch (const EBase64Error &e) {
            EXPECT_EQ(e.Message, q("Base64ToStr: illegal input length!")) << bad;
        }
    }
    // Each text has four or eight characters, so the length is acceptable and only the characters
    // can be at fault. The last one is "YWJ" plus one accented letter.
    for (const char *bad : {"YW.j", "Y=Jj", "Y===", "YQ==YQ==", "YWJ\xC3\xA9"}) {
        try {
            Base64ToBytes(q(bad));
            ADD_FAILURE() << "no exception for " << bad;
        } catch (const EBase64Error &e) {
            EXPECT_EQ(e.Message, q("Base64ToStr: illegal character!")) << bad;
        }
    }
}

TEST(Md5, DigestsOfKnownTexts)
{
    struct Case {
        const char *text, *hex;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Md5DigestToHex(Md5OfString(q(c.text))), q(c.hex)) << c.text;

        TMd5Context context;
        Md5Init(context);
        const QByteArray bytes(c.text);
        // The 80 digits split into 40 and 40, so the second update crosses MD5's 64-byte block
        // boundary; the empty text gives two updates of length 0.
        const qsizetype half = bytes.size() / 2;
        Md5Update(context, bytes.constData(), half);
        Md5Update(context, bytes.constData() + half, bytes.size() - half);
        TMd5Digest digest{};
        Md5Final(context, digest);
        EXPECT_EQ(Md5DigestToHex(digest), q(c.hex)) << c.text;
    }
}

TEST(Md5, StreamDigestsWritesAndStartsAfreshAfterFinal)
{
    TMd5Stream stream;
    EXPECT_EQ(stream.Write("abc", 3), 3);
    EXPECT_EQ(Md5DigestToHex(stream.Final()), q("900150983cd24fb0d6963f7d28e17f72"));

    // Looping over the bare literal would also write its terminating zero and change the digest.
    for (const char c : QByteArray("abc"))
        stream.Write(&c, 1);
    EXPECT_EQ(stream.Write("", 0), 0);
    // FinalText gives the 16 raw digest bytes, not their 32 hex digits.
    const QByteArray text = stream.FinalText();
    ASSERT_EQ(text.size(), 16);
    EXPECT_EQ(text.toHex(), QByteArray("900150983cd24fb0d6963f7d28e17f72"));

    // After Final the stream holds nothing: this digest is that of the empty text.
    EXPECT_EQ(Md5DigestToHex(stream.Final()), q("d41d8cd98f00b204e9800998ecf8427e"));

    char buffer[4];
    EXPECT_EQ(stream.Read(buffer, 4), 0);
    EXPECT_EQ(stream.Seek(10, 0), 0);
}
