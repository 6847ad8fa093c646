#pragma once
// TfrmGrabInfo: the snippet list. Snippets are taken by dropping a page selection on the list or
// pasting text; each one is kept in "snippets.xml" (TGrabInfo decides what is kept and how). The
// main window connects the dialogs, the browser and the post editor through the functions below.
#include "mainwindow/GrabInfo.h"

#include <QWidget>

#include <functional>

class QAction;
class QListView;
class QMenu;
class QMimeData;
class TGrabListModel;

class TfrmGrabInfo : public QWidget {
    Q_OBJECT
public:
    // fileName: the snippets file.
    explicit TfrmGrabInfo(const QString &fileName, QWidget *parent = nullptr);
    ~TfrmGrabInfo() override;

    TGrabInfo &Grabs() { return FGrabs; }

    // --- what the main window provides ---
    // The note dialog ("Add note..."): fills note and category; false when cancelled.
    std::function<bool(TGrabData &snippet, const QStringList &categories, const QString &lastCategory)> AskNote;
    // The properties dialog ("Info..."): edits the snippet; false when cancelled.
    std::function<bool(TGrabData &snippet, const QStringList &categories)> EditProperties;
    // Shows a page built from snippets in the main browser.
    std::function<void(const QString &html)> ShowPage;
    // The article a new snippet comes from: its title and id (-1 and "" when none); "Newspaper"
    // while the newspaper view is shown.
    std::function<std::pair<QString, int32_t>()> CurrentArticle;
    std::function<QString()> DatabasePath;
    // "New blog item..." and "Quick publish" with the quotations of the chosen snippets.
    std::function<void(const QStringList &quotations)> NewPost;
    std::function<void(const QStringList &quotations, const QList<TGrabData> &snippets)> QuickPublish;
    // The category chosen last in the note dialog (kept by the main window between runs).
    QString LastCategory;

    // --- operations ---
    void LoadSnippets();
    // Takes a snippet from HTML (a drop or a paste): asks for a note, then adds it (also when the
    // note dialog was cancelled).
    void TakeSnippet(const QString &html, const QString &text);
    bool CanTakeDrop(const QMimeData *data) const;
    void TakeDrop(const QMimeData *data);
    TGrabData *GetCurrentSnippet();
    void ShowPropertiesById(int32_t id);
    void FilterSnippets(const QString &searchText);
    void ApplyDateFilter(const QDate &start, const QDate &end);
    void SelectSnippets(const QStringList &ids);

    // --- handlers ---
    void infoClick();
    void infoDblClick();
    void pmneGrabPopup();
    void Delete1Click();
    void Properties1Click();
    void Showmultilines1Click();
    void WriteClick();
    void Quickpublish1Click();
    void Paste1Click();
    void Copy1Click();

    QListView *info = nullptr;
    QMenu *pmneGrab = nullptr;
    QAction *Delete1 = nullptr;
    QAction *Properties1 = nullptr;
    QAction *Showmultilines1 = nullptr;
    QAction *Write = nullptr;
    QAction *Quickpublish1 = nullptr;
    QAction *Paste1 = nullptr;
    QAction *Copy1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<int> chosenRows() const;
    QStringList quotations() const;
    void applyVisibility();

    TGrabInfo FGrabs;
    TGrabListModel *FModel = nullptr;
};
