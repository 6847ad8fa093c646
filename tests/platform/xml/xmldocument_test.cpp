// The DOM facade: building, saving, loading, parse errors and the refusal of unsafe input.
#include "platform/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <thread>
#include <vector>

using plat::EXmlError;
using plat::XmlDocument;
using plat::XmlNode;
using plat::XmlNodeType;
using plat::XmlParseError;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE leaves only this function, so after a failed open the calling test runs on. The file
// is flushed and closed when f goes out of scope.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A document as the program's XML objects start one: the "xml" instruction with its own spacing.
XmlDocument newDocumentWithDeclaration()
{
    XmlDocument doc;
    doc.appendChild(doc.createProcessingInstruction("xml", " version = \"1.0\""));
    return doc;
}

// The instruction goes in with spaces around the equals sign. Serialising writes version="1.0"
// without them and ends the line, while nodeValue returns the spacing as given. An empty document
// gets no declaration added.
TEST(XmlOutput, DeclarationAloneAndEmptyDocument)
{
    EXPECT_EQ(newDocumentWithDeclaration().xml(), "<?xml version=\"1.0\"?>\n");
    EXPECT_EQ(XmlDocument().xml(), "");
    // The document is a temporary that is gone after this statement, so the checks below also need
    // the node to keep its content alive.
    XmlNode pi = newDocumentWithDeclaration().firstChild();
    EXPECT_EQ(pi.nodeType(), XmlNodeType::ProcessingInstruction);
    EXPECT_EQ(pi.nodeName(), "xml");
    EXPECT_EQ(pi.nodeValue(), " version = \"1.0\"");
}

TEST(XmlOutput, BuiltDocumentSavesInFixedFormAndReadsBack)
{
    XmlDocument doc = newDocumentWithDeclaration();
    XmlNode rss = doc.appendChild(doc.createElement("rss"));
    rss.setAttribute("version", "2");
    XmlNode channel = rss.appendChild(doc.createElement("channel"));
    for (const auto &[name, value] : {std::pair<QString, QString>{"title", "Fish & \"chips\" <b>"},
                                      {"link", "http://example.org/?a=1&b=2"},
                                      {"description", QString::fromUtf8("Grüße \u2122 \U0001F600")}})
        channel.appendChild(doc.createElement(name)).setText(value);
    // A parser turns a literal line break in an attribute value into a space. It has to be written
    // as &#10; or the value read back below would differ.
    channel.setAttribute("note", "a \"quoted\" & <odd>\nline");

    // Double quotes are escaped in the attribute but not in the title's text; & and both angle
    // brackets are escaped in both. Nothing is indented, and the output ends with a line break.
    const QString expected = QString::fromUtf8(
        "<?xml version=\"1.0\"?>\n"
        "<rss version=\"2\"><channel note=\"a &quot;quoted&quot; &amp; &lt;odd&gt;&#10;line\">"
        "<title>Fish &amp; \"chips\" &lt;b&gt;</title>"
        "<link>http://example.org/?a=1&amp;b=2</link>"
        "<description>Grüße \u2122 \U0001F600</description></channel></rss>\n");
    EXPECT_EQ(doc.xml(), expected);

    QTemporaryDir dir;
    const QString path = dir.filePath("out.xml");
    doc.save(path);
    EXPECT_EQ(readFile(path), expected.toUtf8());

    XmlDocument back;
    ASSERT_TRUE(back.load(path)) << back.parseError().reason.toStdString();
    EXPECT_EQ(back.parseError().errorCode, 0);
    EXPECT_EQ(back.firstChild().nodeName(), "xml"); // the declaration reads back as the instruction
    EXPECT_EQ(back.documentElement().nodeName(), "rss");
    EXPECT_EQ(back.selectSingleNode("rss/channel/title").text(), "Fish & \"chips\" <b>");
    EXPECT_EQ(back.selectSingleNode("rss/channel").getAttribute("note"), "a \"quoted\" & <odd>\nline");
    EXPECT_EQ(back.xml(), expected); // saving what was read gives the same file
}

TEST(XmlOutput, SaveThatCannotWriteRaisesAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    XmlDocument doc = newDocumentWithDeclaration();
    doc.appendChild(doc.createElement("settings"));
    EXPECT_THROW(doc.save(dir.filePath("missing/setting.xml")), EXmlError);

    const QString readOnly = dir.filePath("setting.xml");
    writeFile(readOnly, "<old/>");
    // The folder itself stays writable, so a save that wrote a new file and renamed it over this
    // one would succeed. The target's own lack of write permission has to stop it.
    QFile::setPermissions(readOnly, QFile::ReadOwner);
    EXPECT_THROW(doc.save(readOnly), EXmlError);
    EXPECT_EQ(readFile(readOnly), "<old/>");
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner);
    doc.save(readOnly);
    EXPECT_EQ(readFile(readOnly), "<?xml version=\"1.0\"?>\n<settings/>\n");
}

TEST(XmlOutput, CharactersXmlCannotHoldAreDroppedSoTheFileStaysReadable)
{
    XmlDocument doc;
    XmlNode root = doc.appendChild(doc.createElement("r"));
    // U+0001 and the lone high surrogate are not XML characters and disappear, while the tab is
    // one and stays. In the attribute U+000B is dropped the same way, so "1" and "2" close up to
    // "12".
    root.setText(QString("a") + QChar(0x01) + "b" + QChar(0xD800) + "c\td");
    root.setAttribute("x", QString("1") + QChar(0x0B) + "2");
    XmlDocument back;
    ASSERT_TRUE(back.loadXML(doc.xml()));
    EXPECT_EQ(back.documentElement().text(), "abc\td");
    EXPECT_EQ(back.documentElement().getAttribute("x"), "12");
}

// The text contains "]]>", which would end a CDATA section early. The test fixes only the result:
// the first child reads back as a CDATA section and the element's text equals the original,
// however many sections were written.
TEST(XmlOutput, CDataSectionsKeepTheirText)
{
    XmlDocument doc;
    XmlNode about = doc.appendChild(doc.createElement("aboutme"));
    about.appendChild(doc.createCDATASection("<b>bold</b> and ]]> inside"));
    XmlDocument back;
    ASSERT_TRUE(back.loadXML(doc.xml())) << doc.xml().toStdString();
    EXPECT_EQ(back.documentElement().firstChild().nodeType(), XmlNodeType::CDataSection);
    EXPECT_EQ(back.documentElement().text(), "<b>bold</b> and ]]> inside");
}

TEST(XmlParse, ParseErrorsCarryCodeLinePositionReasonAndSource)
{
    struct Case {
        const char *text;
        int line;
        const char *sourceLine;
    } cases[] = {
        {"<a>\n  <b>text</c>\n</a>", 2, "  <b>text</c>"},
        {"<a>\n<b/>\n", 3, ""},
        {"<a x=1/>", 1, "<a x=1/>"},
        {"<a>&nbsp;</a>", 1, "<a>&nbsp;</a>"},
        {"no markup at all", 1, "no markup at all"},
        {"<a/><b/>", 1, "<a/><b/>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        XmlDocument doc;
        EXPECT_FALSE(doc.loadXML(c.text));
        const XmlParseError &e = doc.parseError();
        EXPECT_NE(e.errorCode, 0);
        EXPECT_EQ(e.line, c.line);
        EXPECT_GT(e.linepos, 0);
        EXPECT_FALSE(e.reason.isEmpty());
        EXPECT_EQ(e.srcText, c.sourceLine);
        EXPECT_TRUE(doc.documentElement().isNull()); // a failed load leaves the document empty
    }
    XmlDocument doc;
    EXPECT_TRUE(doc.loadXML("<ok/>"));
    EXPECT_EQ(doc.parseError().errorCode, 0);
    EXPECT_TRUE(doc.parseError().reason.isEmpty());
}

TEST(XmlParse, MissingFileAndTextDeclarationEncoding)
{
    QTemporaryDir dir;
    XmlDocument doc;
    EXPECT_FALSE(doc.load(dir.filePath("nothing.xml")));
    EXPECT_EQ(doc.parseError().errorCode, XmlParseError::ResourceError);
    EXPECT_EQ(doc.parseError().url, dir.filePath("nothing.xml"));

    // Bytes follow their declaration; text in memory is Unicode whatever it declares.
    const QString path = dir.filePath("latin1.xml");
    // In Latin-1, 0xFC is ü and 0xDF is ß. The literal is split after \xdf because a hex escape
    // takes in all hex digits that follow, and the "e" of the word is one.
    writeFile(path, QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t>Gr\xfc\xdf" "e</t>"));
    ASSERT_TRUE(doc.load(QUrl::fromLocalFile(path).toString()));
    EXPECT_EQ(doc.documentElement().text(), QString::fromUtf8("Grüße"));
    EXPECT_TRUE(doc.toUtf8().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<t>Gr\xc3\xbc\xc3\x9f" "e</t>"));
    ASSERT_TRUE(doc.loadXML(QString::fromUtf8("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t>Grüße</t>")));
    EXPECT_EQ(doc.documentElement().text(), QString::fromUtf8("Grüße"));

    EXPECT_FALSE(doc.load("ftp://127.0.0.1/feed.xml"));
    EXPECT_EQ(doc.parseError().errorCode, XmlParseError::ResourceError);
}

TEST(XmlSafety, ExternalEntitiesAreRefused)
{
    // The refusal depends on the declaration and not on its use: the second and fifth documents do
    // not refer to their entity. The third declares a parameter entity, which is expanded inside
    // the DTD, and the fifth an unparsed one.
    const char *documents[] = {
        "<!DOCTYPE r [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]><r>&xxe;</r>",
        "<!DOCTYPE r [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]><r>nothing used</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file:///etc/passwd\"> %p;]><r/>",
        "<!DOCTYPE r [<!ENTITY net SYSTEM \"http://127.0.0.1:1/x\">]><r>&net;</r>",
        "<!DOCTYPE r [<!NOTATION n SYSTEM \"x\"><!ENTITY u SYSTEM \"file:///etc/passwd\" NDATA n>]><r/>",
    };
    for (const char *text : documents) {
        SCOPED_TRACE(text);
        XmlDocument doc;
        EXPECT_FALSE(doc.loadXML(text));
        EXPECT_EQ(doc.parseError().errorCode, XmlParseError::ExternalEntity);
        EXPECT_TRUE(doc.parseError().reason.contains("External entity")) << doc.parseError().reason.toStdString();
        // The root account's line in /etc/passwd starts with "root:", so this text in the output
        // would mean that the file had been read.
        EXPECT_FALSE(doc.xml().contains("root:"));
    }
}

TEST(XmlSafety, ExternalDtdIsNeitherLoadedNorRequired)
{
    // Old RSS names its DTD by address: it is never fetched and the feed still reads.
    XmlDocument doc;
    // The test starts no server for this address, yet the load has to succeed: an external DTD is
    // passed over, while an external entity is an error.
    ASSERT_TRUE(doc.loadXML("<!DOCTYPE rss PUBLIC \"-//Netscape Communications//DTD RSS 0.91//EN\" "
                            "\"http://127.0.0.1:1/rss-0.91.dtd\"><rss version=\"0.91\"><channel><title>T</title>"
                            "</channel></rss>"))
        << doc.parseError().reason.toStdString();
    EXPECT_EQ(doc.selectSingleNode("rss/channel/title").text(), "T");
    ASSERT_TRUE(doc.loadXML("<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r>x</r>"));
    EXPECT_FALSE(doc.xml().contains("root:"));
    // Internal entities of the document's own DTD are kept.
    ASSERT_TRUE(doc.loadXML("<!DOCTYPE r [<!ENTITY who \"World\">]><r>Hello &who;</r>"));
    EXPECT_EQ(doc.documentElement().text(), "Hello World");
}

TEST(XmlSafety, EntityAmplificationIsRefused)
{
    // Each level refers ten times to the one before; for i == 1 the empty suffix gives &lol;
    // itself. So lol1 stands for 10 times "lol" and lol9 for 10^9 times, about 3 billion
    // characters from a document of less than 1 KB.
    QString laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i)
        laughs += QString("<!ENTITY lol%1 \"%2\">\n").arg(i).arg(QString("&lol%1;").arg(i == 1 ? QString() : QString::number(i - 1)).repeated(10));
    laughs += "]>\n<lolz>&lol9;</lolz>";
    XmlDocument doc;
    EXPECT_FALSE(doc.loadXML(laughs));
    // Only a non-zero code is required, so the test does not depend on which check stops the load.
    EXPECT_NE(doc.parseError().errorCode, 0);
    EXPECT_FALSE(doc.parseError().reason.isEmpty());
}

// One entity used many times: libxml2 lets it through (no nesting) and every read of the text
// would expand it anew, so the document itself is refused when its references add more than
// the budget; within the budget it reads as before.
TEST(XmlSafety, EntityExpansionBeyondTheBudgetIsRefused)
{
    const qint64 budget = XmlDocument::MaxEntityExpansion;
    // Builds a document that refers to an entity of entityBytes letters in text, in one attribute
    // value or through a second entity. With "nested", each use stands for ten copies of the first
    // entity.
    const auto document = [](int entityBytes, int uses, const QByteArray &where) {
        QByteArray text = "<!DOCTYPE r [<!ENTITY e \"" + QByteArray(entityBytes, 'x') + "\">]><r>";
        if (where == "attribute") {
            text += "<a v=\"";
            for (int i = 0; i < uses; ++i)
                text += "&e;";
            text += "\"/>";
        } else if (where == "nested") {
            // a second entity made of references to the first, used again and again
            text.replace("]>", "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>");
            for (int i = 0; i < uses; ++i)
                text += "<i>&f;</i>";
        } else {
            for (int i = 0; i < uses; ++i)
                text += "&e;";
        }
        return text + "</r>";
    };
    // The first two rows expand to 1000 x 100 KiB = 102,400,000 bytes, the nested one to 100 x 10
    // x 10 KiB = 10,240,000. The next two sit on either side of the limit: budget / 1024 uses of 1
    // KiB cannot exceed the budget, and one use more does, even if the division rounds down.
    struct Case {
        const char *name;
        int entityBytes, uses;
        QByteArray where;
        bool refused;
    } cases[] = {
        {"one large entity used often in text", 100 * 1024, 1000, "text", true},
        {"the same in an attribute value", 100 * 1024, 1000, "attribute", true},
        {"through a second entity", 10 * 1024, 100, "nested", true},
        {"just past the budget", 1024, int(budget / 1024) + 1, "text", true},
        {"just within the budget", 1024, int(budget / 1024), "text", false},
        {"a few small uses", 5, 3, "text", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XmlDocument doc;
        const bool loaded = doc.loadBytes(document(c.entityBytes, c.uses, c.where));
        EXPECT_EQ(loaded, !c.refused) << doc.parseError().reason.toStdString();
        if (c.refused) {
            EXPECT_EQ(doc.parseError().errorCode, XmlParseError::EntityExpansion);
            EXPECT_TRUE(doc.parseError().reason.contains("expand to more than")) << doc.parseError().reason.toStdString();
            EXPECT_TRUE(doc.documentElement().isNull());
        } else {
            // This holds because the accepted rows put their references in text. An accepted
            // "nested" row would give ten times as much, and an "attribute" row an empty text.
            const qint64 expected = qint64(c.entityBytes) * c.uses;
            EXPECT_EQ(doc.documentElement().text().size(), expected);
        }
    }
}

TEST(XmlSafety, LargeFeedParses)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.xml");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>Big</title>\n");
        const QByteArray text(900, 'x');
        int items = 0;
        // With a five-digit number an item takes 1022 bytes, so 50 MiB needs about 51,300 of them.
        // That is why more than 50,000 are expected below.
        while (f.size() < 50LL * 1024 * 1024) {
            f.write("<item><title>Item " + QByteArray::number(items) + "</title><link>http://example.org/" +
                    QByteArray::number(items) + "</link><description>&lt;p&gt;" + text +
                    "&lt;/p&gt;</description></item>\n");
            ++items;
        }
        f.write("</channel></rss>\n");
    }
    XmlDocument doc;
    ASSERT_TRUE(doc.load(path)) << doc.parseError().reason.toStdString();
    const int items = doc.getElementsByTagName("item").length();
    EXPECT_GT(items, 50000);
    EXPECT_EQ(doc.selectNodes("/rss/channel/item").length(), items);
    EXPECT_EQ(doc.selectSingleNode("/rss/channel/item[last()]/title").text(), QString("Item %1").arg(items - 1));
}

TEST(XmlWhiteSpace, BlankNodesDroppedAndTextTrimmedUnlessPreserved)
{
    const char *text = "<r>\n  <a>  padded  </a>\n  <b xml:space=\"preserve\">  kept  </b>\n  <c>\n  </c>\n</r>";
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXML(text));
    XmlNode root = doc.documentElement();
    // The four runs of white space directly under r are dropped, which leaves a, b and c. When
    // white space is preserved, the same text gives 4 + 3 = 7 children.
    EXPECT_EQ(root.childNodes().length(), 3);
    EXPECT_EQ(root.firstChild().nodeName(), "a");
    EXPECT_EQ(root.selectSingleNode("a").text(), "padded");
    // Trimming belongs to text(); the text node itself keeps its padding. Reading "a" again
    // further down shows that text() does not change the tree.
    EXPECT_EQ(root.selectSingleNode("a").firstChild().nodeValue(), "  padded  ");
    EXPECT_EQ(root.selectSingleNode("b").text(), "  kept  ");
    EXPECT_FALSE(root.selectSingleNode("c").hasChildNodes());
    EXPECT_EQ(root.selectSingleNode("a").text(), "padded");

    XmlDocument keep;
    keep.setPreserveWhiteSpace(true);
    ASSERT_TRUE(keep.loadXML(text));
    EXPECT_EQ(keep.documentElement().childNodes().length(), 7);
    EXPECT_EQ(keep.documentElement().selectSingleNode("a").text(), "  padded  ");
    EXPECT_EQ(keep.xml(), QString(text) + "\n");
}

TEST(XmlLoad, FromFileAddressAndLoadReplacesContent)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a.xml"), "<a><x>1</x></a>");
    XmlDocument doc;
    ASSERT_TRUE(doc.load(dir.filePath("a.xml")));
    XmlNode x = doc.selectSingleNode("a/x");
    ASSERT_TRUE(doc.loadXML("<b/>"));
    EXPECT_EQ(doc.documentElement().nodeName(), "b");
    EXPECT_EQ(x.text(), "1"); // a node of the former content stays valid
    // The former content stays a document of its own: the node's owner still has the root "a",
    // while doc now holds "b".
    EXPECT_EQ(x.ownerDocument().documentElement().nodeName(), "a");
}

TEST(XmlThreads, DocumentsOfDifferentThreadsAreIndependent)
{
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &good] {
            for (int i = 0; i < 50; ++i) {
                XmlDocument doc;
                // The numbers differ for each thread and round: t = 2 and i = 7 give 2007, and i
                // stays below 50. A value from another thread would show in the comparison below.
                if (!doc.loadXML(QString("<r><n>%1</n></r>").arg(t * 1000 + i)))
                    return;
                XmlDocument bad;
                // Failing parses are mixed in so that error state shared between threads would
                // show. On a mismatch the thread returns without counting itself, and the total
                // stays below 4.
                if (bad.loadXML("<r><n></r>") || bad.parseError().line != 1)
                    return;
                if (doc.selectSingleNode("r/n").text() != QString::number(t * 1000 + i))
                    return;
            }
            ++good;
        });
    }
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(good.load(), 4);
}

} // namespace
