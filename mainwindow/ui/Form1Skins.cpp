// Skins, colours and fonts of the main window.
#include "mainwindow/ui/Form1.h"

#include "core/qxPreferences.h"
#include "mainwindow/Skins.h"
#include "mainwindow/ui/IconTheme.h"
#include "mainwindow/ui/formBlogTree.h"

#include <QFileInfo>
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
    spLeft->setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; }").arg(face.name()));

    QTreeView *tree = frmBlogTree1->vrtlBlogs;
    tree->setStyleSheet(QStringLiteral("QTreeView { background: %1; }"
                                       "QTreeView::item { height: 20px; }"
                                       "QTreeView::item:selected { background: %2; color: white; }")
                            .arg(window.name(), selection.name()));
}

void TForm1::ApplyGridFont()
{
    ApplyFontName(FPreferences->GetGridFontFamily());
}

void TForm1::ApplyFontName(const QString &family)
{
    if (family.isEmpty())
        return;
    QFont font = frmBlogTree1->vrtlBlogs->font();
    font.setFamily(family);
    frmBlogTree1->vrtlBlogs->setFont(font);
}

void TForm1::ShowFocusBorders(bool show)
{
    frmBlogTree1->vrtlBlogs->setFrameShape(show ? QFrame::Box : QFrame::NoFrame);
    frmBlogTree1->vrtlBlogs->setLineWidth(show ? 2 : 0);
}
