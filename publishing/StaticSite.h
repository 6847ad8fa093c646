#pragma once
// TStaticSite: builds one FTP blog's static site from its ".templ" template and the posts of the
// publish dialog's list: index.htm, rss.xml, one page per ticked post (yyyy/mm/title.htm), one
// archive page per month (archive/Month_yyyy.htm) and copies of the local pictures the posts show
// (images/).
//
// Templates are HTML with blocks "<Name>...</Name>" (names match exactly) and tags "<$Name$>"
// (matched without regard to case). Every value that is text (blog values, titles, comments and
// their authors, pages of the browsing history) is written HTML-escaped, so nothing that arrives
// from outside (comments by mail or from the service) can put markup or script on the site; a
// post's content is the user's own HTML and goes in as it is. Addresses that come from outside go
// in only when they are http, https or mailto. File names made from titles are cleaned so that a
// page is always written inside the blog's folder.
//
// Plain class without widgets, for the publish dialog's worker thread.
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TBlogComments;
class TPublishItem;
class TQuillboxBlog;

class TStaticSite {
public:
    // One post of the dialog's list, in the list's order, and whether it is ticked.
    struct TPost {
        TPublishItem *Item = nullptr;
        bool Ticked = false;
    };
    struct TBody {
        QString Head, Body, Tail;
    };

    // dataFolder ends in "/"; the site goes to dataFolder + "publish/" + the blog's name + "/".
    TStaticSite(const QString &dataFolder, const TQuillboxBlog &blog);

    // --- the template mark-up ---
    static QString GetBlockContent(const QString &name, const QString &text);
    static QString ReplaceBlock(const QString &text, const QString &name, const QString &replacement);
    static QString RemoveBlocks(const QString &text, const QString &name);
    static QString RemoveMarks(const QString &text, const QString &name); // the marks, content kept
    static QString ReplaceTag(const QString &text, const QString &tag, const QString &value);
    static TBody SplitAtBloggerBlock(const QString &text);
    // The block's content repeated once per entry, each with its tags filled (exact case).
    static QString RepeatBlock(const QString &text, const QString &name,
                               const QList<QList<QPair<QString, QString>>> &entries);

    // --- values ---
    static QString Escape(const QString &text); // & < > " '
    // The address when it is http, https or mailto; else "#".
    static QString SafeUrl(const QString &address);
    // A file name from a post's title: no separators, reserved or control characters, no leading
    // dots, at most 120 characters; "post" + the key when nothing is left.
    static QString SafeFileTitle(const QString &title, const QString &guid);
    // "Tue, 04 Mar 2008 10:20:00 +0100": English names, the zone of that moment.
    static QString RfcDate(TDateTime value);
    static QString GetMetaData();
    // The template without its describing header ("<!--QUILLBOX" line up to the "-->" line).
    static QString StripHeader(const QString &templateText);
    static QString BuildCommentForm(const QString &action, const QString &email, const QString &guid);

    // The whole file publish/templates/ + the trimmed name. Raises Exception when unreadable.
    QString LoadTemplate(const QString &name) const;

    // The run: fills the blog-wide tags of the template, then writes the archive pages, index.htm
    // with rss.xml, and the pages of the ticked posts. posts is walked newest first (sorted here by
    // date created). Raises Exception when a file cannot be written.
    void Build(const QString &templateText, std::vector<TPost> posts);

    // After Build: relative page name ("2008/03/My first post.htm") -> the post's key, for every
    // post page written.
    QMap<QString, QString> PostPages;

    // The ten most visited pages (address, title) for the favourites section; unset: none.
    std::function<QList<QPair<QString, QString>>(int count)> MostVisited;

    QString SiteFolder() const { return m_site; }
    QString Link() const { return m_link; }
    QString Permalink(const TPublishItem &post) const;
    QString PageName(const TPublishItem &post) const; // relative, "/"-separated
    QString RenderItem(const QString &body, const TPublishItem &post);
    QString FillComments(const TBlogComments *comments, const QString &body) const;
    QString CopyLocalImages(const QString &text);
    QStringList ListFilesByCreationDay(const QString &folder) const;

private:
    QString prepare(QString text, const std::vector<TPost> &posts) const;
    bool ofBlog(const TPublishItem &post) const;
    void writePage(const QString &relative, const QString &text) const;
    void writeArchivePages(const QString &prepared, const std::vector<TPost> &posts);
    void writeIndexAndFeed(const QString &prepared, const std::vector<TPost> &posts);
    void writeItemPages(const QString &prepared, const std::vector<TPost> &posts);
    QString copyLocalFile(const QString &link);

    QString m_dataFolder;
    QString m_site; // ends in "/"
    QString m_link; // ends in "/"
    const TQuillboxBlog &m_blog;
};
