/*
 * Provides a DOM, XPath selection and XSLT over libxml2 and libxslt. Loading parses bytes under
 * size and entity limits and installs the outcome as a fresh XmlTree, which XmlNode handles share
 * and keep alive. Handles carry raw node pointers, so edits move nodes into the tree's orphan set
 * instead of freeing them, and link them with local functions that do not merge text. ensureInit
 * has to run before the libraries are used. Load failures end up in the parse error; invalid
 * edits, selections and transformations throw EXmlError.
 */
#include "platform/xml/XmlDocument.h"

#include "platform/net/HttpClient.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QUrl>

#include <cstdarg>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace plat {

namespace {

// ---------------------------------------------------------------------------------------------
// Library set-up and error sinks

xsltSecurityPrefsPtr g_xsltPrefs = nullptr;

// Messages of libxml2/libxslt that arrive without a context of ours go to the sink of the
// calling thread, when one is set, and are dropped otherwise (never printed).
thread_local QString *t_errorSink = nullptr;

// Directs this thread's library messages into a string for the length of a scope. The earlier sink
// is put back at the end, also on an exception, so scopes may nest. Declare the string before the
// ScopedSink, so that it outlives it.
struct ScopedSink {
    QString *previous;
    explicit ScopedSink(QString *sink) : previous(t_errorSink) { t_errorSink = sink; }
    ~ScopedSink() { t_errorSink = previous; }
};

void appendFormatted(QString *target, const char *msg, va_list args)
{
    if (!target)
        return;
    // Longer messages are cut to 2047 bytes plus the terminator.
    char buffer[2048];
    vsnprintf(buffer, sizeof buffer, msg, args);
    target->append(QString::fromUtf8(buffer));
}

// The libraries may send one message in several pieces, which is why text is appended and not
// assigned. Without a sink on the thread, appendFormatted drops it.
void sinkGeneric(void *, const char *msg, ...)
{
    va_list args;
    va_start(args, msg);
    appendFormatted(t_errorSink, msg, args);
    va_end(args);
}

// Structured errors bring finished text, so there is nothing to format; position and code are not
// kept here. Parsing uses onParseError instead, which does record them.
void sinkStructured(void *, xmlErrorPtr error)
{
    if (t_errorSink && error && error->message)
        t_errorSink->append(QString::fromUtf8(error->message));
}

// Error handler of one transformation: ctx is the QString that collects its messages.
void collectTransformError(void *ctx, const char *msg, ...)
{
    va_list args;
    va_start(args, msg);
    appendFormatted(static_cast<QString *>(ctx), msg, args);
    va_end(args);
}

// Nothing is ever fetched for a parser: no DTD, no external entity, no file, no network.
xmlParserInputPtr refuseExternalLoad(const char *, const char *, xmlParserCtxtPtr)
{
    return nullptr;
}

// Two layers of set-up: the first block runs once per process and holds up other threads until it
// is complete, the second once per thread. Calling it again costs little, so entry points that
// need the libraries simply call it.
void ensureInit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseExternalLoad);
        xsltInit();
        // libxslt has one such handler for the whole process, but sinkGeneric looks up the sink of
        // the calling thread, so messages from parallel transformations stay apart.
        xsltSetGenericErrorFunc(nullptr, sinkGeneric);
        g_xsltPrefs = xsltNewSecurityPrefs();
        for (xsltSecurityOption option : {XSLT_SECPREF_READ_FILE, XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                          XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
            xsltSetSecurityPrefs(g_xsltPrefs, option, xsltSecurityForbid);
        // Style sheets may therefore neither read nor write files or network addresses, for
        // example through document(). applyStylesheet sets the same preferences on its own context
        // as well.
        xsltSetDefaultSecurityPrefs(g_xsltPrefs);
    });
    // libxml2 keeps these handlers per thread.
    thread_local bool threadReady = false;
    if (!threadReady) {
        threadReady = true;
        xmlSetGenericErrorFunc(nullptr, sinkGeneric);
        xmlSetStructuredErrorFunc(nullptr, sinkStructured);
    }
}

// ---------------------------------------------------------------------------------------------
// Small conversions

inline xmlNodePtr N(void *p)
{
    // Handles keep their nodes as void pointers. Nothing is checked here: the pointer has to be a
    // libxml2 node, attribute or document, whose structures begin with the same fields.
    return static_cast<xmlNodePtr>(p);
}

// Copies the text; a null pointer, which libxml2 uses for "no value", becomes a null QString.
inline QString qs(const xmlChar *s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char *>(s)) : QString();
}

// Borrows the bytes without copying. The array must live as long as the pointer is used; a
// temporary argument lasts until the end of the full call expression.
inline const xmlChar *xc(const QByteArray &b)
{
    return reinterpret_cast<const xmlChar *>(b.constData());
}

// The character ranges XML 1.0 allows: tab, line feed and carriage return below 0x20, no
// surrogates, and neither 0xFFFE nor 0xFFFF.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Text as UTF-8 without the characters XML 1.0 cannot hold (control characters, lone
// surrogates), which would make the saved file unreadable.
QByteArray xmlText(const QString &s)
{
    // A first pass looks for a unit that needs attention, so ordinary text is converted without
    // building a second string. Surrogates also lead to the slow path, where valid pairs are kept.
    bool clean = true;
    for (QChar ch : s) {
        const char16_t c = ch.unicode();
        if (c < 0x20 ? (c != 0x9 && c != 0xA && c != 0xD) : (c >= 0xD800 && c <= 0xDFFF) || c >= 0xFFFE) {
            clean = false;
            break;
        }
    }
    if (clean)
        return s.toUtf8();
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        // A complete pair stands for one character from 0x10000 upwards and is copied whole. Other
        // units are judged alone: "a", 0x01, "b" comes out as "ab", and half a pair is dropped.
        if (ch.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            out += ch;
            out += s[++i];
        } else if (!ch.isSurrogate() && isXmlChar(ch.unicode())) {
            out += ch;
        }
    }
    return out.toUtf8();
}

bool isXmlBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Removes the four XML blanks at both ends and nothing else. A no-break space stays, which
// QString::trimmed() would remove as well.
QString trimXmlBlanks(const QString &s)
{
    qsizetype start = 0, end = s.size();
    while (start < end && isXmlBlank(s[start]))
        ++start;
    while (end > start && isXmlBlank(s[end - 1]))
        --end;
    return (start == 0 && end == s.size()) ? s : s.mid(start, end - start);
}

// The name as written in the markup. A name whose prefix is not bound yet still holds
// "prefix:local" in its name field and comes back unchanged. Attributes may be passed too, since
// xmlAttr and xmlNode have their namespace field in the same place.
QString qualifiedName(xmlNodePtr n)
{
    if (n->ns && n->ns->prefix)
        return qs(n->ns->prefix) + QLatin1Char(':') + qs(n->name);
    return qs(n->name);
}

bool isDocument(xmlNodePtr n)
{
    return n->type == XML_DOCUMENT_NODE || n->type == XML_HTML_DOCUMENT_NODE;
}

// Recognises the node that stands for the XML declaration. parseMemory adds it after parsing,
// because libxml2 keeps the declaration in fields of the document instead of in the tree.
bool isDeclarationPI(xmlNodePtr n)
{
    return n->type == XML_PI_NODE && xmlStrEqual(n->name, BAD_CAST "xml");
}

// Attributes need their own free function. The node must already be out of the tree.
void freeAny(xmlNodePtr n)
{
    if (n->type == XML_ATTRIBUTE_NODE)
        xmlFreeProp(reinterpret_cast<xmlAttrPtr>(n));
    else
        xmlFreeNode(n);
}

// Links without libxml2's merging of adjacent text nodes (which frees nodes we hand out).
void linkLast(xmlNodePtr parent, xmlNodePtr child)
{
    // The child must be unlinked and belong to the same document: its old neighbours are not
    // updated here, nor is its doc pointer. Callers detach it first.
    child->parent = parent;
    child->next = nullptr;
    child->prev = parent->last;
    if (parent->last)
        parent->last->next = child;
    else
        parent->children = child;
    parent->last = child;
}

// The same conditions as for linkLast hold for the child. The parent's last pointer needs no
// change, since ref still comes after the new node; only its first child may change.
void linkBefore(xmlNodePtr ref, xmlNodePtr child)
{
    child->parent = ref->parent;
    child->next = ref;
    child->prev = ref->prev;
    if (ref->prev)
        ref->prev->next = child;
    else if (ref->parent)
        ref->parent->children = child;
    ref->prev = child;
}

// Appends at the end to keep attributes in the order they were added. It does not look for an
// attribute of the same name; setAttribute and setAttributeNode deal with that beforehand.
void linkAttribute(xmlNodePtr element, xmlAttrPtr attr)
{
    attr->parent = element;
    attr->next = nullptr;
    attr->prev = nullptr;
    if (!element->properties) {
        element->properties = attr;
        return;
    }
    xmlAttrPtr last = element->properties;
    while (last->next)
        last = last->next;
    last->next = attr;
    attr->prev = last;
}

// A new attribute whose value is taken literally (xmlNewDocProp would read entity references).
xmlAttrPtr newAttribute(xmlDocPtr doc, const QByteArray &name, const QByteArray &value)
{
    // Created without a value, then given a text node by hand, so "a&amp;b" is stored as those
    // very characters. An empty value leaves the attribute without children, which reads as an
    // empty string.
    xmlAttrPtr attr = xmlNewDocProp(doc, xc(name), nullptr);
    if (!value.isEmpty()) {
        xmlNodePtr text = xmlNewDocText(doc, xc(value));
        text->parent = reinterpret_cast<xmlNodePtr>(attr);
        attr->children = attr->last = text;
    }
    return attr;
}

// Compares names as written, prefix included. Namespace declarations are not found here, because
// libxml2 keeps them in a separate list; findNamespaceDeclaration searches that one.
xmlAttrPtr findAttribute(xmlNodePtr element, const QString &name)
{
    if (!element || element->type != XML_ELEMENT_NODE)
        return nullptr;
    for (xmlAttrPtr a = element->properties; a; a = a->next)
        if (qualifiedName(reinterpret_cast<xmlNodePtr>(a)) == name)
            return a;
    return nullptr;
}

// "xmlns" -> the default declaration (prefix ""), "xmlns:p" -> "p"; false for other names.
bool namespaceDeclarationPrefix(const QString &name, QString &prefix)
{
    if (name == QLatin1String("xmlns")) {
        prefix.clear();
        return true;
    }
    if (name.startsWith(QLatin1String("xmlns:"))) {
        prefix = name.mid(6);
        return true;
    }
    return false;
}

// Looks at the element's own declarations, not at inherited ones. An empty prefix asks for the
// default declaration, which libxml2 stores with a null prefix.
xmlNsPtr findNamespaceDeclaration(xmlNodePtr element, const QString &prefix)
{
    if (!element || element->type != XML_ELEMENT_NODE)
        return nullptr;
    for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next)
        if (prefix.isEmpty() ? ns->prefix == nullptr : (ns->prefix && qs(ns->prefix) == prefix))
            return ns;
    return nullptr;
}

// Names written with a prefix before the prefix was declared ("marlo:id" created, then
// xmlns:marlo set on an ancestor) are bound to the declaration once one is in scope.
void bindPrefixedNames(xmlDocPtr doc, xmlNodePtr top)
{
    if (!top || top->type != XML_ELEMENT_NODE)
        return;
    auto bind = [doc](xmlNodePtr n, xmlNodePtr scope) {
        // A name that already has a namespace keeps it. This makes it harmless to run over the
        // same subtree again after every edit.
        if (n->ns)
            return;
        const xmlChar *colon = xmlStrchr(n->name, ':');
        if (!colon)
            return;
        const QByteArray prefix(reinterpret_cast<const char *>(n->name), int(colon - n->name));
        if (prefix == "xmlns")
            return;
        // The search starts at the element that carries the name and goes up through its
        // ancestors. If nothing is found, the name stays as written and a later call can still
        // bind it.
        xmlNsPtr ns = xmlSearchNs(doc, scope, xc(prefix));
        if (!ns)
            return;
        // For "marlo:id" the prefix is "marlo" and the local part "id". The local part is copied
        // first, because xmlNodeSetName frees the string that colon points into.
        const QByteArray local(reinterpret_cast<const char *>(colon + 1));
        xmlSetNs(n, ns);
        xmlNodeSetName(n, xc(local));
    };
    // Walks the subtree in document order without recursion, so deep nesting uses no stack.
    xmlNodePtr n = top;
    while (n) {
        if (n->type == XML_ELEMENT_NODE) {
            bind(n, n);
            for (xmlAttrPtr a = n->properties; a; a = a->next)
                bind(reinterpret_cast<xmlNodePtr>(a), n);
        }
        if (n->type == XML_ELEMENT_NODE && n->children) {
            n = n->children;
            continue;
        }
        // Climbs until a node has a next sibling. Stopping at top keeps the walk from running on
        // into the siblings of the starting node.
        while (n && n != top && !n->next)
            n = n->parent;
        if (!n || n == top)
            break;
        n = n->next;
    }
}

// Drops text nodes made only of XML blanks, as a document without preserveWhiteSpace does.
void stripBlankTextNodes(xmlNodePtr root)
{
    xmlNodePtr n = root;
    while (n) {
        // The successor is worked out before the node is tested, because the node may be freed
        // below.
        xmlNodePtr next = nullptr;
        if (n->type == XML_ELEMENT_NODE && n->children) {
            next = n->children;
        } else {
            xmlNodePtr up = n;
            while (up && up != root && !up->next)
                up = up->parent;
            next = (up && up != root) ? up->next : nullptr;
        }
        // An xml:space="preserve" in force at the parent keeps its blanks. Nodes are really freed
        // here, not made orphans, which is possible because parseMemory calls this before any
        // handle to the tree exists.
        if (n->type == XML_TEXT_NODE && xmlIsBlankNode(n) && n->parent
            && xmlNodeGetSpacePreserve(n->parent) != 1) {
            xmlUnlinkNode(n);
            xmlFreeNode(n);
        }
        n = next;
    }
}

// ---------------------------------------------------------------------------------------------
// Serialising

QByteArray serializeNode(xmlNodePtr n)
{
    // Writes without a declaration, since serializeDocument produces that from its own node, and
    // in XML syntax also for HTML documents. The bytes are copied out before the buffer is freed.
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
    // Closing the save context flushes it, so the buffer may be read only after xmlSaveClose.
    xmlSaveTree(save, n);
    xmlSaveClose(save);
    QByteArray out(reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    // libxml2 writes an attribute as it stands inside a tag, with a blank in front: ' id="1"'
    // becomes 'id="1"'.
    if (n->type == XML_ATTRIBUTE_NODE && out.startsWith(' '))
        out.remove(0, 1);
    return out;
}

// The "xml" processing instruction as a declaration; the bytes are UTF-8 whatever it said.
QByteArray declarationText(xmlNodePtr pi)
{
    // The closing quote has to match the opening one, so a value may contain the other kind.
    static const QRegularExpression pseudoAttribute(QStringLiteral("([A-Za-z]+)\\s*=\\s*([\"'])(.*?)\\2"));
    // A declaration without a version gets "1.0". Written out, 'version="1.0"
    // encoding="windows-1251"' becomes '<?xml version="1.0" encoding="UTF-8"?>': an encoding is
    // named only if there was one, but its value is replaced.
    QString version = QStringLiteral("1.0"), standalone;
    bool hasEncoding = false;
    auto it = pseudoAttribute.globalMatch(qs(pi->content));
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(1) == QLatin1String("version"))
            version = m.captured(3);
        else if (m.captured(1) == QLatin1String("encoding"))
            hasEncoding = true;
        else if (m.captured(1) == QLatin1String("standalone"))
            standalone = m.captured(3);
    }
    QByteArray out = "<?xml version=\"" + version.toUtf8() + "\"";
    if (hasEncoding)
        out += " encoding=\"UTF-8\"";
    if (!standalone.isEmpty())
        out += " standalone=\"" + standalone.toUtf8() + "\"";
    return out + "?>";
}

// Writes the top-level nodes one by one, each followed by a line feed, so that the declaration
// node can take its own path. A document without that node is written without a declaration.
QByteArray serializeDocument(xmlDocPtr doc)
{
    QByteArray out;
    for (xmlNodePtr c = doc->children; c; c = c->next) {
        out += isDeclarationPI(c) ? declarationText(c) : serializeNode(c);
        out += '\n';
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Parsing

struct ParseCollector {
    XmlParseError error;
    bool haveError = false;
    // Kept apart from the parser's own verdict: parseMemory rejects the document when this is set,
    // whatever the parser says about well-formedness.
    bool refused = false;

    // The first error wins, since later ones are often mere consequences of it. This also keeps
    // the reason of a refused entity from being replaced by whatever the stopped parser reports.
    void take(int code, int line, int column, const QString &reason)
    {
        if (haveError)
            return;
        haveError = true;
        error.errorCode = code;
        error.line = line;
        error.linepos = column;
        error.reason = reason.trimmed();
    }
};

// Installed as the parser's structured error handler. The user data is the parser context itself,
// and the collector hangs on its _private field.
void onParseError(void *userData, xmlErrorPtr e)
{
    auto *ctxt = static_cast<xmlParserCtxtPtr>(userData);
    auto *collector = ctxt ? static_cast<ParseCollector *>(ctxt->_private) : nullptr;
    if (!collector || !e || e->level != XML_ERR_FATAL)
        return; // warnings and recoverable errors (namespace, validity) do not fail a load
    // For parser errors, int2 holds the column.
    collector->take(e->code, e->line, e->int2, QString::fromUtf8(e->message ? e->message : "XML error"));
}

// Records the refusal before stopping the parser, because take() keeps the first error only. The
// position is where the parser stands in the declaration.
void refuseEntity(void *ctx, const xmlChar *name)
{
    auto *ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    auto *collector = static_cast<ParseCollector *>(ctxt->_private);
    collector->take(XmlParseError::ExternalEntity, ctxt->input ? ctxt->input->line : 0,
                    ctxt->input ? ctxt->input->col : 0,
                    QStringLiteral("External entity '%1' is not allowed").arg(qs(name)));
    collector->refused = true;
    xmlStopParser(ctxt);
}

// Replaces the library's default handler, which is still called for internal entities: '<!ENTITY a
// "text">' is registered as usual, while '<!ENTITY a SYSTEM "a.txt">' ends the load.
void onEntityDecl(void *ctx, const xmlChar *name, int type, const xmlChar *publicId, const xmlChar *systemId,
                  xmlChar *content)
{
    if (type == XML_EXTERNAL_GENERAL_PARSED_ENTITY || type == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY
        || type == XML_EXTERNAL_PARAMETER_ENTITY) {
        refuseEntity(ctx, name);
        return;
    }
    xmlSAX2EntityDecl(ctx, name, type, publicId, systemId, content);
}

// Entities with a notation (NDATA) are reported through this callback of their own. They are
// external by definition, so they are refused without looking at the arguments.
void onUnparsedEntityDecl(void *ctx, const xmlChar *name, const xmlChar *, const xmlChar *, const xmlChar *)
{
    refuseEntity(ctx, name);
}

// The text that the entity references of a document produce when it is read (text(), values,
// selections): libxml2 keeps them as references and expands each one anew at every read, so a
// small document can stand for gigabytes. Counted once per entity (memoised), each reference
// adding what its entity expands to; the count stops just past the budget.
class EntityExpansion {
public:
    EntityExpansion(xmlDocPtr doc, qint64 budget) : m_doc(doc), m_budget(budget) {}

    // Total over every text node and attribute of the tree under the document.
    qint64 ofDocument()
    {
        qint64 total = 0;
        // In the document proper only references count, hence false: its plain text is already
        // limited by the input size.
        walk(reinterpret_cast<xmlNodePtr>(m_doc), total, false);
        return total;
    }

private:
    // Sums stop at budget + 1. That is enough to tell "too much" and keeps doubling entities from
    // overflowing the number.
    void add(qint64 &total, qint64 n) const { total = qMin(m_budget + 1, total + n); }

    qint64 ofEntity(xmlEntityPtr ent)
    {
        // Each entity is measured once. If a is 10 bytes long and b is "&a;&a;", b measures 20,
        // and a thousand references to b add 20 each without walking a or b again.
        const auto known = m_sizes.find(ent);
        if (known != m_sizes.end())
            return known->second;
        m_sizes[ent] = m_budget + 1; // a reference back into itself counts as too much
        qint64 total = 0;
        for (xmlNodePtr c = ent->children; c && total <= m_budget; c = c->next)
            walk(c, total, true);
        // Replaces the provisional mark set above. Until this point a nested reference to the same
        // entity reads as over budget, which ends a cycle.
        m_sizes[ent] = total;
        return total;
    }

    // The subtree of top with the attributes of its elements. In the document only what the
    // references add counts; inside an entity every character does. Iterative, so that depth
    // costs no stack.
    void walk(xmlNodePtr top, qint64 &total, bool inEntity)
    {
        xmlNodePtr n = top;
        while (total <= m_budget) {
            if (n->type == XML_ENTITY_REF_NODE) {
                xmlEntityPtr ent = xmlGetDocEntity(m_doc, n->name);
                // Predefined entities such as &lt; stand for a single character and cannot
                // multiply text, so they are left out.
                if (ent && ent->etype != XML_INTERNAL_PREDEFINED_ENTITY)
                    add(total, ofEntity(ent));
            } else if (inEntity && (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content) {
                // Counts UTF-8 bytes, not characters, in line with the limit.
                add(total, qint64(strlen(reinterpret_cast<const char *>(n->content))));
            }
            // Attribute values hang on the element's properties and not among its children, so the
            // loop below would miss them without this step.
            if (n->type == XML_ELEMENT_NODE)
                for (xmlAttrPtr a = n->properties; a; a = a->next)
                    for (xmlNodePtr c = a->children; c; c = c->next)
                        walk(c, total, inEntity);
            // The children of a reference are its entity, not part of this tree; declarations are
            // counted where they are used.
            if (n->children && n->type != XML_ENTITY_REF_NODE && n->type != XML_DTD_NODE
                && n->type != XML_ENTITY_DECL && n->type != XML_ATTRIBUTE_NODE) {
                n = n->children;
                continue;
            }
            // Back up to the nearest node with a next sibling; reaching top means the subtree is
            // finished.
            while (n != top && !n->next)
                n = n->parent;
            if (n == top)
                return;
            n = n->next;
        }
    }

    xmlDocPtr m_doc;
    qint64 m_budget;
    std::unordered_map<xmlEntityPtr, qint64> m_sizes;
};

// The text of a node as xmlNodeGetContent gives it (text and CDATA of the subtree, entity
// references expanded), gathered into one buffer that grows geometrically: libxml2 grows its own
// by exact steps and, for values, joins strings, so its copying grows with the square of the
// pieces of a document full of references. Element depth costs no stack; entity nesting, which
// the parser bounds, does.
void appendEntity(xmlDocPtr doc, const xmlChar *name, QByteArray &out, int depth);

// Appends the text of top and everything below it in document order. Entity references hand over
// to appendEntity, which calls back here for the entity's content; depth counts these entity
// levels, not element levels.
void appendSubtree(xmlDocPtr doc, xmlNodePtr top, QByteArray &out, int depth)
{
    xmlNodePtr n = top;
    for (;;) {
        if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content)
            out += reinterpret_cast<const char *>(n->content);
        else if (n->type == XML_ENTITY_REF_NODE)
            appendEntity(doc, n->name, out, depth);
        // The children of a reference are its entity, read above.
        if (n->children && n->type != XML_ENTITY_REF_NODE && n->children->type != XML_ENTITY_DECL) {
            n = n->children;
            continue;
        }
        if (n == top)
            return;
        // Climbs to the next unvisited sibling. The null test ends the walk if the chain of
        // parents runs out before top is met.
        while (!n->next) {
            n = n->parent;
            if (!n || n == top)
                return;
        }
        n = n->next;
    }
}

void appendEntity(xmlDocPtr doc, const xmlChar *name, QByteArray &out, int depth)
{
    // A limit on the mutual recursion with appendSubtree: from the 64th nested level on,
    // references add no text. An undeclared name adds none either.
    xmlEntityPtr ent = depth < 64 ? xmlGetDocEntity(doc, name) : nullptr;
    if (!ent)
        return;
    for (xmlNodePtr c = ent->children; c; c = c->next) {
        if (c->type == XML_COMMENT_NODE || c->type == XML_PI_NODE) { // as libxml2 reads an entity's top level
            if (c->content)
                out += reinterpret_cast<const char *>(c->content);
            continue;
        }
        appendSubtree(doc, c, out, depth + 1);
    }
}

// nullopt for the kinds whose content is their own (text, comment, ...): xmlNodeGetContent serves.
std::optional<QString> gatheredContent(xmlNodePtr n)
{
    // Bytes are collected first and converted once at the end, so a character is not split between
    // pieces.
    QByteArray out;
    switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE:
    case XML_ENTITY_REF_NODE:
        appendSubtree(n->doc, n, out, 0);
        break;
    case XML_ATTRIBUTE_NODE:
        // An attribute's value can be several nodes, text mixed with entity references; they are
        // joined in order.
        for (xmlNodePtr c = n->children; c; c = c->next)
            appendSubtree(n->doc, c, out, 0);
        break;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        // Comments and processing instructions at the top level, the declaration node among them,
        // are not part of a document's text.
        for (xmlNodePtr c = n->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE || c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)
                appendSubtree(reinterpret_cast<xmlDocPtr>(n), c, out, 0);
        break;
    default:
        return std::nullopt;
    }
    return QString::fromUtf8(out);
}

// Single reading point for node content, used by text(), nodeValue() and getAttribute(). In the
// fallback the library returns an allocated string, which is copied and then freed here.
QString contentOf(xmlNodePtr n)
{
    if (std::optional<QString> gathered = gatheredContent(n))
        return *gathered;
    xmlChar *content = xmlNodeGetContent(n);
    QString value = qs(content);
    xmlFree(content);
    return value;
}

// The line of the error, cut to a window around the column when it is very long.
QString sourceLine(const char *data, qsizetype size, int line, int column)
{
    if (line <= 0 || !data)
        return QString();
    qsizetype pos = 0;
    // Skips line - 1 line feeds. If the data has fewer lines than that, there is nothing to show.
    for (int current = 1; current < line; ++current) {
        const void *nl = memchr(data + pos, '\n', size_t(size - pos));
        if (!nl)
            return QString();
        pos = static_cast<const char *>(nl) - data + 1;
    }
    const void *nl = memchr(data + pos, '\n', size_t(size - pos));
    const qsizetype end = nl ? static_cast<const char *>(nl) - data : size;
    constexpr qsizetype Window = 1024;
    qsizetype start = pos, length = end - pos;
    if (length > Window) {
        // Centres the 1024-byte window on the column and holds it inside the line. In a line of
        // 10000 bytes, column 5000 gives offset 4488, column 100 gives 0, and column 9900 gives
        // 8976 instead of 9388.
        start = pos + qBound<qsizetype>(0, qsizetype(column) - Window / 2, length - Window);
        length = Window;
    }
    QString text = QString::fromUtf8(data + start, length);
    // Lines ending in CR LF were cut at the LF, so the CR is still there.
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

// Outcome of a parse: either a document, which the receiver then owns, or null with the error
// filled in. The error's url is set in both cases.
struct ParseResult {
    xmlDocPtr doc = nullptr;
    XmlParseError error;
};

// encoding: the bytes' encoding when the caller knows it (the document's own declaration is then
// ignored); null to take it from the bytes.
ParseResult parseMemory(const QByteArray &data, const QString &url, const char *knownEncoding, bool preserveWhiteSpace)
{
    ensureInit();
    ParseResult result;
    result.error.url = url;
    // Checked before a parser context is created, so oversized input costs no parsing.
    if (data.size() > XmlDocument::MaxInputSize) {
        result.error.errorCode = XmlParseError::InputTooLarge;
        result.error.reason = QStringLiteral("The document is larger than %1 bytes").arg(XmlDocument::MaxInputSize);
        return result;
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        result.error.errorCode = XmlParseError::ResourceError;
        result.error.reason = QStringLiteral("Out of memory");
        return result;
    }
    // Lives on this stack frame and is reached by the callbacks through _private; the context is
    // freed before the function returns. The handlers have to be in place before xmlCtxtReadMemory
    // starts.
    ParseCollector collector;
    ctxt->_private = &collector;
    ctxt->sax->serror = onParseError;
    ctxt->sax->entityDecl = onEntityDecl;
    ctxt->sax->unparsedEntityDecl = onUnparsedEntityDecl;

    // No NOENT (entities stay references), no DTDLOAD/DTDVALID/XINCLUDE, no network.
    int options = XML_PARSE_NONET;
    const char *encoding = nullptr;
    if (knownEncoding) {
        options |= XML_PARSE_IGNORE_ENC;
        encoding = knownEncoding;
        // UTF-8 is the parser's own encoding: named, it would add a conversion pass that copies
        // the whole document and changes nothing. Unnamed, the parser reads a document that
        // starts with markup as UTF-8 by itself (other first bytes keep the name).
        const bool utf8 = qstricmp(knownEncoding, "UTF-8") == 0 || qstricmp(knownEncoding, "UTF8") == 0;
        // The second byte matters: "<" followed by a zero byte looks like UTF-16 to the parser's
        // detection, so in that case the name is still passed.
        if (utf8 && data.size() >= 2 && data[0] == '<' && data[1] != '\0')
            encoding = nullptr;
    }
    const QByteArray urlBytes = url.toUtf8();
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, data.constData(), int(data.size()), url.isEmpty() ? nullptr : urlBytes.constData(),
                                      encoding, options);
    // libxml2 may hand back a tree that broke off early, so a non-null document alone does not
    // mean success. Namespace errors do not clear wellFormed, which matches onParseError.
    bool wellFormed = doc && ctxt->wellFormed && !collector.refused;
    // Entities can only be declared in a document type declaration, so documents without one skip
    // the count. It has to happen before anything reads text from the tree.
    if (wellFormed && doc->intSubset) {
        const qint64 expansion = EntityExpansion(doc, XmlDocument::MaxEntityExpansion).ofDocument();
        if (expansion > XmlDocument::MaxEntityExpansion) {
            collector.take(XmlParseError::EntityExpansion, 0, 0,
                           QStringLiteral("The document's entities expand to more than %1 bytes")
                               .arg(XmlDocument::MaxEntityExpansion));
            wellFormed = false;
        }
    }
    if (!wellFormed) {
        if (doc)
            xmlFreeDoc(doc);
        doc = nullptr;
        // For failures that did not pass through onParseError as fatal. The last error belongs to
        // the parser context, so it must be copied before the context is freed.
        if (!collector.haveError) {
            const xmlError *last = &ctxt->lastError;
            collector.take(last->code ? last->code : XML_ERR_INTERNAL_ERROR, last->line, last->int2,
                           last->message ? QString::fromUtf8(last->message) : QStringLiteral("The document is not well-formed"));
        }
    }
    xmlFreeParserCtxt(ctxt);

    if (!doc) {
        result.error = collector.error;
        // The collector's record replaced the whole error, including the url set at the start, so
        // the url is filled in again before the source line is looked up.
        result.error.url = url;
        result.error.srcText = sourceLine(data.constData(), data.size(), result.error.line, result.error.linepos);
        return result;
    }
    if (!xmlDocGetRootElement(doc)) { // not reached for well-formed input; kept as a guard
        xmlFreeDoc(doc);
        result.error.errorCode = XML_ERR_DOCUMENT_EMPTY;
        result.error.reason = QStringLiteral("The document has no root element");
        return result;
    }
    // Blank text is dropped before the declaration node is added and before handles exist. Only
    // the root's subtree needs it.
    if (!preserveWhiteSpace)
        stripBlankTextNodes(xmlDocGetRootElement(doc));
    // The declaration becomes the "xml" processing instruction (standalone is -1 without one).
    if (doc->standalone != -1) {
        QByteArray decl = "version=\"" + QByteArray(doc->version ? reinterpret_cast<const char *>(doc->version) : "1.0") + "\"";
        if (doc->encoding)
            decl += " encoding=\"" + QByteArray(reinterpret_cast<const char *>(doc->encoding)) + "\"";
        // The value is -2 for a declaration that says nothing about standalone; then the attribute
        // is left out. 1 and 0 stand for yes and no.
        if (doc->standalone >= 0)
            decl += doc->standalone ? " standalone=\"yes\"" : " standalone=\"no\"";
        xmlNodePtr pi = xmlNewDocPI(doc, BAD_CAST "xml", xc(decl));
        // The declaration must be the first node, ahead of comments and the document type, because
        // serializeDocument writes nodes in tree order.
        if (doc->children)
            linkBefore(doc->children, pi);
        else
            linkLast(reinterpret_cast<xmlNodePtr>(doc), pi);
    }
    result.doc = doc;
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The tree behind handles

namespace detail {

// Owns one libxml2 document and its unattached nodes. Handles hold it through a shared pointer, so
// a node stays usable after its XmlDocument has loaded something else; the tree is freed with the
// last holder.
struct XmlTree {
    xmlDocPtr doc = nullptr;
    std::unordered_set<xmlNodePtr> orphans; // unattached nodes of this document, freed with it
    bool preserveWhiteSpace = false;
    QList<QPair<QByteArray, QByteArray>> selectionNamespaces;
    // Set by edits that can change which prefixes are declared; namespaces() then rebuilds the
    // list below at its next call.
    bool namespacesDirty = true;
    QList<QPair<QByteArray, QByteArray>> documentNamespaces; // every prefix declared, first wins
    // Weak, because the state holds the tree through a shared pointer; a strong one here would
    // form a cycle and neither would be freed.
    std::weak_ptr<XmlDocState> owner;

    explicit XmlTree(xmlDocPtr d) : doc(d) {}
    ~XmlTree()
    {
        // Orphans go before the document, as libxml2 consults the document's dictionary when it
        // frees names. Entries that have a parent are freed along with that parent, so they are
        // skipped to avoid freeing them twice.
        for (xmlNodePtr n : orphans)
            if (!n->parent)
                freeAny(n);
        xmlFreeDoc(doc);
    }
    XmlTree(const XmlTree &) = delete;
    XmlTree &operator=(const XmlTree &) = delete;

    void adoptOrphan(xmlNodePtr n) { orphans.insert(n); }
    void release(xmlNodePtr n) { orphans.erase(n); }

    // Takes a node out of wherever it is, ready to be linked elsewhere.
    void detach(xmlNodePtr n)
    {
        if (n->parent || n->prev || n->next)
            xmlUnlinkNode(n);
        // From here on the caller must link the node: it is in neither the tree nor the orphan
        // set, and nothing would free it.
        orphans.erase(n);
    }
    // Removes a node without freeing it, because handles may still point at it or below it. It
    // stays alive with the tree and can be inserted again.
    void unlinkToOrphans(xmlNodePtr n)
    {
        xmlUnlinkNode(n);
        orphans.insert(n);
        namespacesDirty = true;
    }

    // Collects the prefixes declared in the document for XPath, in document order. If a prefix is
    // declared twice with different addresses, the outermost or earliest one counts. The result is
    // cached until an edit marks it dirty.
    const QList<QPair<QByteArray, QByteArray>> &namespaces()
    {
        if (!namespacesDirty)
            return documentNamespaces;
        documentNamespaces.clear();
        QSet<QByteArray> seen;
        xmlNodePtr root = reinterpret_cast<xmlNodePtr>(doc);
        for (xmlNodePtr n = doc->children; n;) {
            if (n->type == XML_ELEMENT_NODE) {
                for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next) {
                    // Default declarations have no prefix and are skipped: XPath 1.0 gives an
                    // unprefixed name no namespace, so there would be nothing to register.
                    if (!ns->prefix || !ns->href)
                        continue;
                    const QByteArray prefix(reinterpret_cast<const char *>(ns->prefix));
                    if (!seen.contains(prefix)) {
                        seen.insert(prefix);
                        documentNamespaces.append({prefix, QByteArray(reinterpret_cast<const char *>(ns->href))});
                    }
                }
                if (n->children) {
                    n = n->children;
                    continue;
                }
            }
            while (n && n != root && !n->next)
                n = n->parent;
            if (!n || n == root)
                break;
            n = n->next;
        }
        namespacesDirty = false;
        return documentNamespaces;
    }
};

// The part shared by copies of an XmlDocument. A load swaps the tree inside it, so all copies see
// the new document, while older node handles keep the previous tree.
struct XmlDocState {
    std::shared_ptr<XmlTree> tree;
    XmlParseError error;

    // Takes ownership of doc. The two settings are carried over from the old tree, so they survive
    // a load, while orphans and cached namespaces start afresh. self must be the shared pointer to
    // this very state.
    void install(xmlDocPtr doc, const std::shared_ptr<XmlDocState> &self)
    {
        auto fresh = std::make_shared<XmlTree>(doc);
        if (tree) {
            fresh->preserveWhiteSpace = tree->preserveWhiteSpace;
            fresh->selectionNamespaces = tree->selectionNamespaces;
        }
        fresh->owner = self;
        tree = std::move(fresh);
    }
};

} // namespace detail

using detail::XmlDocState;
using detail::XmlTree;

namespace {

// Used by calls that edit, select, clone or transform. Plain getters do not call it and return
// empty values for a null handle instead.
void requireNode(const void *node)
{
    if (!node)
        throw EXmlError(QStringLiteral("The node is empty"));
}

// Takes over the given document, or starts with an empty one, so that a state has a tree from the
// beginning and its users need no null test.
std::shared_ptr<XmlDocState> newState(xmlDocPtr doc)
{
    ensureInit();
    auto state = std::make_shared<XmlDocState>();
    state->install(doc ? doc : xmlNewDoc(BAD_CAST "1.0"), state);
    return state;
}

// A failed load leaves an empty document behind, with the reason in the parse error.
bool installParsed(const std::shared_ptr<XmlDocState> &state, const ParseResult &parsed)
{
    const bool ok = parsed.doc != nullptr;
    // The old tree is replaced on failure too, so content from an earlier load cannot be mistaken
    // for the new document.
    state->install(ok ? parsed.doc : xmlNewDoc(BAD_CAST "1.0"), state);
    state->error = ok ? XmlParseError() : parsed.error;
    // The error was reset on success; the address is put back so that callers can read it from
    // parseError() in both cases.
    state->error.url = parsed.error.url;
    return ok;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// XmlNode

XmlNodeType XmlNode::nodeType() const
{
    // A null handle is reported as Invalid, as is any node kind without a counterpart in
    // XmlNodeType.
    if (!m_node)
        return XmlNodeType::Invalid;
    switch (N(m_node)->type) {
    case XML_ELEMENT_NODE:
        return XmlNodeType::Element;
    case XML_ATTRIBUTE_NODE:
        return XmlNodeType::Attribute;
    case XML_TEXT_NODE:
        return XmlNodeType::Text;
    case XML_CDATA_SECTION_NODE:
        return XmlNodeType::CDataSection;
    case XML_ENTITY_REF_NODE:
        return XmlNodeType::EntityReference;
    case XML_ENTITY_NODE:
    case XML_ENTITY_DECL:
        return XmlNodeType::Entity;
    case XML_PI_NODE:
        return XmlNodeType::ProcessingInstruction;
    case XML_COMMENT_NODE:
        return XmlNodeType::Comment;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return XmlNodeType::Document;
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DTD_NODE:
        return XmlNodeType::DocumentType;
    case XML_DOCUMENT_FRAG_NODE:
        return XmlNodeType::DocumentFragment;
    case XML_NOTATION_NODE:
        return XmlNodeType::Notation;
    default:
        return XmlNodeType::Invalid;
    }
}

QString XmlNode::nodeName() const
{
    if (!m_node)
        return QString();
    xmlNodePtr n = N(m_node);
    // Kinds with a fixed DOM name are listed. The default covers those that carry a name of their
    // own, such as the target of a processing instruction or the name of an entity reference.
    switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
        return qualifiedName(n);
    case XML_TEXT_NODE:
        return QStringLiteral("#text");
    case XML_CDATA_SECTION_NODE:
        return QStringLiteral("#cdata-section");
    case XML_COMMENT_NODE:
        return QStringLiteral("#comment");
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return QStringLiteral("#document");
    case XML_DOCUMENT_FRAG_NODE:
        return QStringLiteral("#document-fragment");
    default:
        return qs(n->name);
    }
}

QString XmlNode::baseName() const
{
    // For elements and attributes libxml2 holds the local part once the name is bound. Cutting at
    // the colon handles names still unbound, so "marlo:id" gives "id" in both states.
    const QString name = m_node && N(m_node)->type != XML_ELEMENT_NODE && N(m_node)->type != XML_ATTRIBUTE_NODE
        ? nodeName()
        : (m_node ? qs(N(m_node)->name) : QString());
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

QString XmlNode::prefix() const
{
    if (!m_node)
        return QString();
    xmlNodePtr n = N(m_node);
    if (n->type != XML_ELEMENT_NODE && n->type != XML_ATTRIBUTE_NODE)
        return QString();
    // The bound namespace decides; otherwise the prefix is read from the written name. An unbound
    // name thus has a prefix but an empty namespaceURI().
    if (n->ns && n->ns->prefix)
        return qs(n->ns->prefix);
    const QString name = qs(n->name);
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : name.left(colon);
}

QString XmlNode::namespaceURI() const
{
    if (!m_node)
        return QString();
    xmlNodePtr n = N(m_node);
    if ((n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) && n->ns)
        return qs(n->ns->href);
    return QString();
}

// Elements and documents have no value of their own and give a null string; their content is read
// with text().
QString XmlNode::nodeValue() const
{
    if (!m_node)
        return QString();
    xmlNodePtr n = N(m_node);
    switch (n->type) {
    case XML_ATTRIBUTE_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: {
        return contentOf(n);
    }
    default:
        return QString();
    }
}

void XmlNode::setNodeValue(const QString &value)
{
    requireNode(m_node);
    xmlNodePtr n = N(m_node);
    switch (n->type) {
    case XML_ATTRIBUTE_NODE:
        setText(value);
        return;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        // For these kinds the library copies the string as it is. For elements it would read
        // entity references in it, which is why setText() builds a text node there.
        xmlNodeSetContent(n, xc(xmlText(value)));
        return;
    default:
        throw EXmlError(QStringLiteral("This node has no value to set"));
    }
}

QString XmlNode::text() const
{
    if (!m_node)
        return QString();
    xmlNodePtr n = N(m_node);
    QString value = contentOf(n);
    // Trimming applies to elements and documents only; text nodes and attributes are returned
    // untouched. It is skipped when the document preserves white space or xml:space="preserve" is
    // in force, for a document judged by its root element.
    if ((n->type == XML_ELEMENT_NODE || isDocument(n)) && !m_tree->preserveWhiteSpace) {
        xmlNodePtr scope = isDocument(n) ? xmlDocGetRootElement(m_tree->doc) : n;
        if (!scope || xmlNodeGetSpacePreserve(scope) != 1)
            value = trimXmlBlanks(value);
    }
    return value;
}

void XmlNode::setText(const QString &text)
{
    requireNode(m_node);
    xmlNodePtr n = N(m_node);
    switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE: {
        // Old children become orphans, since handles to them may exist. Each pass removes the
        // first child, so the loop ends when none is left.
        while (n->children)
            m_tree->unlinkToOrphans(n->children);
        const QByteArray value = xmlText(text);
        // Empty text leaves an element without children but gives an attribute an empty text node.
        // The new node is linked directly and so does not pass through the orphan set.
        if (!value.isEmpty() || n->type == XML_ATTRIBUTE_NODE)
            linkLast(n, xmlNewDocText(m_tree->doc, xc(value)));
        return;
    }
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        xmlNodeSetContent(n, xc(xmlText(text)));
        return;
    default:
        throw EXmlError(QStringLiteral("The text of this node cannot be set"));
    }
}

QString XmlNode::xml() const
{
    if (!m_node)
        return QString();
    xmlNodePtr n = N(m_node);
    // Documents and declaration nodes take separate paths because their declaration must name
    // UTF-8; serializeNode would write the node's stored text.
    if (isDocument(n))
        return QString::fromUtf8(serializeDocument(m_tree->doc));
    if (isDeclarationPI(n))
        return QString::fromUtf8(declarationText(n));
    return QString::fromUtf8(serializeNode(n));
}

// In the DOM an attribute has no parent, though libxml2 stores its element there; the pointer is
// hidden from callers.
XmlNode XmlNode::parentNode() const
{
    if (!m_node || N(m_node)->type == XML_ATTRIBUTE_NODE || !N(m_node)->parent)
        return XmlNode();
    return XmlNode(m_tree, N(m_node)->parent);
}

XmlNode XmlNode::firstChild() const
{
    if (!m_node || !N(m_node)->children)
        return XmlNode();
    return XmlNode(m_tree, N(m_node)->children);
}

XmlNode XmlNode::lastChild() const
{
    if (!m_node || !N(m_node)->last)
        return XmlNode();
    return XmlNode(m_tree, N(m_node)->last);
}

// Attributes are chained through the same prev and next fields. The type test here and in
// nextSibling() keeps that chain from showing up as siblings.
XmlNode XmlNode::previousSibling() const
{
    if (!m_node || N(m_node)->type == XML_ATTRIBUTE_NODE || !N(m_node)->prev)
        return XmlNode();
    return XmlNode(m_tree, N(m_node)->prev);
}

XmlNode XmlNode::nextSibling() const
{
    if (!m_node || N(m_node)->type == XML_ATTRIBUTE_NODE || !N(m_node)->next)
        return XmlNode();
    return XmlNode(m_tree, N(m_node)->next);
}

// A snapshot: later edits do not change the returned list, which makes it possible to remove
// children while going through it.
XmlNodeList XmlNode::childNodes() const
{
    std::vector<void *> nodes;
    if (m_node)
        for (xmlNodePtr c = N(m_node)->children; c; c = c->next)
            nodes.push_back(c);
    return XmlNodeList(m_tree, std::move(nodes));
}

bool XmlNode::hasChildNodes() const
{
    return m_node && N(m_node)->children;
}

XmlDocument XmlNode::ownerDocument() const
{
    if (!m_tree)
        return XmlDocument();
    auto state = m_tree->owner.lock();
    // The recorded state is used only while it still holds this tree. After another load, or once
    // the last XmlDocument is gone, a new state is wrapped around the old tree and remembered, so
    // that later calls share it.
    if (state && state->tree == m_tree)
        return XmlDocument(state);
    state = std::make_shared<XmlDocState>();
    state->tree = m_tree;
    m_tree->owner = state;
    return XmlDocument(state);
}

namespace {

// The node to link into `tree`: the node itself, or a copy when it belongs to another document.
xmlNodePtr nodeForTree(XmlTree &tree, const std::shared_ptr<XmlTree> &from, void *node)
{
    requireNode(node);
    xmlNodePtr n = N(node);
    if (isDocument(n))
        throw EXmlError(QStringLiteral("A document cannot be inserted into a document"));
    if (n->type == XML_ATTRIBUTE_NODE)
        throw EXmlError(QStringLiteral("An attribute cannot be inserted as a child"));
    if (from.get() == &tree)
        return n;
    // The copy is deep, and the node in the other document stays where it is. Callers get a handle
    // to the copy, not to the node they passed.
    xmlNodePtr copy = xmlDocCopyNode(n, tree.doc, 1);
    if (!copy)
        throw EXmlError(QStringLiteral("The node could not be copied"));
    // Made an orphan at once, so the copy is freed with the tree even if checkInsert() throws
    // afterwards.
    tree.adoptOrphan(copy);
    return copy;
}

// Tests an insertion before anything is moved, so a refused one leaves the positions in the tree
// as they were. replaced is the child about to leave, or null; without it, the root element could
// not be exchanged for another.
void checkInsert(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr replaced)
{
    if (parent->type != XML_ELEMENT_NODE && !isDocument(parent) && parent->type != XML_DOCUMENT_FRAG_NODE)
        throw EXmlError(QStringLiteral("This node cannot have children"));
    // Starts at the parent itself, so inserting a node into itself is caught as well as inserting
    // it into a descendant. Linking it would close a loop.
    for (xmlNodePtr p = parent; p; p = p->parent)
        if (p == child)
            throw EXmlError(QStringLiteral("A node cannot be inserted below itself"));
    if (isDocument(parent)) {
        if (child->type == XML_ELEMENT_NODE) {
            xmlNodePtr root = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(parent));
            // Moving the existing root within its own document is allowed, hence the comparison
            // with child.
            if (root && root != child && root != replaced)
                throw EXmlError(QStringLiteral("Only one top level element is allowed in an XML document"));
        } else if (child->type != XML_PI_NODE && child->type != XML_COMMENT_NODE && child->type != XML_DTD_NODE) {
            throw EXmlError(QStringLiteral("This node cannot be placed at the top level of a document"));
        }
    }
}

} // namespace

XmlNode XmlNode::appendChild(const XmlNode &newChild)
{
    requireNode(m_node);
    xmlNodePtr parent = N(m_node);
    xmlNodePtr child = nodeForTree(*m_tree, newChild.m_tree, newChild.m_node);
    checkInsert(parent, child, nullptr);
    // The child may still be elsewhere in this tree, even under the same parent; it is taken out
    // first, so appending an existing child moves it to the end.
    m_tree->detach(child);
    linkLast(parent, child);
    m_tree->namespacesDirty = true;
    // Runs after linking, because only then are the declarations of the new ancestors in scope.
    bindPrefixedNames(m_tree->doc, child);
    return XmlNode(m_tree, child);
}

XmlNode XmlNode::insertBefore(const XmlNode &newChild, const XmlNode &refChild)
{
    if (refChild.isNull())
        return appendChild(newChild);
    requireNode(m_node);
    xmlNodePtr parent = N(m_node);
    xmlNodePtr ref = N(refChild.m_node);
    // An attribute's parent pointer also names its element, so the type has to be tested as well.
    if (ref->parent != parent || ref->type == XML_ATTRIBUTE_NODE)
        throw EXmlError(QStringLiteral("The reference node is not a child of this node"));
    xmlNodePtr child = nodeForTree(*m_tree, newChild.m_tree, newChild.m_node);
    // Inserting a node before itself changes nothing. Going on would detach ref and then link it
    // to itself.
    if (child == ref)
        return newChild;
    checkInsert(parent, child, nullptr);
    m_tree->detach(child);
    linkBefore(ref, child);
    m_tree->namespacesDirty = true;
    bindPrefixedNames(m_tree->doc, child);
    return XmlNode(m_tree, child);
}

XmlNode XmlNode::removeChild(const XmlNode &child)
{
    requireNode(m_node);
    requireNode(child.m_node);
    xmlNodePtr c = N(child.m_node);
    // The tree is compared too, and attributes are turned away because they have their own removal
    // calls. The removed node remains usable through the returned handle.
    if (child.m_tree != m_tree || c->parent != N(m_node) || c->type == XML_ATTRIBUTE_NODE)
        throw EXmlError(QStringLiteral("The node to remove is not a child of this node"));
    m_tree->unlinkToOrphans(c);
    return child;
}

XmlNode XmlNode::replaceChild(const XmlNode &newChild, const XmlNode &oldChild)
{
    requireNode(m_node);
    requireNode(oldChild.m_node);
    xmlNodePtr parent = N(m_node);
    xmlNodePtr old = N(oldChild.m_node);
    if (oldChild.m_tree != m_tree || old->parent != parent || old->type == XML_ATTRIBUTE_NODE)
        throw EXmlError(QStringLiteral("The node to replace is not a child of this node"));
    xmlNodePtr child = nodeForTree(*m_tree, newChild.m_tree, newChild.m_node);
    // Replacing a node by itself must stop here, or it would be linked before itself and then
    // removed.
    if (child == old)
        return oldChild;
    checkInsert(parent, child, old);
    m_tree->detach(child);
    // The new node goes in just before the old one, which then leaves; this keeps the position
    // without remembering a sibling. unlinkToOrphans() also marks the namespace list as dirty.
    linkBefore(old, child);
    m_tree->unlinkToOrphans(old);
    bindPrefixedNames(m_tree->doc, child);
    return oldChild;
}

XmlNode XmlNode::cloneNode(bool deep) const
{
    requireNode(m_node);
    xmlNodePtr n = N(m_node);
    if (isDocument(n)) {
        // A cloned document gets a tree of its own with the same two settings. The state made here
        // ends with this call, but the returned handle keeps the tree alive.
        auto state = newState(xmlCopyDoc(m_tree->doc, deep ? 1 : 0));
        state->tree->preserveWhiteSpace = m_tree->preserveWhiteSpace;
        state->tree->selectionNamespaces = m_tree->selectionNamespaces;
        return XmlNode(state->tree, state->tree->doc);
    }
    xmlNodePtr copy;
    // An attribute is rebuilt from its written name and value. The copy has no namespace yet; its
    // prefix is bound once setAttributeNode() places it on an element.
    if (n->type == XML_ATTRIBUTE_NODE) {
        xmlChar *value = xmlNodeGetContent(n);
        copy = reinterpret_cast<xmlNodePtr>(
            newAttribute(m_tree->doc, qualifiedName(n).toUtf8(), QByteArray(reinterpret_cast<const char *>(value))));
        xmlFree(value);
    } else {
        // In xmlDocCopyNode, 1 copies everything below the node, while 2 copies an element's
        // attributes and namespaces but not its children.
        copy = xmlDocCopyNode(n, m_tree->doc, deep ? 1 : 2);
    }
    if (!copy)
        throw EXmlError(QStringLiteral("The node could not be copied"));
    m_tree->adoptOrphan(copy);
    return XmlNode(m_tree, copy);
}

// A snapshot in document order. Namespace declarations are not in it, since libxml2 does not store
// them as attributes.
XmlNodeList XmlNode::attributes() const
{
    std::vector<void *> nodes;
    if (m_node && N(m_node)->type == XML_ELEMENT_NODE)
        for (xmlAttrPtr a = N(m_node)->properties; a; a = a->next)
            nodes.push_back(a);
    return XmlNodeList(m_tree, std::move(nodes));
}

// Declarations can be read like attributes: "xmlns:p" gives the address declared on this very
// element. A missing attribute and an empty one both read as an empty string; hasAttribute() tells
// them apart.
QString XmlNode::getAttribute(const QString &name) const
{
    if (!m_node)
        return QString();
    QString prefix;
    if (namespaceDeclarationPrefix(name, prefix)) {
        xmlNsPtr ns = findNamespaceDeclaration(N(m_node), prefix);
        return ns ? qs(ns->href) : QString();
    }
    xmlAttrPtr a = findAttribute(N(m_node), name);
    if (!a)
        return QString();
    return contentOf(reinterpret_cast<xmlNodePtr>(a));
}

bool XmlNode::hasAttribute(const QString &name) const
{
    if (!m_node)
        return false;
    QString prefix;
    if (namespaceDeclarationPrefix(name, prefix))
        return findNamespaceDeclaration(N(m_node), prefix) != nullptr;
    return findAttribute(N(m_node), name) != nullptr;
}

void XmlNode::setAttribute(const QString &name, const QString &value)
{
    requireNode(m_node);
    xmlNodePtr n = N(m_node);
    if (n->type != XML_ELEMENT_NODE)
        throw EXmlError(QStringLiteral("Only elements have attributes"));
    const QByteArray nameBytes = name.toUtf8();
    // Validation comes before any change, so an invalid name throws with the element untouched.
    if (xmlValidateQName(xc(nameBytes), 0) != 0)
        throw EXmlError(QStringLiteral("Invalid attribute name: ") + name);
    const QByteArray valueBytes = xmlText(value);
    QString prefix;
    if (namespaceDeclarationPrefix(name, prefix)) {
        if (xmlNsPtr ns = findNamespaceDeclaration(n, prefix)) {
            // The declaration is changed in place. Elements and attributes bound to it point at
            // this same record, so they move to the new address along with it.
            xmlFree(const_cast<xmlChar *>(ns->href));
            ns->href = xmlStrdup(xc(valueBytes));
        } else {
            const QByteArray prefixBytes = prefix.toUtf8();
            xmlNewNs(n, xc(valueBytes), prefix.isEmpty() ? nullptr : xc(prefixBytes));
        }
        m_tree->namespacesDirty = true;
        // The new declaration may be the one that names further down were waiting for, so the
        // subtree is searched again.
        bindPrefixedNames(m_tree->doc, n);
        return;
    }
    if (xmlAttrPtr existing = findAttribute(n, name)) {
        // Changes the existing node and keeps its place in the order; handles to the attribute see
        // the new value.
        XmlNode(m_tree, existing).setText(value);
        return;
    }
    xmlAttrPtr attr = newAttribute(m_tree->doc, nameBytes, valueBytes);
    linkAttribute(n, attr);
    bindPrefixedNames(m_tree->doc, n);
}

void XmlNode::removeAttribute(const QString &name)
{
    requireNode(m_node);
    if (xmlAttrPtr a = findAttribute(N(m_node), name))
        m_tree->unlinkToOrphans(reinterpret_cast<xmlNodePtr>(a));
}

// Finds real attributes only and gives a null handle for a missing one. The handle refers to the
// attribute itself, so setting its text changes the element.
XmlNode XmlNode::getAttributeNode(const QString &name) const
{
    if (!m_node)
        return XmlNode();
    xmlAttrPtr a = findAttribute(N(m_node), name);
    return a ? XmlNode(m_tree, a) : XmlNode();
}

XmlNode XmlNode::setAttributeNode(const XmlNode &attribute)
{
    requireNode(m_node);
    requireNode(attribute.m_node);
    xmlNodePtr element = N(m_node);
    xmlNodePtr attr = N(attribute.m_node);
    if (element->type != XML_ELEMENT_NODE || attr->type != XML_ATTRIBUTE_NODE)
        throw EXmlError(QStringLiteral("setAttributeNode needs an element and an attribute"));
    const QString name = qualifiedName(attr);
    if (attribute.m_tree != m_tree) { // another document's attribute: take its name and value
        XmlNode old = getAttributeNode(name);
        // A copy is returned because setAttribute() overwrites the old attribute in place; a
        // handle to it would show the new value.
        XmlNode replaced = old.isNull() ? XmlNode() : old.cloneNode(true);
        setAttribute(name, attribute.nodeValue());
        return replaced;
    }
    // Already on this element, so nothing is replaced. An attribute on another element must be
    // removed there first, or two elements would share it.
    if (attr->parent == element)
        return XmlNode();
    if (attr->parent)
        throw EXmlError(QStringLiteral("The attribute belongs to another element"));
    XmlNode replaced;
    if (xmlAttrPtr old = findAttribute(element, name)) {
        m_tree->unlinkToOrphans(reinterpret_cast<xmlNodePtr>(old));
        replaced = XmlNode(m_tree, old);
    }
    // Taken off the orphan list before it is linked, as the element owns it from here on.
    m_tree->release(attr);
    linkAttribute(element, reinterpret_cast<xmlAttrPtr>(attr));
    bindPrefixedNames(m_tree->doc, element);
    return replaced;
}

// Evaluates the expression with this node as context. Prefixes can come from the document or from
// setSelectionNamespaces(); invalid expressions throw, and an expression without a match gives an
// empty list.
XmlNodeList XmlNode::selectNodes(const QString &xpath) const
{
    requireNode(m_node);
    ensureInit();
    xmlXPathContextPtr ctx = xmlXPathNewContext(m_tree->doc);
    if (!ctx)
        throw EXmlError(QStringLiteral("Out of memory"));
    ctx->node = N(m_node);
    for (const auto &ns : m_tree->namespaces())
        xmlXPathRegisterNs(ctx, xc(ns.first), xc(ns.second));
    // Registered second on purpose: for a prefix known to both, the caller's address replaces the
    // document's.
    for (const auto &ns : m_tree->selectionNamespaces)
        xmlXPathRegisterNs(ctx, xc(ns.first), xc(ns.second));
    QString errors; // reported through the thread's structured handler
    ScopedSink sink(&errors);
    const QByteArray expression = xpath.toUtf8();
    xmlXPathObjectPtr result = xmlXPathEval(xc(expression), ctx);
    // The context can go before the result is read, because the node set points into the document
    // and not into the context.
    xmlXPathFreeContext(ctx);
    if (!result)
        throw EXmlError(QStringLiteral("Invalid selection \"%1\": %2").arg(xpath, errors.trimmed()));
    // An expression such as count(//a) is valid but gives a number.
    if (result->type != XPATH_NODESET) {
        xmlXPathFreeObject(result);
        throw EXmlError(QStringLiteral("The selection \"%1\" does not give nodes").arg(xpath));
    }
    std::vector<void *> nodes;
    if (xmlNodeSetPtr set = result->nodesetval) {
        nodes.reserve(size_t(set->nodeNr));
        for (int i = 0; i < set->nodeNr; ++i)
            if (set->nodeTab[i]->type != XML_NAMESPACE_DECL) // namespace nodes are copies owned by the result
                nodes.push_back(set->nodeTab[i]);
    }
    xmlXPathFreeObject(result);
    return XmlNodeList(m_tree, std::move(nodes));
}

// Runs the full selection and takes its first node; item() gives a null handle when there is none.
XmlNode XmlNode::selectSingleNode(const QString &xpath) const
{
    return selectNodes(xpath).item(0);
}

// Lists descendants in document order, without the starting node. Names are compared as written,
// prefix included, so "p:a" and "a" differ even in the same namespace; "*" takes every element.
XmlNodeList XmlNode::getElementsByTagName(const QString &name) const
{
    std::vector<void *> nodes;
    if (!m_node)
        return XmlNodeList(m_tree, std::move(nodes));
    const bool all = name == QLatin1String("*");
    xmlNodePtr top = N(m_node);
    xmlNodePtr n = top->type == XML_ATTRIBUTE_NODE ? nullptr : top->children;
    while (n) {
        if (n->type == XML_ELEMENT_NODE) {
            if (all || qualifiedName(n) == name)
                nodes.push_back(n);
            if (n->children) {
                n = n->children;
                continue;
            }
        }
        while (n && n != top && !n->next)
            n = n->parent;
        if (!n || n == top)
            break;
        n = n->next;
    }
    return XmlNodeList(m_tree, std::move(nodes));
}

namespace {

// Frees the compiled sheet on every way out, including the exceptions thrown while it is applied.
struct StylesheetHolder {
    xsltStylesheetPtr style = nullptr;
    ~StylesheetHolder() { xsltFreeStylesheet(style); }
};

// Works on a copy because the library takes over the document it compiles and changes it, while
// the caller's tree has to stay as it is.
xsltStylesheetPtr compileStylesheet(xmlNodePtr n)
{
    xmlDocPtr copy;
    if (isDocument(n)) {
        copy = xmlCopyDoc(reinterpret_cast<xmlDocPtr>(n), 1);
    } else if (n->type == XML_ELEMENT_NODE) {
        copy = xmlNewDoc(BAD_CAST "1.0");
        xmlDocSetRootElement(copy, xmlDocCopyNode(n, copy, 1));
    } else {
        throw EXmlError(QStringLiteral("The style sheet must be a document or an element"));
    }
    for (xmlNodePtr c = copy->children; c;) {
        // Read before the node may be freed. The declaration node is removed from the copy since
        // it is not style sheet content.
        xmlNodePtr next = c->next;
        if (isDeclarationPI(c)) {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        }
        c = next;
    }
    QString errors;
    ScopedSink sink(&errors);
    xsltStylesheetPtr style = xsltParseStylesheetDoc(copy);
    // Without a compiled sheet the copy is still owned here. In the next case the sheet owns it,
    // and freeing the sheet frees both.
    if (!style) {
        xmlFreeDoc(copy);
        throw EXmlError(QStringLiteral("The style sheet does not compile: ") + errors.trimmed());
    }
    // The compiler can return a sheet although it counted errors; such a sheet is not used.
    if (style->errors > 0) {
        xsltFreeStylesheet(style);
        throw EXmlError(QStringLiteral("The style sheet does not compile: ") + errors.trimmed());
    }
    // Results are handed out as Unicode text: produce UTF-8, whatever the sheet asks for.
    xmlFree(style->encoding);
    style->encoding = xmlStrdup(BAD_CAST "UTF-8");
    return style;
}

// Runs the style sheet over the node; the caller frees the result document.
xmlDocPtr applyStylesheet(xsltStylesheetPtr style, XmlTree &tree, xmlNodePtr n)
{
    xmlDocPtr source = nullptr;
    xmlDocPtr ownSource = nullptr;
    // A document is transformed in place, without copying it, so its declaration nodes are taken
    // out for the duration and put back afterwards. Any other node is copied into a document of
    // its own, and the sheet sees just that subtree.
    std::vector<std::pair<xmlNodePtr, xmlNodePtr>> hidden; // declaration nodes and their next sibling
    if (isDocument(n)) {
        source = tree.doc;
        // the "xml" declaration node is not part of the data a style sheet sees
        for (xmlNodePtr c = source->children; c;) {
            xmlNodePtr next = c->next;
            if (isDeclarationPI(c)) {
                hidden.emplace_back(c, next);
                xmlUnlinkNode(c);
            }
            c = next;
        }
    } else {
        ownSource = source = xmlNewDoc(BAD_CAST "1.0");
        xmlNodePtr copy = xmlDocCopyNode(n, source, 1);
        if (copy && copy->type == XML_ELEMENT_NODE)
            xmlDocSetRootElement(source, copy);
        else if (copy)
            linkLast(reinterpret_cast<xmlNodePtr>(source), copy);
    }

    QString errors;
    ScopedSink sink(&errors);
    xsltTransformContextPtr ctxt = xsltNewTransformContext(style, source);
    xmlDocPtr result = nullptr;
    bool failed = true;
    if (ctxt) {
        xsltSetCtxtSecurityPrefs(g_xsltPrefs, ctxt);
        xsltSetTransformErrorFunc(ctxt, &errors, collectTransformError);
        result = xsltApplyStylesheetUser(style, source, nullptr, nullptr, nullptr, ctxt);
        // A result can exist even though the run was stopped or failed, so the context's state
        // decides. It has to be read before the context is freed.
        failed = !result || ctxt->state != XSLT_STATE_OK;
        xsltFreeTransformContext(ctxt);
    }

    // Put back in reverse, because the sibling noted for one hidden node may be another hidden
    // node that has to be in place first. This happens before the failure is thrown, so the source
    // is restored either way.
    for (auto it = hidden.rbegin(); it != hidden.rend(); ++it) {
        if (it->second)
            linkBefore(it->second, it->first);
        else
            linkLast(reinterpret_cast<xmlNodePtr>(source), it->first);
    }
    if (ownSource)
        xmlFreeDoc(ownSource);
    if (failed) {
        if (result)
            xmlFreeDoc(result);
        throw EXmlError(QStringLiteral("The transformation failed: ") + errors.trimmed());
    }
    return result;
}

} // namespace

QString XmlNode::transformNode(const XmlNode &stylesheet) const
{
    requireNode(m_node);
    requireNode(stylesheet.m_node);
    ensureInit();
    StylesheetHolder holder;
    holder.style = compileStylesheet(N(stylesheet.m_node));
    xmlDocPtr result = applyStylesheet(holder.style, *m_tree, N(m_node));
    xmlChar *text = nullptr;
    int length = 0;
    // Takes the sheet as well, because its output settings (method, indentation, declaration)
    // decide how the result is written. No text at all becomes an empty string.
    xsltSaveResultToString(&text, &length, result, holder.style);
    const QString output = text ? QString::fromUtf8(reinterpret_cast<const char *>(text), length) : QString();
    xmlFree(text);
    xmlFreeDoc(result);
    return output;
}

void XmlNode::transformNodeToObject(const XmlNode &stylesheet, XmlDocument &output) const
{
    requireNode(m_node);
    requireNode(stylesheet.m_node);
    ensureInit();
    StylesheetHolder holder;
    holder.style = compileStylesheet(N(stylesheet.m_node));
    xmlDocPtr result = applyStylesheet(holder.style, *m_tree, N(m_node));
    // An XML result with a root element is taken over as it is, without writing and parsing it
    // again; output then owns it. The result is complete before the swap, so output may even be
    // the document that was transformed.
    if (result->type == XML_DOCUMENT_NODE && xmlDocGetRootElement(result)) {
        output.d->install(result, output.d);
        output.d->error = XmlParseError();
        return;
    }
    // HTML or text output becomes a document only when it is XML.
    xmlChar *text = nullptr;
    int length = 0;
    xsltSaveResultToString(&text, &length, result, holder.style);
    const QString outputText = text ? QString::fromUtf8(reinterpret_cast<const char *>(text), length) : QString();
    xmlFree(text);
    xmlFreeDoc(result);
    // A failed load has already emptied output and recorded the reason, which the exception
    // repeats.
    if (!output.loadXML(outputText))
        throw EXmlError(QStringLiteral("The result of the transformation is not XML: ") + output.parseError().reason);
}

// ---------------------------------------------------------------------------------------------
// XmlNodeList

XmlNode XmlNodeList::item(int index) const
{
    // An index out of range gives a null handle and not an error, so a caller can go on until it
    // meets one.
    if (index < 0 || index >= length())
        return XmlNode();
    return XmlNode(m_tree, m_nodes[size_t(index)]);
}

// ---------------------------------------------------------------------------------------------
// XmlDocument

XmlDocument::XmlDocument() : d(newState(nullptr)) {}

bool XmlDocument::load(const QString &fileOrAddress, HttpClient *http)
{
    const QString source = fileOrAddress.trimmed();
    // The lower-case copy serves only to recognise the scheme; the original spelling is used for
    // fetching and opening.
    const QString lower = source.toLower();
    // Failures before parsing go through installParsed() like parse errors, so the caller finds
    // the same thing in both cases: false, an empty document and a filled parse error.
    auto fail = [this, &source](int code, const QString &reason) {
        ParseResult failed;
        failed.error.errorCode = code;
        failed.error.reason = reason;
        failed.error.url = source;
        return installParsed(d, failed);
    };
    if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))) {
        QByteArray body;
        try {
            // A client passed in keeps its own settings; the temporary one gets the default
            // timeouts.
            if (http) {
                body = http->Get(source);
            } else {
                HttpClient client;
                client.setConnectTimeout(DefaultConnectTimeoutMs);
                client.setReadTimeout(DefaultReadTimeoutMs);
                body = client.Get(source);
            }
        } catch (const EHttpError &e) {
            return fail(XmlParseError::ResourceError, e.Message);
        }
        return loadBytes(body, source);
    }
    QString path = source;
    if (lower.startsWith(QLatin1String("file:"))) {
        path = QUrl(source).toLocalFile();
        if (path.isEmpty())
            return fail(XmlParseError::ResourceError, QStringLiteral("Invalid file address"));
    } else if (source.contains(QLatin1String("://"))) {
        return fail(XmlParseError::ResourceError, QStringLiteral("Unsupported address"));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(XmlParseError::ResourceError, QStringLiteral("The file cannot be read: ") + file.errorString());
    // Tested before reading, so an oversized file is not brought into memory just for
    // parseMemory() to turn it down.
    if (file.size() > MaxInputSize)
        return fail(XmlParseError::InputTooLarge,
                    QStringLiteral("The document is larger than %1 bytes").arg(MaxInputSize));
    return loadBytes(file.readAll(), path);
}

bool XmlDocument::loadXML(const QString &text)
{
    // text in memory is UTF-8 whatever its declaration says
    return installParsed(d, parseMemory(text.toUtf8(), QString(), "UTF-8", d->tree->preserveWhiteSpace));
}

// Leaves the encoding to the parser, which takes it from the first bytes or from the document's
// declaration.
bool XmlDocument::loadBytes(const QByteArray &data, const QString &url)
{
    return installParsed(d, parseMemory(data, url, nullptr, d->tree->preserveWhiteSpace));
}

bool XmlDocument::loadBytes(const QByteArray &data, const QString &url, const QByteArray &encoding)
{
    if (encoding.isEmpty())
        return loadBytes(data, url);
    // Checked in advance, so an unknown name is reported as an unsupported encoding. An empty name
    // means "not known" and falls back to detection.
    if (!knownEncoding(encoding)) {
        ParseResult failed;
        failed.error.errorCode = XML_ERR_UNSUPPORTED_ENCODING;
        failed.error.reason = QStringLiteral("Unsupported encoding %1").arg(QString::fromLatin1(encoding));
        failed.error.url = url;
        return installParsed(d, failed);
    }
    return installParsed(d, parseMemory(data, url, encoding.constData(), d->tree->preserveWhiteSpace));
}

bool XmlDocument::knownEncoding(const QByteArray &name)
{
    ensureInit();
    xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(name.constData());
    if (!handler)
        return false;
    // The lookup may have opened a converter; it is closed again, since only its existence was of
    // interest.
    xmlCharEncCloseFunc(handler);
    return true;
}

const XmlParseError &XmlDocument::parseError() const
{
    return d->error;
}

QByteArray XmlDocument::toUtf8() const
{
    return serializeDocument(d->tree->doc);
}

QString XmlDocument::xml() const
{
    return QString::fromUtf8(toUtf8());
}

void XmlDocument::save(const QString &path) const
{
    // A read-only file stays as it is (the replacing rename would not ask); a file without the
    // owner's write permission counts as read-only also for root.
    const QFileInfo target(path);
    if (target.exists() && (!target.isWritable() || !(target.permissions() & QFileDevice::WriteOwner)))
        throw EXmlError(QStringLiteral("Cannot write %1: the file is read-only").arg(path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EXmlError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = toUtf8();
    // QSaveFile writes to a temporary file, and commit() puts it in place of the target. After a
    // short write commit() is not reached, so the old file stays as it was.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw EXmlError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

bool XmlDocument::preserveWhiteSpace() const
{
    return d->tree->preserveWhiteSpace;
}

// text() follows the change at once, but blank text nodes are dropped during a load, so those
// already dropped do not come back. Set it before loading to keep them.
void XmlDocument::setPreserveWhiteSpace(bool on)
{
    d->tree->preserveWhiteSpace = on;
}

void XmlDocument::setSelectionNamespaces(const QString &declarations)
{
    // Reads 'xmlns:a="urn:x"' as prefix "a" with address "urn:x". A default declaration has no
    // prefix and does not match.
    static const QRegularExpression declaration(QStringLiteral("xmlns:([^\\s=]+)\\s*=\\s*([\"'])(.*?)\\2"));
    // A call replaces the earlier list; empty text therefore clears it.
    d->tree->selectionNamespaces.clear();
    auto it = declaration.globalMatch(declarations);
    while (it.hasNext()) {
        const auto m = it.next();
        d->tree->selectionNamespaces.append({m.captured(1).toUtf8(), m.captured(3).toUtf8()});
    }
}

XmlNode XmlDocument::node() const
{
    return XmlNode(d->tree, d->tree->doc);
}

// Gives a null handle while the document has no element, for example after a failed load.
XmlNode XmlDocument::documentElement() const
{
    xmlNodePtr root = xmlDocGetRootElement(d->tree->doc);
    return root ? XmlNode(d->tree, root) : XmlNode();
}

XmlNode XmlDocument::createElement(const QString &tagName) const
{
    const QByteArray name = tagName.toUtf8();
    if (xmlValidateQName(xc(name), 0) != 0)
        throw EXmlError(QStringLiteral("Invalid element name: ") + tagName);
    // The whole name, prefix included, is stored at first; "marlo:id" is split and bound when the
    // element is inserted where the prefix is declared.
    xmlNodePtr n = xmlNewDocNode(d->tree->doc, nullptr, xc(name), nullptr);
    // Until it is linked, the node belongs to the orphan set, so one that is never inserted is
    // freed with the tree. The other create methods do the same.
    d->tree->adoptOrphan(n);
    return XmlNode(d->tree, n);
}

XmlNode XmlDocument::createTextNode(const QString &data) const
{
    xmlNodePtr n = xmlNewDocText(d->tree->doc, xc(xmlText(data)));
    d->tree->adoptOrphan(n);
    return XmlNode(d->tree, n);
}

XmlNode XmlDocument::createCDATASection(const QString &data) const
{
    const QByteArray bytes = xmlText(data);
    // The block is created from an explicit length, so the filtered bytes have to stay in a named
    // variable for both arguments.
    xmlNodePtr n = xmlNewCDataBlock(d->tree->doc, xc(bytes), int(bytes.size()));
    d->tree->adoptOrphan(n);
    return XmlNode(d->tree, n);
}

XmlNode XmlDocument::createComment(const QString &data) const
{
    xmlNodePtr n = xmlNewDocComment(d->tree->doc, xc(xmlText(data)));
    d->tree->adoptOrphan(n);
    return XmlNode(d->tree, n);
}

XmlNode XmlDocument::createProcessingInstruction(const QString &target, const QString &data) const
{
    const QByteArray name = target.toUtf8();
    // A target of "xml" passes this check and yields the declaration node that serializeDocument()
    // writes as '<?xml ...?>'.
    if (xmlValidateName(xc(name), 0) != 0)
        throw EXmlError(QStringLiteral("Invalid processing instruction target: ") + target);
    xmlNodePtr n = xmlNewDocPI(d->tree->doc, xc(name), xc(xmlText(data)));
    d->tree->adoptOrphan(n);
    return XmlNode(d->tree, n);
}

XmlNode XmlDocument::createAttribute(const QString &name) const
{
    const QByteArray bytes = name.toUtf8();
    if (xmlValidateQName(xc(bytes), 0) != 0)
        throw EXmlError(QStringLiteral("Invalid attribute name: ") + name);
    // Starts without a value and without a namespace; setAttributeNode() links it and binds a
    // prefix that is in scope there.
    xmlNodePtr n = reinterpret_cast<xmlNodePtr>(newAttribute(d->tree->doc, bytes, QByteArray()));
    d->tree->adoptOrphan(n);
    return XmlNode(d->tree, n);
}

} // namespace plat
