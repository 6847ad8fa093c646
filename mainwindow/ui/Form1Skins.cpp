// Skins, colours and fonts of the main window.
#include "mainwindow/ui/Form1.h"

#include "core/qxPreferences.h"
#include "mainwindow/Skins.h"
#include "mainwindow/ui/IconTheme.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/formCalendar.h"
#include "mainwindow/ui/frameGrabInfo.h"
#include "reader/ArticleListModel.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formRssItems.h"
#include "reader/ui/frameWordHiLite.h"

#include <QFileInfo>
#include <QFontInfo>
#include <QHeaderView>
#include <QListView>
#include <QTabBar>
#include <QTabWidget>
#include <QSplitter>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace {

void paint(QWidget *widget, QPalette::ColorRole role, const QColor &colour, bool autoFill = true)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(autoFill);
}

} // namespace

void TForm1::ReadSkins()
{
    try {
        FSkinFiles = plat::ReadSkins(plat::SkinFolder(GetDataFolder(), FSkinName));
        FSkinColours = FSkinFiles.mainSkins.isEmpty() ? plat::SkinColours()
                                                      : plat::LoadSkinColours(FSkinFiles.mainSkins.first());
    } catch (...) {
        FSkinColours = plat::SkinColours();
    }
}

void TForm1::LoadTreeButtonBitmaps()
{
    const QString leds = plat::SkinFolder(GetDataFolder(), FSkinName) + QStringLiteral("leds/");
    for (QToolButton *button : {frmBlogTree1->tbSubscription, frmBlogTree1->tbReadList, frmBlogTree1->tbGrab,
                                frmBlogTree1->tbFavorites, frmBlogTree1->tbMyBlogs, frmBlogTree1->tbHistory,
                                frmBlogTree1->tbFriend}) {
        const QString normal = leds + plat::ButtonGlyphBase(button->objectName()) + QStringLiteral("_normal.bmp");
        if (QFileInfo(normal).isFile())
            button->setIcon(QIcon(normal));
    }
}

void TForm1::ApplySkinColours()
{
    LoadTreeButtonBitmaps();
    if (!FSkinColours.loaded)
        return; // no skin: the window keeps the desktop's look
    const QColor face = plat::RgbColour(FSkinColours.Colour(1));
    const QColor window = plat::RgbColour(FSkinColours.Colour(10));
    const QColor selection = plat::RgbColour(FSkinColours.Colour(4));
    const QColor caption = plat::RgbColour(FSkinColours.captionText);

    for (QWidget *w : {static_cast<QWidget *>(statusBar()), static_cast<QWidget *>(mainToolBar),
                       static_cast<QWidget *>(menuBar()), frmBlogTree1->Panel1}) {
        paint(w, QPalette::Window, face);
        paint(w, QPalette::WindowText, caption);
        paint(w, QPalette::ButtonText, caption);
    }
    lblStatus->setPalette(statusBar()->palette());
    const QString handle = QStringLiteral("QSplitter::handle { background: %1; }").arg(face.name());
    for (QSplitter *splitter : findChildren<QSplitter *>())
        if (splitter->window() == this)
            splitter->setStyleSheet(handle);

    QTreeView *tree = frmBlogTree1->vrtlBlogs;
    tree->setStyleSheet(QStringLiteral("QTreeView { background: %1; }"
                                       "QTreeView::item { height: 20px; }"
                                       "QTreeView::item:selected { background: %2; color: white; }")
                            .arg(window.name(), selection.name()));

    // The lists: the window colour behind the rows, the selection colour on the chosen ones.
    auto listColours = [&](QAbstractItemView *list) {
        if (!list)
            return;
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, window);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Highlight, selection);
            palette.setColor(group, QPalette::HighlightedText, Qt::white);
        }
        list->setPalette(palette);
    };
    if (frmItems1) {
        listColours(frmItems1->vrtlBlogItems);
        frmItems1->SetGridBackground(window);
        frmItems1->GetItemTree()->AllChanged();
    }
    if (grabInfo)
        listColours(grabInfo->info);
    if (hilitewords)
        listColours(hilitewords->chklstHiLiteWords);
    if (pnlCalendar)
        paint(pnlCalendar, QPalette::Window, window);
    ApplyCalendarSkin();

    // The tab strips: the face colour, the caption text colour on the tabs.
    const QString tabs = QStringLiteral("QTabBar { background: %1; }"
                                        "QTabBar::tab { background: %1; color: %2; border: 1px solid %3;"
                                        " padding: 3px 8px; }"
                                        "QTabBar::tab:selected { background: %3; }")
                             .arg(face.name(), caption.name(), face.lighter(150).name());
    if (mainBrowser && mainBrowser->brwsrMessage) {
        mainBrowser->brwsrMessage->BrowserTabs->tabBar()->setStyleSheet(tabs);
        paint(mainBrowser->brwsrMessage->BrowserTabs, QPalette::Window, face);
    }
    if (pgGrabHiLight) {
        pgGrabHiLight->tabBar()->setStyleSheet(tabs);
        paint(pgGrabHiLight, QPalette::Window, face);
    }
}

void TForm1::ApplyCalendarSkin()
{
    if (!FSkinColours.loaded)
        return;
    for (TfrmCalendar *calendar : FCalendars) {
        calendar->SetBackgroundColor(plat::RgbColour(FSkinColours.Colour(2)));
        calendar->SetCellFontColor(plat::RgbColour(FSkinColours.Colour(3)));
        calendar->SetRangeColor(plat::RgbColour(FSkinColours.Colour(4)));
        calendar->SetRangeFontColor(plat::RgbColour(FSkinColours.Colour(5)));
        calendar->SetTitleColor(plat::RgbColour(FSkinColours.Colour(8)));
        calendar->SetTitleFontColor(plat::RgbColour(FSkinColours.Colour(9)));
        calendar->ShowRange();
    }
}

void TForm1::ApplyGridFont()
{
    if (!FPreferences)
        return;
    QFont grid = font();
    if (!FPreferences->GetGridFontFamily().isEmpty())
        grid.setFamily(FPreferences->GetGridFontFamily());
    if (FPreferences->GetGridFontSize() > 0)
        grid.setPointSize(FPreferences->GetGridFontSize());
    // Rows and headers: the font's pixel height plus the row-height factor's share of it.
    const int rowHeight = plat::RowHeight(QFontInfo(grid).pixelSize(), FPreferences->GetGridLineHeight() / 100.0);
    if (frmItems1) {
        QTreeView *list = frmItems1->vrtlBlogItems;
        list->setFont(grid);
        list->header()->setFont(grid);
        list->header()->setFixedHeight(std::max(rowHeight, QFontMetrics(grid).height() + 4));
        TArticleListModel *model = frmItems1->GetItemTree();
        model->Font = grid;
        model->RowHeight = rowHeight;
        model->AllChanged();
        list->doItemsLayout();
    }
    if (grabInfo)
        grabInfo->info->setFont(grid);
    if (hilitewords)
        hilitewords->SetListFont(grid);
    ApplyFontName(grid.family());
}

void TForm1::ApplyFontName(const QString &family)
{
    if (family.isEmpty())
        return;
    auto rename = [&family](QWidget *widget) {
        if (!widget)
            return;
        QFont font = widget->font();
        font.setFamily(family);
        widget->setFont(font);
    };
    rename(frmBlogTree1->vrtlBlogs);
    rename(grabInfo);
    rename(pgGrabHiLight);
    rename(pnlQuickSearch);
    if (mainBrowser && mainBrowser->brwsrMessage)
        rename(mainBrowser->brwsrMessage->BrowserTabs->tabBar());
}

void TForm1::ShowFocusBorders(bool show)
{
    for (QFrame *frame : {static_cast<QFrame *>(frmBlogTree1->vrtlBlogs),
                          frmItems1 ? static_cast<QFrame *>(frmItems1->vrtlBlogItems) : nullptr,
                          grabInfo ? static_cast<QFrame *>(grabInfo->info) : nullptr}) {
        if (!frame)
            continue;
        frame->setFrameShape(show ? QFrame::Box : QFrame::NoFrame);
        frame->setLineWidth(show ? 2 : 0);
    }
}
