#pragma once
// TLocalXML: the post store. One XML file per calendar month under the data folder,
// "publish/<year>/<month>/blogs.xml" (publish/2008/03/blogs.xml for March 2008); a post lies in
// the file of the month of its DateCreated.
//
//   <blogitems>
//     <blogitem blogname="My Blog">
//       <title/><url/><content/><authorname/><authoremail/><datecreated/><datemodified/>
//       <published/><guid/>[<enclosure url="" length="" type=""/>]
//       <comments><comment><body/><authorname/><authoremail/><authorurl/><url/><commentid/>
//                 <datecreated/><published/></comment>...</comments>
//     </blogitem>
//   </blogitems>
//
// Date-times are day numbers (BlogValues.h). Reading takes each child by its name, letter case
// ignored, a later element of a name overriding an earlier one.
//
// The walks (LocalXMLWalks.cpp) step through the month files from a fixed first month to the
// current one to delete, mark published, comment and count; every month file is written through a
// temporary file and a rename, so a failed save leaves the former file whole.
//
// A store belongs to one thread; two stores may work on the same files one after the other, each
// reading a file afresh before changing it.
#include "core/CustomXML.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "publishing/PublishItem.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class TBlogs;
class TBlogSettings;
class TCustomBlog;
class TDateFilter;
class TPostBatch;

class TLocalXML : public TCustomXML {
public:
    using TNotifyEvent = std::function<void(TLocalXML *sender)>;
    using TItemLoadedEvent = std::function<void(TLocalXML *sender, TPublishItem *item)>;

    // The store over the accounts file of the data folder (read here; Settings owns it), with
    // Folder set to that folder (empty: the program's data folder).
    explicit TLocalXML(const QString &dataFolder = QString());
    // The store over the caller's accounts (not owned); no accounts file and no "blogitems"
    // element. Folder is empty until the caller sets it.
    static std::unique_ptr<TLocalXML> CreateWithBlogs(TBlogs *blogs);
    ~TLocalXML() override;

    // Reads one month file (see the .cpp); a missing file leaves the store as it is.
    void Load(const QString &path, bool append, TDateTime from, TDateTime to);
    // The posts made from `from` up to the end of the day of `to`, month file by month file;
    // a month that fails to read is passed over.
    void LoadItemsBetween(TDateTime from, TDateTime to);
    void LoadAllItems(); // 2005-01-01 to now
    void LoadItemsForFilter(const TDateFilter &filter);

    // Appends the post to its month file and saves it. Raises when the month file is there but holds
    // no "blogitems" element (a damaged file is left as it is) or cannot be written.
    void AddItem(const TPublishItem *item);
    // Saves the document in hand as the month file of the date, making the folder when missing.
    void SaveMonthFile(TDateTime date);

    TCustomBlog *FindBlog(const QString &name) const;
    // The first post of Items with that key (case ignored), given an empty comment list when it
    // had none; null when none.
    TPublishItem *FindItemByGuid(const QString &guid) const;

    // Walks over every month file.
    void DeleteItemByGuid(const QString &guid);
    void DeleteItemByTitle(const QString &title, const QString &blogName);
    // Marks one post published, with its comments, and stores it again with the address. The post is
    // the first of Items with the key `guid` when one is given, else the first with that title
    // (case ignored) of the named blog (of any blog when the name is empty).
    void MarkPublished(const QString &title, const QString &blogName, const QString &url,
                       const QString &guid = QString());
    void AddCommentToItem(const QString &guid, const TBlogComment &comment);
    // Removes stored comments by their "url": containing the key (case counts) when partial, else
    // equal to it with case ignored.
    void DeleteComment(const QString &key, bool partial);
    // Removes one stored comment of the post with that key (case ignored): the first whose "url"
    // equals the comment's key (case ignored), or, for a comment without a key, whose author,
    // e-mail, body and date equal the comment's. Other posts are not touched. True when removed.
    bool DeleteCommentOfItem(const QString &guid, const TBlogComment &comment);
    // Posts and comments whose "published" is not "true"; true when either count is above 0.
    bool CountUnpublished(int &postCount, int &commentCount);

    // The month file of the date: Folder + "publish/yyyy/mm/blogs.xml".
    QString MonthFileName(TDateTime date) const;
    // The count of DayCounts' entry at the index.
    int DayCount(int index) const;

    std::unique_ptr<TPublishItems> Items;
    plat::XmlNode Root; // "blogitems" of the document in hand
    TBlogs *Blogs = nullptr;
    // One sorted entry per day with posts read in range: the day in the short date form
    // (TqxDateUtils::DefaultText), the number of posts in the object slot (DayCount reads it).
    TStringList DayCounts;
    QString FileName;
    QString Folder; // ends in "/"
    TNotifyEvent OnClear;
    TItemLoadedEvent OnItemLoaded;
    std::unique_ptr<TBlogSettings> Settings;

    // Clock of the walks (their last month, the "now" of their ranges); tests set a fixed one.
    std::function<TDateTime()> Clock;

private:
    friend class TPostBatch;
    struct NoSettings {};
    explicit TLocalXML(NoSettings);
    TDateTime now() const;
    void fireClear();
    void addDay(TDateTime dateCreated);
    void readBlogItem(const plat::XmlNode &element, TCustomBlog *blog, TDateTime from, TDateTime to);
    plat::XmlNode writeBlogItem(const TPublishItem &item);
    // Steps one month at a time from the first day of firstMonth while the step lies before now,
    // loading each month's file and calling visit(path) for each present one.
    template <class Visit>
    void walk(TDateTime firstMonth, bool append, Visit visit);
    // Removes the blogitems of every month from June 2004 that the test picks; saves each month
    // that changed.
    void removeStored(const std::function<bool(const plat::XmlNode &)> &match, bool append);
};

// Many posts stored at once (a synchronisation of a hosted blog): the month files end exactly as
// DeleteItemByGuid and then AddItem for each post in turn would leave them, but each month file is
// read and written once, and without reading its posts into Items. One month is stored per step,
// so a caller on the window's thread can let the window paint between steps.
//
// Unlike those calls, a month holding a post that does not read (a date that is no number) stops
// nothing: only the posts with a key of the batch are taken out of it.
class TPostBatch {
public:
    explicit TPostBatch(TLocalXML &store) : m_store(store) {}

    void Add(std::unique_ptr<TPublishItem> post);
    int Count() const { return int(m_posts.size()); }
    // The posts handed over less those of months that could not be stored.
    int Stored() const { return Count() - m_failed; }

    // Stores the next month file; false once every month is done. The months are planned at the
    // first step. A month that cannot be read or written is passed over, its reason in Errors.
    bool StoreNextMonth();
    int MonthCount() const { return int(m_months.size()); }
    int MonthsDone() const { return m_next; }
    // Every month at once (tests, and callers off the window's thread).
    void StoreAll();
    // One month per turn of the calling thread's event loop, then done (on that thread). The batch
    // must outlive the steps; they stop when context goes.
    void StoreInSteps(QObject *context, std::function<void()> done);

    QStringList Errors;

private:
    struct Month {
        QString path;
        bool walked = false;     // the walks of the store visit it: its stored copies of a key go
        std::vector<int> posts;  // indexes of the posts it takes, in their order
    };
    void plan();
    void storeMonth(const Month &month);

    TLocalXML &m_store;
    std::vector<std::unique_ptr<TPublishItem>> m_posts;
    std::vector<Month> m_months;
    QSet<QString> m_keys; // the posts' keys, case folded
    bool m_planned = false;
    int m_next = 0;
    int m_failed = 0;
};
