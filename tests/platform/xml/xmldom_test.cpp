// Tree changes, attributes, selections, transforms and loading over HTTP.
#include "platform/net/HttpClient.h"
#include "platform/xml/XmlDocument.h"
#include "tests/support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using plat::EXmlError;
using plat::XmlDocument;
using plat::XmlNode;
using plat::XmlNodeList;
using plat::XmlNodeType;
using plat::XmlParseError;

namespace {

// Elements are listed by name alone and other nodes as name=value, so one helper serves both child
// lists and attribute lists.
QStringList names(const XmlNodeList &list)
{
    QStringList out;
    for (XmlNode n : list)
        out << (n.nodeType() == XmlNodeType::Element ? n.nodeName() : n.nodeName() + "=" + n.nodeValue());
    return out;
}

TEST(XmlTree, InsertRemoveReplaceKeepOrder)
{
    XmlDocument doc;
    XmlNode root = doc.appendChild(doc.createElement("root"));
    XmlNode a = root.appendChild(doc.createElement("a"));
    XmlNode c = root.appendChild(doc.createElement("c"));
    root.insertBefore(doc.createElement("b"), c);
    root.insertBefore(doc.createElement("first"), a);
    EXPECT_EQ(names(root.childNodes()), QStringList({"first", "a", "b", "c"}));

    XmlNode removed = root.removeChild(a);
    EXPECT_EQ(names(root.childNodes()), QStringList({"first", "b", "c"}));
    EXPECT_TRUE(removed.parentNode().isNull());
    removed.setAttribute("still", "usable");
    root.replaceChild(removed, c); // a removed node can come back
    EXPECT_EQ(names(root.childNodes()), QStringList({"first", "b", "a"}));
    EXPECT_EQ(root.xml(), "<root><first/><b/><a still=\"usable\"/></root>");

    // A node has one place in the tree, so appending one that is already there takes it out first:
    // first, b, a becomes b, a, first.
    root.appendChild(root.firstChild()); // moving within the document
    EXPECT_EQ(names(root.childNodes()), QStringList({"b", "a", "first"}));
    EXPECT_EQ(root.firstChild().nextSibling().nodeName(), "a");
    EXPECT_EQ(root.lastChild().previousSibling().nodeName(), "a");
    EXPECT_EQ(root.firstChild().parentNode(), root);
    EXPECT_EQ(root.parentNode().nodeType(), XmlNodeType::Document);
}

// libxml2's own call for adding a child merges a text node into a neighbouring one and frees the
// added node. That would leave one child and a handle to freed memory, so the facade has to keep
// the two nodes apart.
TEST(XmlTree, AdjacentTextNodesStaySeparateAndValid)
{
    XmlDocument doc;
    XmlNode root = doc.appendChild(doc.createElement("p"));
    XmlNode one = root.appendChild(doc.createTextNode("one "));
    XmlNode two = root.appendChild(doc.createTextNode("two"));
    EXPECT_EQ(root.childNodes().length(), 2);
    two.setNodeValue("2");
    EXPECT_EQ(one.nodeValue(), "one ");
    EXPECT_EQ(root.text(), "one 2");
    root.setText("replaced");
    EXPECT_EQ(one.nodeValue(), "one "); // the former children are detached, not freed
    EXPECT_EQ(root.xml(), "<p>replaced</p>");
}

TEST(XmlTree, NodesOutliveTheirDocumentHandle)
{
    XmlNode kept;
    {
        XmlDocument doc;
        ASSERT_TRUE(doc.loadXML("<a><b>text</b></a>"));
        kept = doc.selectSingleNode("a/b");
        // The node is cut from the tree before the document's handle goes out of scope, so it has
        // to keep the document alive by itself and not through its parent.
        doc.documentElement().removeChild(kept);
    }
    EXPECT_EQ(kept.text(), "text");
    EXPECT_EQ(kept.ownerDocument().documentElement().nodeName(), "a");
}

TEST(XmlTree, IllegalChangesRaise)
{
    XmlDocument doc;
    XmlNode root = doc.appendChild(doc.createElement("root"));
    XmlNode child = root.appendChild(doc.createElement("child"));
    EXPECT_THROW(doc.appendChild(doc.createElement("second")), EXmlError);
    EXPECT_THROW(doc.appendChild(doc.createTextNode("loose text")), EXmlError);
    // root is the parent of child, so this would close a ring in the tree. The next line tries the
    // same with a single node.
    EXPECT_THROW(child.appendChild(root), EXmlError);
    EXPECT_THROW(child.appendChild(child), EXmlError);
    EXPECT_THROW(root.removeChild(doc.createElement("stranger")), EXmlError);
    EXPECT_THROW(doc.createElement("bad name"), EXmlError);
    EXPECT_THROW(doc.createElement(""), EXmlError);
    EXPECT_THROW(root.setAttribute("1x", "v"), EXmlError);
    EXPECT_THROW(root.appendChild(doc.createAttribute("a")), EXmlError);
    EXPECT_THROW(XmlNode().appendChild(child), EXmlError);
    // The document's one element can be replaced.
    doc.replaceChild(doc.createElement("other"), root);
    EXPECT_EQ(doc.documentElement().nodeName(), "other");
}

TEST(XmlTree, NodeOfAnotherDocumentIsCopiedIn)
{
    XmlDocument source, target;
    ASSERT_TRUE(source.loadXML("<s><item id=\"1\">x</item></s>"));
    XmlNode root = target.appendChild(target.createElement("t"));
    XmlNode item = source.selectSingleNode("s/item");
    // The node belongs to another document, so a copy goes in and is the return value. item still
    // refers to the source; later changes must go through copy to show in target.
    XmlNode copy = root.appendChild(item);
    EXPECT_NE(copy, item);
    EXPECT_EQ(target.xml(), "<t><item id=\"1\">x</item></t>\n");
    EXPECT_EQ(source.xml(), "<s><item id=\"1\">x</item></s>\n");
    EXPECT_EQ(root.cloneNode(true).xml(), "<t><item id=\"1\">x</item></t>");
    EXPECT_EQ(root.cloneNode(false).xml(), "<t/>");
}

TEST(XmlAttributes, ReadWriteRemoveAndNamespaceDeclarations)
{
    XmlDocument doc;
    XmlNode e = doc.appendChild(doc.createElement("email"));
    for (const char *name : {"name", "server", "username", "password", "LeaveMessageOnServer"})
        e.setAttribute(name, QString(name).toLower());
    // Setting an existing attribute changes its value in place: server stays second in the list
    // instead of moving to the end.
    e.setAttribute("server", "pop.example.org");
    EXPECT_EQ(names(e.attributes()), QStringList({"name=name", "server=pop.example.org", "username=username",
                                                  "password=password", "LeaveMessageOnServer=leavemessageonserver"}));
    EXPECT_TRUE(e.hasAttribute("password"));
    EXPECT_FALSE(e.hasAttribute("Password"));
    // An absent attribute reads as an empty string, so hasAttribute is needed to tell it from one
    // that is present and empty.
    EXPECT_EQ(e.getAttribute("missing"), "");
    e.removeAttribute("password");
    EXPECT_FALSE(e.hasAttribute("password"));
    XmlNode attr = doc.createAttribute("protected");
    attr.setNodeValue("true");
    e.setAttributeNode(attr);
    EXPECT_EQ(e.getAttributeNode("protected").nodeValue(), "true");
    EXPECT_EQ(e.getAttributeNode("protected").nodeType(), XmlNodeType::Attribute);

    XmlNode opml = XmlDocument().appendChild(XmlDocument().createElement("x")); // unused other document
    Q_UNUSED(opml);
    XmlDocument o;
    XmlNode root = o.appendChild(o.createElement("opml"));
    // libxml2 keeps namespace declarations apart from ordinary attributes. The facade still has to
    // take them through setAttribute, return them from getAttribute and write them out, and it
    // must find them again after a load.
    root.setAttribute("xmlns:xsd", "http://www.w3.org/2001/XMLSchema");
    root.setAttribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
    EXPECT_EQ(root.getAttribute("xmlns:xsd"), "http://www.w3.org/2001/XMLSchema");
    EXPECT_EQ(o.xml(), "<opml xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/>\n");
    XmlDocument back;
    ASSERT_TRUE(back.loadXML(o.xml()));
    EXPECT_EQ(back.documentElement().getAttribute("xmlns:xsi"), "http://www.w3.org/2001/XMLSchema-instance");
}

TEST(XmlSelect, PathsAttributesAndTagNames)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXML("<friends><friend email=\"a@x\"><groups><group>One</group><group>Two</group></groups>"
                            "</friend><friend email=\"b@x\"/><other><friend email=\"deep\"/></other></friends>"));
    // Each step of the path goes down one level, so the friend inside other is not selected.
    // getElementsByTagName searches all levels and finds three.
    XmlNodeList friends = doc.selectNodes("friends/friend");
    ASSERT_EQ(friends.length(), 2);
    EXPECT_EQ(friends.item(1).getAttribute("email"), "b@x");
    EXPECT_TRUE(friends.item(2).isNull());
    EXPECT_EQ(names(friends.item(0).selectNodes("groups/group")), QStringList({"group", "group"}));
    // XPath positions start at 1 and item() at 0. So group[2] is the second group, while
    // friends.item(2) above is past the end and gives a null node.
    EXPECT_EQ(friends.item(0).selectSingleNode("groups/group[2]").text(), "Two");
    EXPECT_EQ(doc.selectSingleNode("friends/friend/@email").nodeValue(), "a@x");
    EXPECT_TRUE(doc.selectSingleNode("friends/nothing").isNull());
    EXPECT_EQ(doc.getElementsByTagName("friend").length(), 3);
    // The star counts elements of any name: friends, three friend, groups, two group and other
    // make 8.
    EXPECT_EQ(doc.getElementsByTagName("*").length(), 8);
    EXPECT_EQ(friends.item(0).getElementsByTagName("group").length(), 2);

    // These raise, unlike a path that merely matches nothing: the first is not valid XPath, the
    // second gives a number instead of nodes, and the third uses a prefix that is neither declared
    // nor registered.
    EXPECT_THROW(doc.selectNodes("friends/[broken"), EXmlError);
    EXPECT_THROW(doc.selectNodes("count(//friend)"), EXmlError);
    EXPECT_THROW(doc.selectNodes("//undeclared:friend"), EXmlError);
}

TEST(XmlSelect, NamespacesByDeclarationRegistrationOrLocalName)
{
    XmlDocument rdf;
    ASSERT_TRUE(rdf.loadXML(
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns=\"http://purl.org/rss/1.0/\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel><title>C</title></channel>"
        "<item><title>I</title><dc:creator>Ann</dc:creator></item></rdf:RDF>"));
    EXPECT_EQ(rdf.documentElement().nodeName(), "rdf:RDF");
    EXPECT_EQ(rdf.documentElement().baseName(), "RDF");
    EXPECT_EQ(rdf.documentElement().prefix(), "rdf");
    EXPECT_EQ(rdf.selectSingleNode("//dc:creator").text(), "Ann"); // the document's own prefix
    EXPECT_EQ(rdf.selectSingleNode("//dc:creator").namespaceURI(), "http://purl.org/dc/elements/1.1/");
    EXPECT_TRUE(rdf.selectSingleNode("/rdf:RDF/item").isNull()); // item is in the default namespace
    // In XPath 1.0 a name without a prefix means no namespace. local-name() compares the bare name
    // and so reaches elements in the default namespace.
    EXPECT_EQ(rdf.selectSingleNode("/rdf:RDF/*[local-name()='item']/*[local-name()='title']").text(), "I");
    // The list may use either kind of quote. A registered prefix need not be the document's own,
    // as d for dc, because the namespace address decides. rdf keeps working without being
    // registered.
    rdf.setSelectionNamespaces("xmlns:rss='http://purl.org/rss/1.0/' xmlns:d=\"http://purl.org/dc/elements/1.1/\"");
    EXPECT_EQ(rdf.selectSingleNode("/rdf:RDF/rss:item/d:creator").text(), "Ann");

    XmlDocument atom;
    atom.setSelectionNamespaces("xmlns:a='http://www.w3.org/2005/Atom'");
    ASSERT_TRUE(atom.loadXML("<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><link href=\"1\"/>"
                             "<link rel=\"comments\" href=\"2\"/></entry><entry><link href=\"3\"/></entry></feed>"));
    QStringList hrefs;
    for (XmlNode link : atom.selectNodes("/a:feed/a:entry/a:link"))
        hrefs << link.getAttribute("href");
    EXPECT_EQ(hrefs, QStringList({"1", "2", "3"})); // registration survives the load
    EXPECT_EQ(atom.getElementsByTagName("link").length(), 3);
}

TEST(XmlSelect, PrefixDeclaredBelowTheRootAndBuiltInMemory)
{
    const QString marlo = "http://example.org/marlo/snippet";
    XmlDocument doc;
    XmlNode rss = doc.appendChild(doc.createElement("rss"));
    XmlNode channel = rss.appendChild(doc.createElement("channel"));
    for (int id : {5, 7}) {
        XmlNode item = channel.appendChild(doc.createElement("item"));
        // The prefix is not yet declared when the element is created; the setAttribute that
        // follows declares it. The marlo:id child is added after that and has the same namespace,
        // as namespaceURI below confirms.
        XmlNode snippet = item.appendChild(doc.createElement("marlo:snippet"));
        snippet.setAttribute("xmlns:marlo", marlo);
        snippet.appendChild(doc.createElement("marlo:id")).setText(QString::number(id));
    }
    const QString path = "rss/channel/item/marlo:snippet/marlo:id";
    // The prefix is declared on each snippet and not on the root, so resolving it takes more than
    // the declarations found on the document's top element.
    EXPECT_EQ(doc.selectNodes(path).length(), 2);
    EXPECT_EQ(doc.selectSingleNode(path).nodeName(), "marlo:id");
    EXPECT_EQ(doc.selectSingleNode(path).namespaceURI(), marlo);
    EXPECT_EQ(doc.documentElement().xml(),
              "<rss><channel><item><marlo:snippet xmlns:marlo=\"" + marlo + "\"><marlo:id>5</marlo:id></marlo:snippet>"
              "</item><item><marlo:snippet xmlns:marlo=\"" + marlo + "\"><marlo:id>7</marlo:id></marlo:snippet>"
              "</item></channel></rss>");

    XmlDocument back;
    ASSERT_TRUE(back.loadXML(doc.xml()));
    EXPECT_EQ(back.selectNodes(path).item(1).text(), "7");
    // From the first marlo:id the parents are the snippet and then its item. Removing that item
    // takes id 5 away and leaves one match.
    channel.removeChild(doc.selectSingleNode(path).parentNode().parentNode());
    EXPECT_EQ(doc.selectNodes(path).length(), 1);
}

// The sheet asks for ISO-8859-1, which has no U+2122. transformNode returns a QString, so the test
// below expects the character itself and not a numeric reference.
const char *articleSheet =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"html\" encoding=\"ISO-8859-1\"/>"
    "<xsl:template match=\"/\"><html><body><xsl:for-each select=\"root/items/item\">"
    "<h2><xsl:value-of select=\"title\"/></h2><div><xsl:value-of select=\"description\"/></div>"
    "</xsl:for-each><p><xsl:value-of select=\"count(root/items/item)\"/> items</p></body></html>"
    "</xsl:template></xsl:stylesheet>";

TEST(XmlTransform, StyleSheetTurnsAPageIntoHtml)
{
    XmlDocument sheet;
    ASSERT_TRUE(sheet.loadXML(articleSheet));
    XmlDocument page;
    ASSERT_TRUE(page.loadXML(QString::fromUtf8(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><items>"
        "<item id=\"1\"><title><![CDATA[Fish & chips]]></title><description>Grüße \u2122</description></item>"
        "<item id=\"2\"><title>Second</title><description>two</description></item></items></root>")));
    const QString html = page.transformNode(sheet);
    EXPECT_TRUE(html.contains("<h2>Fish &amp; chips</h2>")) << html.toStdString();
    EXPECT_TRUE(html.contains(QString::fromUtf8("<div>Grüße \u2122</div>"))) << html.toStdString();
    EXPECT_TRUE(html.contains("<p>2 items</p>"));
    // The sheet's root element serves as well, and a node transforms only its subtree.
    EXPECT_EQ(page.transformNode(sheet.documentElement()), html);
    // The item becomes the top of the input, so the template for "/" still runs but
    // root/items/item matches nothing. A transform that saw the whole page would count 2 items.
    const QString part = page.selectSingleNode("root/items/item").transformNode(sheet);
    EXPECT_TRUE(part.contains("<p>0 items</p>")) << part.toStdString();
}

TEST(XmlTransform, ResultAsDocument)
{
    XmlDocument sheet;
    ASSERT_TRUE(sheet.loadXML("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                              "<xsl:template match=\"/list\"><names><xsl:for-each select=\"p\">"
                              "<name><xsl:value-of select=\"@n\"/></name></xsl:for-each></names></xsl:template>"
                              "</xsl:stylesheet>"));
    XmlDocument data, out;
    ASSERT_TRUE(data.loadXML("<?xml version=\"1.0\"?><list><p n=\"a\"/><p n=\"b\"/></list>"));
    data.transformNodeToObject(sheet, out);
    EXPECT_EQ(out.documentElement().nodeName(), "names");
    EXPECT_EQ(out.selectNodes("names/name").length(), 2);
    EXPECT_EQ(data.firstChild().nodeName(), "xml"); // the source keeps its declaration node
}

TEST(XmlTransform, StyleSheetsCannotReachFilesOrNetwork)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("written.txt");
    const QString reads[] = {
        "<xsl:value-of select=\"document('file:///etc/passwd')\"/>",
        "<xsl:value-of select=\"document('http://127.0.0.1:1/x.xml')\"/>",
    };
    XmlDocument data;
    ASSERT_TRUE(data.loadXML("<r/>"));
    for (const QString &body : reads) {
        SCOPED_TRACE(body.toStdString());
        XmlDocument sheet;
        ASSERT_TRUE(sheet.loadXML("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                                  "<xsl:template match=\"/\"><out>" + body + "</out></xsl:template></xsl:stylesheet>"));
        // The test leaves open how document() is refused: transformNode may raise, or give a
        // result without the file's content.
        try {
            const QString result = data.transformNode(sheet);
            EXPECT_FALSE(result.contains("root:")) << result.toStdString();
        } catch (const EXmlError &) {
        }
    }
    // xsl:document makes libxslt write a further output file. Both checks below are needed, since
    // an error raised after the file was written would not be enough.
    XmlDocument writer;
    ASSERT_TRUE(writer.loadXML("<xsl:stylesheet version=\"1.1\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                               "<xsl:template match=\"/\"><xsl:document href=\"" + target + "\" method=\"text\">"
                               "data</xsl:document></xsl:template></xsl:stylesheet>"));
    EXPECT_THROW(data.transformNode(writer), EXmlError);
    EXPECT_FALSE(QFile::exists(target));

    XmlDocument importer;
    // As plain XML this sheet loads; the error comes when it is used as a style sheet. The same
    // goes for the invalid expression "((" in the next one.
    ASSERT_TRUE(importer.loadXML("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                                 "<xsl:import href=\"file:///etc/passwd\"/></xsl:stylesheet>"));
    EXPECT_THROW(data.transformNode(importer), EXmlError);

    XmlDocument broken;
    ASSERT_TRUE(broken.loadXML("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                               "<xsl:template match=\"/\"><xsl:value-of select=\"((\"/></xsl:template></xsl:stylesheet>"));
    EXPECT_THROW(data.transformNode(broken), EXmlError);
}

// GoogleTest makes a new fixture object for each test, so a test gets its own server with no
// routes left from another.
class XmlOverHttp : public ::testing::Test {
protected:
    qbtest::HttpTestServer server;
};

TEST_F(XmlOverHttp, LoadFromAnAddress)
{
    server.serve("/feed.xml", qbtest::HttpResponse::ok("<rss version=\"2.0\"><channel><title>Remote</title></channel></rss>",
                                                       "application/rss+xml"));
    server.serve("/page.html", qbtest::HttpResponse::ok("<html><body><p>unclosed</body></html>", "text/html"));
    server.serve("/missing.xml", qbtest::HttpResponse::withStatus(404, "gone"));
    server.start();

    plat::HttpClient http;
    http.setUserAgent("Feed reader");
    XmlDocument doc;
    ASSERT_TRUE(doc.load(server.url("/feed.xml"), &http));
    EXPECT_EQ(doc.selectSingleNode("rss/channel/title").text(), "Remote");
    // The caller's client makes the request, so its User-Agent reaches the server. This is checked
    // before the next load, whose request would become the last one.
    EXPECT_EQ(server.lastRequest().header("User-Agent"), "Feed reader");

    // HTML allows the open p, but XML does not. The failed load also clears the feed read before,
    // and the error carries the address. This call passes no client, so the argument is optional.
    EXPECT_FALSE(doc.load(server.url("/page.html")));
    EXPECT_NE(doc.parseError().errorCode, 0);
    EXPECT_EQ(doc.parseError().url, server.url("/page.html"));
    EXPECT_TRUE(doc.documentElement().isNull());

    // The 404 answer has a body, yet the error is a ResourceError and not one about markup. A port
    // where nothing listens gives the same code.
    EXPECT_FALSE(doc.load(server.url("/missing.xml")));
    EXPECT_EQ(doc.parseError().errorCode, XmlParseError::ResourceError);
    EXPECT_FALSE(doc.load(QString("http://127.0.0.1:%1/x").arg(qbtest::HttpTestServer::unusedPort())));
    EXPECT_EQ(doc.parseError().errorCode, XmlParseError::ResourceError);
}

} // namespace
