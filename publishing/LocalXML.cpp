/*
 * Moves posts between month files and memory. Reading parses one month file into Document, points
 * Root at its "blogitems" element and turns each entry of a known blog into a post in Items, with
 * the per-day tally in DayCounts; a range of dates is read by running that over successive months.
 * Storing a post goes the other way: the month file is loaded into Document, the post is appended
 * under Root and the whole document is saved. Document and Root thus change with each file
 * handled, while Items gathers posts across months, so the two need not describe the same month.
 */
#include "publishing/LocalXML.h"

#include "core/MarloFilter.h"
#include "core/qxDateUtils.h"
#include "core/qxPreferences.h"
#include "platform/rtl/SysUtils.h"
#include "publishing/BlogSettings.h"
#include "publishing/BlogValues.h"
#include "publishing/Blogs.h"

#include <QDir>
#include <QFileInfo>

using plat::XmlNode;

namespace {

// The new element is created by the document that owns the parent, so the parent must already
// belong to the document being built.
XmlNode addText(XmlNode &parent, const QString &name, const QString &text)
{
    XmlNode element = parent.ownerDocument().createElement(name);
    element.setText(text);
    return parent.appendChild(element);
}

// Day number 0 is 1899-12-30 and the fraction is the time of day, which is dropped: 39508.75 gives
// 2008-03-01.
QDate dateOf(TDateTime value) { return QDate(1899, 12, 30).addDays(plat::Trunc(value)); }

// The reverse of dateOf, giving midnight of the day: 2008-03-01 becomes 39508.0.
TDateTime dayNumber(const QDate &date) { return double(QDate(1899, 12, 30).daysTo(date)); }

} // namespace

TLocalXML::TLocalXML(const QString &dataFolder) : TLocalXML(NoSettings{})
{
    Folder = dataFolder.isEmpty() ? TqxPreferences::DataFolder() : dataFolder;
    if (!Folder.endsWith(u'/'))
        Folder += u'/';
    // An empty post document from the start, so Root is valid before any file has been read.
    Root = Document.appendChild(Document.createElement(QStringLiteral("blogitems")));
    Settings = std::make_unique<TBlogSettings>(Folder);
    Settings->Load();
    // Points into Settings, so these accounts live only as long as Settings does.
    Blogs = &Settings->Blogs;
}

TLocalXML::TLocalXML(NoSettings) : Items(std::make_unique<TPublishItems>())
{
    // addDay looks days up with Find, which relies on the list being sorted.
    DayCounts.SetSorted(true);
}

std::unique_ptr<TLocalXML> TLocalXML::CreateWithBlogs(TBlogs *blogs)
{
    std::unique_ptr<TLocalXML> store(new TLocalXML(NoSettings{}));
    store->Blogs = blogs;
    return store;
}

TLocalXML::~TLocalXML() = default;

TDateTime TLocalXML::now() const { return Clock ? Clock() : plat::Now(); }

void TLocalXML::fireClear()
{
    if (OnClear)
        OnClear(this);
}

// The path is joined without a separator, so Folder must already end in a slash. Day 39508
// (2008-03-01) gives "publish/2008/03/blogs.xml" under it; the two-digit minimum supplies the zero
// of the month.
QString TLocalXML::MonthFileName(TDateTime date) const
{
    const QDate day = dateOf(date);
    return Folder + QString::asprintf("publish/%.2d/%.2d/", day.year(), day.month()) + QStringLiteral("blogs.xml");
}

// The number is kept in the pointer slot itself. It points at nothing, so it must not be
// dereferenced or freed.
int TLocalXML::DayCount(int index) const { return int(reinterpret_cast<quintptr>(DayCounts.Objects(index))); }

// Counts one post for its day. Posts made at 39508.25 and 39508.75 share the entry of day 39508:
// the first adds it with 1, the second raises it to 2.
void TLocalXML::addDay(TDateTime dateCreated)
{
    const QString day = TqxDateUtils::DefaultText(double(plat::Trunc(dateCreated)));
    int index = 0;
    if (DayCounts.Find(day, index))
        DayCounts.SetObjects(index, reinterpret_cast<void *>(quintptr(DayCount(index) + 1)));
    else
        DayCounts.AddObject(day, reinterpret_cast<void *>(quintptr(1)));
}

TCustomBlog *TLocalXML::FindBlog(const QString &name) const { return Blogs ? Blogs->FindByName(name) : nullptr; }

TPublishItem *TLocalXML::FindItemByGuid(const QString &guid) const
{
    for (int i = 0; i < Items->Count(); ++i) {
        TPublishItem *item = Items->GetItem(i);
        if (item->Guid.compare(guid, Qt::CaseInsensitive) == 0) {
            // Callers can add to or search the comments without a null check; a post reached in
            // another way may have no list.
            item->EnsureComments();
            return item;
        }
    }
    return nullptr;
}

// 1. A missing file: the document becomes <empty/>, nothing else changes, no event.
// 2. FileName is the path; unless appending, OnClear fires and DayCounts is emptied (Items is not).
// 3. The file becomes the document; a file that does not parse holds no posts.
// 4. Each blogitem of a known blog becomes a post of Items; one made in range (from or to 0 or
//    less, or from <= DateCreated <= to) is reported through OnItemLoaded and counted in DayCounts.
// A date number that does not read, or an enclosure without its three attributes, raises; the
// posts read before it stay in Items.
void TLocalXML::Load(const QString &path, bool append, TDateTime from, TDateTime to)
{
    if (!QFileInfo(path).isFile()) {
        Document = plat::XmlDocument();
        // With this root the document holds no "blogitems", so SaveMonthFile refuses to write it
        // out as a month.
        Document.appendChild(Document.createElement(QStringLiteral("empty")));
        return;
    }
    FileName = path;
    if (!append) {
        fireClear();
        DayCounts.Clear();
    }
    plat::XmlDocument loaded;
    loaded.setPreserveWhiteSpace(true); // the post's HTML keeps its blanks and line breaks
    loaded.load(path);
    Document = loaded;
    const XmlNode blogitems = Document.selectSingleNode(QStringLiteral("/blogitems"));
    if (blogitems.isNull())
        return;
    Root = blogitems;
    for (XmlNode element = blogitems.firstChild(); !element.isNull(); element = element.nextSibling()) {
        // Blanks are preserved in the document, so text nodes lie between the elements and have to
        // be stepped over.
        if (element.nodeType() != plat::XmlNodeType::Element || element.nodeName() != u"blogitem")
            continue;
        TCustomBlog *blog = FindBlog(element.getAttribute(QStringLiteral("blogname")));
        // Posts of an unknown blog do not reach Items, but their elements stay in Document and are
        // kept when it is saved.
        if (blog)
            readBlogItem(element, blog, from, to);
    }
}

void TLocalXML::readBlogItem(const XmlNode &element, TCustomBlog *blog, TDateTime from, TDateTime to)
{
    // The post joins Items before its date is known, so the range test at the end decides only
    // about the event and the day count, not about membership.
    TPublishItem *item = Items->Add();
    item->Modified = false;
    item->Blog = blog;
    for (XmlNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.nodeType() != plat::XmlNodeType::Element)
            continue;
        const QString name = child.nodeName().toLower();
        if (name == u"content")
            item->Content = child.text();
        else if (name == u"title")
            item->Title = child.text();
        else if (name == u"url")
            item->Url = child.text();
        else if (name == u"authorname")
            item->AuthorName = child.text();
        else if (name == u"authoremail")
            item->AuthorEmail = child.text();
        else if (name == u"guid")
            item->Guid = child.text();
        else if (name == u"datecreated")
            item->DateCreated = plat::BlogTextToFloat(child.text());
        else if (name == u"datemodified")
            item->DateModified = plat::BlogTextToFloat(child.text());
        else if (name == u"published")
            item->Published = child.text().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
        else if (name == u"enclosure") {
            // Checked before anything is built, so a post gets either a complete enclosure or
            // none. The message names the file through FileName, which Load sets before reading.
            for (const char *attribute : {"url", "length", "type"})
                if (!child.hasAttribute(QLatin1String(attribute)))
                    throw Exception(QStringLiteral("An enclosure in %1 has no \"%2\"").arg(FileName, QLatin1String(attribute)));
            auto enclosure = std::make_shared<TRSSItemEnclosure>();
            enclosure->SetValues(child.getAttribute(QStringLiteral("url")), child.getAttribute(QStringLiteral("length")),
                                 child.getAttribute(QStringLiteral("type")));
            item->Enclosure = std::move(enclosure);
        } else if (name == u"comments") {
            item->Comments = std::make_unique<TBlogComments>();
            for (XmlNode c = child.firstChild(); !c.isNull(); c = c.nextSibling()) {
                if (c.nodeType() != plat::XmlNodeType::Element)
                    continue;
                // Declared inside the loop so that no value carries over from the previous
                // comment. A comment without an id gets -1, and one without a "published" element
                // counts as unpublished. Its date stays text, so unlike the post's own dates it is
                // not converted here.
                QString authorEmail, authorName, authorUrl, body, dateCreated, url;
                int32_t commentId = -1;
                bool published = false;
                for (XmlNode v = c.firstChild(); !v.isNull(); v = v.nextSibling()) {
                    if (v.nodeType() != plat::XmlNodeType::Element)
                        continue;
                    const QString field = v.nodeName().toLower();
                    if (field == u"authoremail")
                        authorEmail = v.text();
                    else if (field == u"authorname")
                        authorName = v.text();
                    else if (field == u"authorurl")
                        authorUrl = v.text();
                    else if (field == u"body")
                        body = v.text();
                    else if (field == u"datecreated")
                        dateCreated = v.text();
                    else if (field == u"commentid")
                        commentId = plat::BlogTextToInt(v.text(), -1);
                    else if (field == u"url")
                        url = v.text();
                    else if (field == u"published")
                        published = v.text().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
                }
                item->Comments->AddComment(authorName, authorEmail, authorUrl, published, commentId, dateCreated,
                                           url, body);
            }
        }
    }
    if (from <= 0 || to <= 0 || (from <= item->DateCreated && item->DateCreated <= to)) {
        if (OnItemLoaded)
            OnItemLoaded(this, item);
        addDay(item->DateCreated);
    }
}

// Clears once, then loads each month in append mode so that later months do not wipe earlier ones.
// From 39522.5 (15 March 2008, noon) to 39550.25 (12 April) the limit is 39551: March is read from
// 39522.5, April from 39539, and the next step, 39569 (1 May), ends the loop. Posts of those
// months outside the range still land in Items, without event or count.
void TLocalXML::LoadItemsBetween(TDateTime from, TDateTime to)
{
    try {
        Items->Clear();
    } catch (...) {
        // If clearing throws, a fresh list takes its place, so loading still starts from an empty
        // one.
        Items = std::make_unique<TPublishItems>();
    }
    DayCounts.Clear();
    fireClear();
    const TDateTime limit = double(plat::Trunc(to) + 1);
    TDateTime walkDate = from;
    while (walkDate < limit) {
        try {
            Load(MonthFileName(walkDate), true, walkDate, limit);
        } catch (const Exception &) {
            // One unreadable month does not hide the others.
        }
        const QDate month = dateOf(walkDate);
        // Going to the first of the next month, rather than adding a month to the date, means no
        // month is skipped or read twice, whatever day the range starts on. It runs after a failed
        // load too, so the loop still advances.
        walkDate = dayNumber(QDate(month.year(), month.month(), 1).addMonths(1));
    }
}

void TLocalXML::LoadAllItems() { LoadItemsBetween(plat::EncodeDate(2005, 1, 1), now()); }

void TLocalXML::LoadItemsForFilter(const TDateFilter &filter) { LoadItemsBetween(filter.dateFrom, filter.dateTo); }

// Builds the element that readBlogItem reads back, without attaching it. The nodes are created by
// Document, so Document must already be the one that will receive the post.
XmlNode TLocalXML::writeBlogItem(const TPublishItem &item)
{
    XmlNode element = Document.createElement(QStringLiteral("blogitem"));
    element.setAttribute(QStringLiteral("blogname"), item.Blog ? item.Blog->Name : QString());
    addText(element, QStringLiteral("title"), item.Title);
    addText(element, QStringLiteral("url"), item.Url);
    addText(element, QStringLiteral("content"), item.Content);
    addText(element, QStringLiteral("authorname"), item.AuthorName);
    addText(element, QStringLiteral("authoremail"), item.AuthorEmail);
    addText(element, QStringLiteral("datecreated"), plat::BlogDateTimeText(item.DateCreated));
    addText(element, QStringLiteral("datemodified"), plat::BlogDateTimeText(item.DateModified));
    addText(element, QStringLiteral("published"), plat::BlogBoolText(item.Published));
    addText(element, QStringLiteral("guid"), item.Guid);
    // Written with all three attributes together, since reading raises when one is absent.
    if (item.Enclosure) {
        XmlNode enclosure = element.appendChild(Document.createElement(QStringLiteral("enclosure")));
        enclosure.setAttribute(QStringLiteral("url"), item.Enclosure->Url);
        enclosure.setAttribute(QStringLiteral("length"), item.Enclosure->Length);
        enclosure.setAttribute(QStringLiteral("type"), item.Enclosure->Type);
    }
    // Written even when there are no comments, so the post reads back with an empty list rather
    // than none.
    XmlNode comments = element.appendChild(Document.createElement(QStringLiteral("comments")));
    if (item.Comments) {
        for (int i = 0; i < item.Comments->Count(); ++i) {
            const TBlogComment *c = item.Comments->GetItem(i);
            XmlNode comment = comments.appendChild(Document.createElement(QStringLiteral("comment")));
            addText(comment, QStringLiteral("body"), c->Body);
            addText(comment, QStringLiteral("authorname"), c->AuthorName);
            addText(comment, QStringLiteral("authoremail"), c->AuthorEmail);
            addText(comment, QStringLiteral("authorurl"), c->AuthorUrl);
            addText(comment, QStringLiteral("url"), c->Url);
            addText(comment, QStringLiteral("commentid"), QString::number(c->CommentId));
            addText(comment, QStringLiteral("datecreated"), c->DateCreated);
            addText(comment, QStringLiteral("published"), plat::BlogBoolText(c->Published));
        }
    }
    return element;
}

// Does not look for a stored post with the same key: adding a post twice stores it twice, so
// replacing one means deleting the old copy first. Document and Root are replaced by those of the
// post's month; Items is not touched.
void TLocalXML::AddItem(const TPublishItem *item)
{
    const QString path = MonthFileName(item->DateCreated);
    QDir().mkpath(QFileInfo(path).path());
    if (QFileInfo(path).isFile()) {
        plat::XmlDocument loaded;
        // The whole month is written back, so without this the blanks inside the other posts' HTML
        // could be lost.
        loaded.setPreserveWhiteSpace(true);
        loaded.load(path);
        Document = loaded;
        FileName = path;
        const XmlNode blogitems = Document.selectSingleNode(QStringLiteral("/blogitems"));
        if (blogitems.isNull()) {
            // Root is dropped because it would still refer to the former document. Raising here,
            // before the save, is what leaves the damaged file as it is.
            Root = XmlNode();
            throw plat::EXmlError(
                QStringLiteral("The post file %1 cannot be read; it is left as it is and the post is not added").arg(path));
        }
        Root = blogitems;
    } else {
        Document = plat::XmlDocument();
        // The declaration has to come before the root element, as XML allows it only at the very
        // start.
        AddXmlDeclaration(Document);
        Root = Document.appendChild(Document.createElement(QStringLiteral("blogitems")));
    }
    // Must follow the replacement of Document above, because writeBlogItem creates its nodes
    // there.
    Root.appendChild(writeBlogItem(*item));
    Document.save(path);
}

// The date alone chooses the file, and the document replaces what that file held. The posts are
// not compared with the date, so the caller must pass one from the month that was loaded.
void TLocalXML::SaveMonthFile(TDateTime date)
{
    // Only a post document goes into a month file: anything else would make the month unreadable.
    if (Document.selectSingleNode(QStringLiteral("/blogitems")).isNull())
        throw plat::EXmlError(QStringLiteral("The document in hand holds no posts to save"));
    const QString path = MonthFileName(date);
    QDir().mkpath(QFileInfo(path).path());
    Document.save(path);
}
