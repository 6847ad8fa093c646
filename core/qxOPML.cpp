/*
 * Reads OPML documents into categories that own their feeds, and builds new documents from a
 * subscription tree. Open clears the old categories, loads the document and lets ReadHead and
 * ReadBody fill the list. ExportTree goes the other way and needs NewDocument, AddHead and AddBody
 * in that order, since the last two append to the root element and outlines without a written
 * parent go into bodyNode. Both directions share one Document, so an export replaces what was
 * loaded. Dates are kept as floating-point text, with 0 for no date.
 */
#include "core/qxOPML.h"

#include "core/CustomXML.h"
#include "platform/rtl/Format.h"

#include <QHash>
#include <cmath>
#include <utility>

namespace {

const QString kOutline = QStringLiteral("outline");
const QString kTitle = QStringLiteral("title");
const QString kText = QStringLiteral("text");
const QString kUrl = QStringLiteral("url");
const QString kXmlUrl = QStringLiteral("xmlUrl");

// Depth of the climb that looks for the next outline once a branch is done.
constexpr int kMaxClimb = 4;

// The fallback lets an outline that carries only "text" count as titled in ReadBody.
QString titleOf(const plat::XmlNode &node)
{
    const QString title = node.getAttribute(kTitle);
    return title.isEmpty() ? node.getAttribute(kText) : title;
}

bool isAddress(const QString &fileName)
{
    // Tests the start of the name only, so a path with "http:" further in still counts as local.
    return fileName.startsWith(QLatin1String("http:"), Qt::CaseInsensitive) ||
           fileName.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
}

} // namespace

TOPMLFeed *TOPMLCategory::AddFeed(std::unique_ptr<TOPMLFeed> feed)
{
    TOPMLFeed *raw = feed.get();
    m_owned.push_back(std::move(feed));
    // Inserting at 0 lists the newest feed first: A, B, C added in turn are listed as C, B, A. The
    // list holds plain pointers; m_owned holds the feeds.
    feeds.InsertObject(0, QString(), raw);
    return raw;
}

// Preorder walk: first child, else next sibling, else the next sibling of the nearest ancestor
// that has one. It is not bound to the starting node, so a walk begun inside a branch goes on into
// whatever follows that branch.
IqxSubscriptionTree::PNode IqxSubscriptionTree::GetNext(PNode node) const
{
    if (!node)
        return nullptr;
    if (PNode child = GetFirstChild(node))
        return child;
    for (PNode n = node; n; n = GetParent(n))
        if (PNode sibling = GetNextSibling(n))
            return sibling;
    return nullptr;
}

TqxOPML::TqxOPML()
{
    categories.SetDuplicates(TDuplicates::dupAccept);
}

TqxOPML::TqxOPML(const QString &fileName) : TqxOPML()
{
    FileName = fileName;
    // Only the document is loaded here; the categories stay empty until Open. A failed load shows
    // in ErrorCode.
    LoadDocument(fileName);
}

TqxOPML::~TqxOPML() = default;

bool TqxOPML::LoadDocument(const QString &fileName)
{
    // Cleared first, so a load that ends in an exception does not keep the line and reason of an
    // earlier failure.
    ErrorLine = 0;
    ErrorReason.clear();
    ErrorSourceText.clear();
    // An OPML document names addresses; it is never itself fetched from one.
    if (isAddress(fileName)) {
        // Emptied so that the readers run by Open find nothing left of an earlier document.
        Document = plat::XmlDocument();
        ErrorCode = plat::XmlParseError::ResourceError;
        ErrorReason = QStringLiteral("Only local files are read: ") + fileName;
        return false;
    }
    try {
        if (Document.load(fileName)) {
            ErrorCode = 0;
            return true;
        }
        const plat::XmlParseError &e = Document.parseError();
        // ErrorCode 0 means success, so a failure for which the parser gives no code becomes -1.
        ErrorCode = e.errorCode != 0 ? e.errorCode : -1;
        ErrorLine = e.line;
        ErrorReason = e.reason;
        ErrorSourceText = e.srcText;
    } catch (const std::exception &) {
        ErrorCode = -1;
    }
    return false;
}

void TqxOPML::ClearCategories()
{
    // Entries point into m_owned, so they go before the categories are freed.
    categories.Clear();
    m_owned.clear();
}

TOPMLCategory *TqxOPML::AddCategory(const QString &name, int32_t level)
{
    auto category = std::make_unique<TOPMLCategory>();
    category->name = name;
    category->level = level;
    TOPMLCategory *raw = category.get();
    // Growing the vector moves the unique_ptrs, not the categories, so the returned pointer holds
    // until ClearCategories.
    m_owned.push_back(std::move(category));
    categories.AddObject(name, raw);
    return raw;
}

TStringList &TqxOPML::Open(const QString &fileName)
{
    ClearCategories();
    LoadDocument(fileName.isEmpty() ? FileName : fileName);
    ReadHead();
    ReadBody();
    return categories;
}

void TqxOPML::ReadHead()
{
    plat::XmlNode title = Document.selectSingleNode(QStringLiteral("opml/head/title"));
    if (title.isNull())
        title = Document.selectSingleNode(QStringLiteral("opml/head/text"));
    // Comes before the body, so the head's title is the first category. An empty title element
    // still adds one, with an empty name.
    if (!title.isNull())
        AddCategory(title.text(), 0);
}

// Walks the body in document order without recursion. An outline with a title and no address
// becomes a category; one with a title and at least one address becomes a feed of its enclosing
// category. One without a title adds nothing itself, but its children are still visited.
void TqxOPML::ReadBody()
{
    // The body counts as 0, so an outline directly inside it gets level 1.
    depth = 0;
    const plat::XmlNode body = Document.selectSingleNode(QStringLiteral("opml/body"));
    if (body.isNull())
        return;

    // The category read from each category outline, so that a feed lands in the outline that
    // holds it even when another category carries the same name.
    std::vector<std::pair<plat::XmlNode, TOPMLCategory *>> outlineCategories;
    auto categoryOfOutline = [&](const plat::XmlNode &outline) -> TOPMLCategory * {
        for (auto it = outlineCategories.rbegin(); it != outlineCategories.rend(); ++it)
            if (it->first == outline)
                return it->second;
        return nullptr;
    };
    // Made at first need, so a file whose feeds all sit in titled folders gets no "\" category.
    TOPMLCategory *rootCategory = nullptr;

    plat::XmlNode node = body;
    try {
        for (;;) {
            const QString xmlUrl = node.getAttribute(kXmlUrl);
            const QString url = node.getAttribute(kUrl);
            const QString title = titleOf(node);
            if (!title.isEmpty() && xmlUrl.isEmpty() && url.isEmpty()) {
                outlineCategories.emplace_back(node, AddCategory(title, depth));
            } else if (!title.isEmpty()) {
                // The enclosing outline, passing over outlines that are themselves favorites
                // carrying both addresses.
                plat::XmlNode outline = node.parentNode();
                // An outline is passed over only when both addresses are filled; a parent with
                // just one remains the enclosing outline.
                while (!outline.isNull() && !outline.getAttribute(kXmlUrl).isEmpty() &&
                       !outline.getAttribute(kUrl).isEmpty())
                    outline = outline.parentNode();
                TOPMLCategory *category = nullptr;
                const QString categoryName = titleOf(outline);
                if (!categoryName.isEmpty()) {
                    category = categoryOfOutline(outline);
                    if (!category) {
                        // Reached, for instance, when the enclosing outline has one address and
                        // was therefore read as a feed. The feed then goes to a category of the
                        // same name, and is left out when there is none.
                        const int index = categories.IndexOf(categoryName);
                        if (index >= 0)
                            category = Category(index);
                    }
                } else {
                    if (!rootCategory)
                        rootCategory = AddCategory(QStringLiteral("\\"), 0);
                    category = rootCategory;
                }
                if (category) {
                    auto feed = std::make_unique<TOPMLFeed>();
                    feed->xmlUrl = xmlUrl;
                    feed->url = url;
                    feed->title = title;
                    feed->visited = TextToDate(node.getAttribute(QStringLiteral("visited")));
                    feed->added = TextToDate(node.getAttribute(QStringLiteral("added")));
                    feed->crawled = TextToDate(node.getAttribute(QStringLiteral("crawled")));
                    category->AddFeed(std::move(feed));
                }
            }

            // Next node: the first child, else the next sibling, else the next sibling of an
            // outline up to four levels above; never past the end of "body".
            if (node.hasChildNodes()) {
                node = node.firstChild();
                ++depth;
                continue;
            }
            // True only for a body without children; otherwise the climb below finds the end.
            if (node == body)
                return;
            plat::XmlNode next = node.nextSibling();
            plat::XmlNode up = node;
            // Each step up lowers depth to match. After the last outline at depth 3, one step
            // leads to its parent's next sibling at depth 2. The walk ends when four steps find no
            // sibling.
            for (int climbed = 0; next.isNull() && climbed < kMaxClimb; ++climbed) {
                up = up.parentNode();
                --depth;
                if (up.isNull() || up == body)
                    return;
                next = up.nextSibling();
            }
            if (next.isNull())
                return;
            node = next;
        }
    } catch (const std::exception &) {
        // What was read so far stays.
    }
}

plat::XmlNode TqxOPML::NewDocument()
{
    Document = plat::XmlDocument();
    // Reset together with the document, since it would otherwise still refer to a node of the
    // replaced one.
    bodyNode = plat::XmlNode();
    TCustomXML::AddXmlDeclaration(Document);
    plat::XmlNode root = Document.createElement(QStringLiteral("opml"));
    root.setAttribute(QStringLiteral("xmlns:xsd"), QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    root.setAttribute(QStringLiteral("xmlns:xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    return Document.appendChild(root);
}

void TqxOPML::AddHead(const QString &title)
{
    plat::XmlNode head = Document.documentElement().appendChild(Document.createElement(QStringLiteral("head")));
    plat::XmlNode titleNode = Document.createElement(kTitle);
    titleNode.setText(title);
    head.appendChild(titleNode);
}

plat::XmlNode TqxOPML::AddBody()
{
    bodyNode = Document.documentElement().appendChild(Document.createElement(QStringLiteral("body")));
    return bodyNode;
}

plat::XmlNode TqxOPML::AddCategoryOutline(const plat::XmlNode &parent, const QString &title)
{
    plat::XmlNode outline = Document.createElement(kOutline);
    outline.setAttribute(kTitle, title);
    // The parameter is const, so the child is appended through a copy that refers to the same
    // element.
    plat::XmlNode target = parent;
    return target.appendChild(outline);
}

plat::XmlNode TqxOPML::AddOutline(const QString &title, const QString &address, const QString &type,
                                  const plat::XmlNode &parent)
{
    plat::XmlNode outline = Document.createElement(kOutline);
    outline.setAttribute(kTitle, title);
    outline.setAttribute(QStringLiteral("type"), type);
    // The type decides the address attribute: "url" for favorites, "xmlUrl" for the rest. The
    // stamp of now suits a new favorite; TQuillboxFavorites::SaveFromTree overwrites it when an
    // earlier date is known.
    if (type.compare(QLatin1String("favorite"), Qt::CaseInsensitive) == 0) {
        outline.setAttribute(kUrl, address);
        outline.setAttribute(QStringLiteral("added"), DateToText(plat::Now()));
    } else {
        outline.setAttribute(kXmlUrl, address);
    }
    plat::XmlNode target = parent;
    return target.appendChild(outline);
}

void TqxOPML::ExportTree(const QString &fileName, const QString &title)
{
    NewDocument();
    AddHead(title);
    AddBody();
    try {
        if (tree) {
            // The outline written for each category node, for the nodes inside it.
            QHash<IqxSubscriptionTree::PNode, plat::XmlNode> outlines;
            // Falls back to the body for nodes at the top and for nodes whose parent is of a kind
            // that gets no outline.
            auto parentOutline = [&](IqxSubscriptionTree::PNode node) {
                const auto it = outlines.constFind(tree->GetParent(node));
                return it != outlines.constEnd() ? *it : bodyNode;
            };
            // GetNext yields a parent before its children, so a category's outline is in the hash
            // by the time its contents look for it.
            for (IqxSubscriptionTree::PNode node = tree->GetFirst(); node; node = tree->GetNext(node)) {
                const uint8_t kind = tree->GetKind(node);
                if (kind == IqxSubscriptionTree::KindCategory)
                    outlines.insert(node, AddCategoryOutline(parentOutline(node), tree->GetTitle(node)));
                else if (kind == IqxSubscriptionTree::KindFeed)
                    AddOutline(tree->GetTitle(node), tree->GetUrl(node), QStringLiteral("rss"), parentOutline(node));
            }
        }
    } catch (const std::exception &) {
        // What was written so far is saved.
    }
    SaveToFile(fileName);
}

void TqxOPML::SaveToFile(const QString &fileName)
{
    Document.save(fileName.isEmpty() ? FileName : fileName);
}

// Kind 0 stamps "visited", any other value "crawled". An address filed in several folders is
// stamped in each of them. Only the document in memory changes until SaveToFile, and exceptions
// end here without reaching the caller.
void TqxOPML::StampOutline(const QString &address, int kind)
{
    try {
        const QString stamp = kind == 0 ? QStringLiteral("visited") : QStringLiteral("crawled");
        const QString now = DateToText(plat::Now());
        // Compared here rather than in a selection, so no address can change the expression.
        for (plat::XmlNode outline : Document.getElementsByTagName(kOutline))
            if (outline.getAttribute(kUrl) == address)
                outline.setAttribute(stamp, now);
    } catch (const std::exception &) {
    }
}

// The counterpart of TextToDate: a date is written as a plain number, not as calendar text.
QString TqxOPML::DateToText(TDateTime value) { return plat::FloatToStr(value); }

TDateTime TqxOPML::TextToDate(const QString &text)
{
    double value = 0;
    // Missing or malformed text gives 0. NaN and infinity are turned into 0 as well, because NaN
    // compares false with every value and would upset code that picks the earlier or later of two
    // dates.
    if (!plat::TryStrToFloat(text, value) || !std::isfinite(value))
        return 0;
    return value;
}
