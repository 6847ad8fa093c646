#pragma once
// The snippets of the running program: pieces of web pages the user grabbed, kept in
// "snippets.xml" in the data folder (an RSS 2.0 document). The snippet frame shows them; this class
// holds what it decides: loading and saving, ids, the category list, the per-day counts the
// calendar marks, filters, selection, and the pages and quotations made of snippets.
#include "core/model/BlogItem.h"
#include "platform/rtl/DateTime.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TGrabInfo {
public:
    struct Row {
        TGrabData data;
        bool visible = true;
        bool selected = false;
    };

    // fileName: the snippets file ("snippets.xml" in the data folder).
    explicit TGrabInfo(QString fileName);

    // Mirrors of the list (the main window's snippet list and the tree's Grabs branch).
    std::function<void()> OnCleared;
    std::function<void(TGrabData &snippet)> OnAdded; // the listed record itself
    // A newly taken snippet's text, for the vocabulary.
    std::function<void(const QString &text)> OnAnalyse;

    // Reads the file and rebuilds the list. A number field that is not a number raises
    // EConvertError; the snippets read before it stay.
    void LoadSnippets();
    // Adds one snippet; a new one is also appended to the file and analysed.
    void AddSnippetRecord(const TGrabData &snippet, bool isNew);
    // With a snippet: its item moves to the end of the file with its current values. Without:
    // the file is written from the list. Then the file is read again.
    void SaveSnippets(const TGrabData *snippet);
    // Removes the first snippet with that id (ids above 0 only); with save the file follows.
    void DeleteSnippet(int32_t id, bool save);
    void RenameCategory(const QString &oldName, const QString &newName);

    // Category and snippet, in list order; of one category (trimmed, ignoring case).
    QList<QPair<QString, const TGrabData *>> GetAllSnippets() const;
    QList<QPair<QString, const TGrabData *>> GetSnippetsOfCategory(const QString &category) const;

    // Visibility: rows whose text or title holds the search text (ignoring case); all for "".
    void FilterSnippets(const QString &searchText);
    // Visibility: rows taken between the days (both included); an invalid start shows the
    // default window 2006-01-01 to today.
    void ApplyDateFilter(const QDate &start, const QDate &end);
    // Selects the rows whose id is in the list (ids as decimal text).
    void SelectSnippets(const QStringList &ids);

    // A new snippet taken now from a page: html, its text without tags, the article it came
    // from (feedId -1 when none), the store in use and a fresh id.
    TGrabData NewSnippet(const QString &html, const QString &text, const QString &title, int32_t feedId,
                         const QString &db, TDateTime now) const;
    // The time of taking in whole seconds since 1970; when another snippet has that id already,
    // the next free one above it, so that two snippets of one second stay apart.
    int32_t NewSnippetId(TDateTime now) const;
    // Adds a category unless listed (ignoring case); empty names are not listed.
    void AddCategory(const QString &category);

    // "<blockquote>note<br /><br />"text"<br /><a href="link">page title</a></blockquote>", with the
    // text, link and title HTML-escaped.
    static QString QuotationText(const TGrabData &snippet);
    // What "Copy" puts on the clipboard as HTML.
    static QString CopyText(const TGrabData &snippet);
    // The page that shows the rows in the browser (windowColour as "#RRGGBB").
    static QString SnippetsPage(const QList<const TGrabData *> &snippets, const QString &windowColour);
    // The snippet's markup on the properties dialog's yellow page.
    static QString PropertiesPage(const QString &html);
    // A row's height: one line without "Show multi lines", up to three with it.
    static int RowHeight(int textHeight, bool multiLines, int defaultHeight);
    // The fragment of "HTML Format" clipboard data (its StartFragment/EndFragment offsets); data
    // without those offsets is the fragment itself.
    static QString FragmentOfHtmlFormat(const QString &data);

    // Each row stays at one address while it is listed: the tree's Grabs branch points at them.
    std::vector<std::unique_ptr<Row>> &Rows() { return FRows; }
    const std::vector<std::unique_ptr<Row>> &Rows() const { return FRows; }
    const QStringList &Categories() const { return FCategories; }
    // Snippets per day, for the calendar's marks.
    const QMap<QDate, int> &DayCounts() const { return FDayCounts; }
    QString FileName() const { return FFileName; }

private:
    void writeFile(const TGrabData *snippet);

    QString FFileName;
    std::vector<std::unique_ptr<Row>> FRows;
    QStringList FCategories;
    QMap<QDate, int> FDayCounts;
};
