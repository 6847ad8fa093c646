#pragma once
// XML documents: a DOM over libxml2 with XPath selections and XSLT transforms over libxslt.
//
// The method names follow the DOM that the program's XML code was written against (load,
// loadXML, save, documentElement, createElement, appendChild, selectNodes, transformNode,
// parseError, ...). Handles: XmlDocument, XmlNode and XmlNodeList are cheap handles; copies
// refer to the same document or node. A node keeps its document's tree alive, so it never
// dangles, also after removeChild or after its document loaded something else.
//
// Parsing is safe by default: no network access, no external entities (a document that declares
// one is refused with a parse error), no DTD loading, no XInclude, entity amplification refused,
// entities that together expand beyond MaxEntityExpansion refused, inputs above MaxInputSize refused. Internal entities of the document's own DTD are kept.
//
// White space: as in the DOM this replaces, preserveWhiteSpace is false by default. Loading then
// drops text nodes made only of blanks, tabs and line breaks (unless xml:space="preserve" is in
// scope), and text() of an element or document trims such characters at both ends.
//
// Selections are XPath 1.0. Unprefixed names match elements without a namespace only; prefixes
// declared anywhere in the document can be used as declared (first declaration wins), and
// setSelectionNamespaces adds or overrides prefixes (e.g. an "atom" prefix for a default namespace).
//
// The "xml" declaration is a processing instruction node with target "xml", as in the DOM this
// replaces. Saving writes it as the standard declaration <?xml version="1.0"?> (an encoding
// pseudo-attribute, when the instruction has one, is written as "UTF-8"); files are always UTF-8.
// Output is not indented; a line break follows each top-level node.
//
// Threads: a document and its nodes belong to one thread at a time; documents of different
// threads are independent.
#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

namespace plat {

class HttpClient;
class XmlDocument;
class XmlNodeList;
namespace detail {
struct XmlTree;
struct XmlDocState;
} // namespace detail

// A failed DOM call: a node in the wrong place, an invalid name, a selection that does not parse,
// a style sheet that does not compile, a save that cannot write.
class EXmlError : public Exception {
public:
    using Exception::Exception;
};

// Node kinds, numbered as in the DOM.
enum class XmlNodeType {
    Invalid = 0,
    Element = 1,
    Attribute = 2,
    Text = 3,
    CDataSection = 4,
    EntityReference = 5,
    Entity = 6,
    ProcessingInstruction = 7,
    Comment = 8,
    Document = 9,
    DocumentType = 10,
    DocumentFragment = 11,
    Notation = 12,
};

// The error of the last load: errorCode 0 after a good load.
struct XmlParseError {
    // Codes of our own beside the parser's codes (which are positive and below 9000).
    static constexpr int ResourceError = 9001;  // the file or address could not be read
    static constexpr int InputTooLarge = 9002;  // above XmlDocument::MaxInputSize
    static constexpr int ExternalEntity = 9003; // the document declares an external entity
    static constexpr int EntityExpansion = 9004; // its entities expand beyond XmlDocument::MaxEntityExpansion

    int errorCode = 0;
    int line = 0;    // 1-based line of the error, 0 when not known
    int linepos = 0; // 1-based column
    QString reason;
    QString srcText; // the text of the line of the error (cut to a window on very long lines)
    QString url;     // the file or address loaded
};

class XmlNode {
public:
    XmlNode() = default;

    bool isNull() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }
    bool operator==(const XmlNode &other) const { return m_node == other.m_node; }
    bool operator!=(const XmlNode &other) const { return m_node != other.m_node; }

    XmlNodeType nodeType() const;
    // "#text", "#cdata-section", "#comment", "#document", the qualified name of an element or
    // attribute, the target of a processing instruction.
    QString nodeName() const;
    QString baseName() const; // the local name, without prefix
    QString prefix() const;
    QString namespaceURI() const;
    // The value of an attribute, text, CDATA section, comment or processing instruction; "" otherwise.
    QString nodeValue() const;
    void setNodeValue(const QString &value);
    // All text below the node (see white space above); setText replaces the children by one text node.
    QString text() const;
    void setText(const QString &text);
    // The node and its subtree as XML text.
    QString xml() const;

    XmlNode parentNode() const;
    XmlNode firstChild() const;
    XmlNode lastChild() const;
    XmlNode previousSibling() const;
    XmlNode nextSibling() const;
    XmlNodeList childNodes() const; // a snapshot: changes afterwards do not alter the list
    bool hasChildNodes() const;
    XmlDocument ownerDocument() const;

    // Tree changes. A node of another document is copied in (the copy is returned); a node of this
    // document is moved. A document takes at most one element and no text at its top level.
    XmlNode appendChild(const XmlNode &newChild);
    XmlNode insertBefore(const XmlNode &newChild, const XmlNode &refChild); // null ref: append
    XmlNode removeChild(const XmlNode &child);                             // returns the child
    XmlNode replaceChild(const XmlNode &newChild, const XmlNode &oldChild); // returns the old one
    XmlNode cloneNode(bool deep) const;

    // Attributes of an element, by qualified name. getAttribute gives "" when absent.
    // Namespace declarations ("xmlns", "xmlns:p") can be set and read like attributes; they are not
    // part of attributes().
    XmlNodeList attributes() const;
    QString getAttribute(const QString &name) const;
    bool hasAttribute(const QString &name) const;
    void setAttribute(const QString &name, const QString &value);
    void removeAttribute(const QString &name);
    XmlNode getAttributeNode(const QString &name) const;
    XmlNode setAttributeNode(const XmlNode &attribute); // returns the attribute replaced, or null

    // XPath selections with this node as context. A malformed expression or one that yields no
    // node-set raises EXmlError.
    XmlNodeList selectNodes(const QString &xpath) const;
    XmlNode selectSingleNode(const QString &xpath) const;
    // Elements below this node whose qualified name is the name ("*": all), in document order.
    XmlNodeList getElementsByTagName(const QString &name) const;

    // XSLT 1.0 with the style sheet (a document or its root element), applied to this node and
    // its subtree. Style sheets may not read or write files or the network (document(),
    // xsl:import, xsl:include and xsl:document are refused). Failures raise EXmlError.
    QString transformNode(const XmlNode &stylesheet) const;
    void transformNodeToObject(const XmlNode &stylesheet, XmlDocument &output) const;

private:
    friend class XmlDocument;
    friend class XmlNodeList;
    friend struct detail::XmlTree;
    XmlNode(std::shared_ptr<detail::XmlTree> tree, void *node) : m_tree(std::move(tree)), m_node(node) {}
    std::shared_ptr<detail::XmlTree> m_tree;
    void *m_node = nullptr; // xmlNodePtr (or xmlAttrPtr / xmlDocPtr, which share its head)
};

class XmlNodeList {
public:
    XmlNodeList() = default;
    int length() const { return int(m_nodes.size()); }
    XmlNode item(int index) const; // null when out of range

    class const_iterator {
    public:
        const_iterator(const XmlNodeList *list, int index) : m_list(list), m_index(index) {}
        XmlNode operator*() const { return m_list->item(m_index); }
        const_iterator &operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator!=(const const_iterator &other) const { return m_index != other.m_index; }
        bool operator==(const const_iterator &other) const { return m_index == other.m_index; }

    private:
        const XmlNodeList *m_list;
        int m_index;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, length()); }

private:
    friend class XmlNode;
    XmlNodeList(std::shared_ptr<detail::XmlTree> tree, std::vector<void *> nodes)
        : m_tree(std::move(tree)), m_nodes(std::move(nodes)) {}
    std::shared_ptr<detail::XmlTree> m_tree;
    std::vector<void *> m_nodes;
};

class XmlDocument {
public:
    // Largest input a load accepts.
    static constexpr qint64 MaxInputSize = 256LL * 1024 * 1024;
    // Most text the entity references of one document may add when it is read, all references
    // together; a document whose references add more is refused at load.
    static constexpr qint64 MaxEntityExpansion = 4LL * 1024 * 1024;

    XmlDocument(); // a new, empty document

    // Time-outs of the client that load() makes for an address when the caller gives none.
    static constexpr int DefaultConnectTimeoutMs = 60000;
    static constexpr int DefaultReadTimeoutMs = 30000;

    // Loads replace the content; on failure the document is empty and parseError() tells why.
    // load: a file path, a "file:" URL, or an "http:"/"https:" address fetched with the given
    // client (a default one when none) and parsed from memory. No other scheme is read.
    bool load(const QString &fileOrAddress, HttpClient *http = nullptr);
    bool loadXML(const QString &text);                                  // the text's own encoding declaration is ignored
    bool loadBytes(const QByteArray &data, const QString &url = QString()); // encoding from the bytes
    // Bytes of a known encoding (an IANA name such as "UTF-8" or "KOI8-R"); the document's own
    // declaration is ignored. An encoding the parser does not know fails the load.
    bool loadBytes(const QByteArray &data, const QString &url, const QByteArray &encoding);
    static bool knownEncoding(const QByteArray &name);
    const XmlParseError &parseError() const;

    // Writes the document as UTF-8 (see the declaration above); the file is replaced only when
    // the whole text was written. Raises EXmlError.
    void save(const QString &path) const;
    QByteArray toUtf8() const; // the text that save writes

    bool preserveWhiteSpace() const;
    void setPreserveWhiteSpace(bool on);
    // Prefixes for selections, as "xmlns:a='uri' xmlns:b=\"uri\"" (replaces earlier ones).
    void setSelectionNamespaces(const QString &declarations);

    XmlNode documentElement() const;
    XmlNode createElement(const QString &tagName) const;
    XmlNode createTextNode(const QString &data) const;
    XmlNode createCDATASection(const QString &data) const;
    XmlNode createComment(const QString &data) const;
    XmlNode createProcessingInstruction(const QString &target, const QString &data) const;
    XmlNode createAttribute(const QString &name) const;

    // The document node, and the node operations that apply to it.
    XmlNode node() const;
    operator XmlNode() const { return node(); }
    XmlNodeType nodeType() const { return XmlNodeType::Document; }
    QString nodeName() const { return QStringLiteral("#document"); }
    QString xml() const;
    QString text() const { return node().text(); }
    XmlNodeList childNodes() const { return node().childNodes(); }
    XmlNode firstChild() const { return node().firstChild(); }
    XmlNode lastChild() const { return node().lastChild(); }
    bool hasChildNodes() const { return node().hasChildNodes(); }
    XmlNode appendChild(const XmlNode &newChild) const { return node().appendChild(newChild); }
    XmlNode insertBefore(const XmlNode &newChild, const XmlNode &refChild) const
    {
        return node().insertBefore(newChild, refChild);
    }
    XmlNode removeChild(const XmlNode &child) const { return node().removeChild(child); }
    XmlNode replaceChild(const XmlNode &newChild, const XmlNode &oldChild) const
    {
        return node().replaceChild(newChild, oldChild);
    }
    XmlNodeList selectNodes(const QString &xpath) const { return node().selectNodes(xpath); }
    XmlNode selectSingleNode(const QString &xpath) const { return node().selectSingleNode(xpath); }
    XmlNodeList getElementsByTagName(const QString &name) const { return node().getElementsByTagName(name); }
    QString transformNode(const XmlNode &stylesheet) const { return node().transformNode(stylesheet); }
    void transformNodeToObject(const XmlNode &stylesheet, XmlDocument &output) const
    {
        node().transformNodeToObject(stylesheet, output);
    }

private:
    friend class XmlNode;
    friend struct detail::XmlTree;
    explicit XmlDocument(std::shared_ptr<detail::XmlDocState> state) : d(std::move(state)) {}
    std::shared_ptr<detail::XmlDocState> d;
};

} // namespace plat
