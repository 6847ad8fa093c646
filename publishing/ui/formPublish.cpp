/*
 * Runs the blog post editor: title, blog chooser, tool bar, a visual editor with an HTML source
 * tab, and a row of enclosures. The constructor builds these in a fixed order, since the menus
 * reuse actions made for the tool bar and the editor is then given the menus. Loading a post fills
 * the controls and m_post; saving collects them again, writes the local store and takes a
 * fingerprint, which IsModified compares with the text shown. The chosen blog's name decides the
 * folders for pasted pictures and media, so BlogChanged has to follow a change of the chooser.
 */
#include "publishing/ui/formPublish.h"

#include "core/FileUtils.h"
#include "core/Stringutils.h"
#include "core/qxPreferences.h"
#include "htmledit/zpEditorQueries.h"
#include "htmledit/zpImage.h"
#include "htmledit/zpSpellSmartTags.h"
#include "htmledit/proofing/Spellers.h"
#include "htmledit/ui/SpellTextTarget.h"
#include "htmledit/ui/zpEditorActions.h"
#include "htmledit/ui/zpHtmlEditWidget.h"
#include "platform/ui/IconTable.h"
#include "platform/ui/Prompter.h"
#include "platform/rtl/Color.h"
#include "platform/rtl/DateTime.h"
#include "publishing/BlogSettings.h"
#include "publishing/LocalXML.h"
#include "publishing/PostContent.h"
#include "publishing/PublishItem.h"
#include "publishing/media/ui/formCaptureVideo.h"
#include "publishing/media/ui/formRecordPodCast.h"
#include "publishing/ui/formPostDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kTitleWarning = QStringLiteral("You need to specify a title");

// The chooser's picture of a blog kind (the host's image list is not ours: the style's icons).
QIcon blogIcon(const TCustomBlog *blog, const QStyle *style)
{
    switch (blog->Kind()) {
    case TBlogKind::Ftp:
        return style->standardIcon(QStyle::SP_DriveNetIcon);
    case TBlogKind::Blogger:
        return style->standardIcon(QStyle::SP_FileDialogInfoView);
    case TBlogKind::AtomQuillbox:
        return style->standardIcon(QStyle::SP_ComputerIcon);
    default:
        return QIcon();
    }
}

// The tool bar's picture of the program's "editor" image list; the style's own when not installed.
QIcon editorIcon(int index, QStyle::StandardPixmap fallback, const QStyle *style)
{
    const QString file = plat::IconFile(QStringLiteral("editor"), index);
    return QFileInfo(file).isFile() ? QIcon(file) : style->standardIcon(fallback);
}

// TColor keeps red in the lowest byte, the reverse of the usual RGB order: red 255, green 128 and
// blue 0 give 255 + 128 * 256 = 33023.
TColor toTColor(const QColor &colour)
{
    return TColor(colour.red() | (colour.green() << 8) | (colour.blue() << 16));
}

// Entries carry their blog as an untyped pointer, put there by fillChooser. The box does not own
// the blog, so the pointer is good only as long as the account list it came from. An index below
// 0, as in an empty box, gives null.
TCustomBlog *blogOfEntry(const QComboBox *box, int index)
{
    return index < 0 ? nullptr : static_cast<TCustomBlog *>(box->itemData(index).value<void *>());
}

// Makes the comments of "to" a copy of those of "from", dropping what was there. A source without
// a list, or with an empty one, leaves the target without a list, because EnsureComments is
// reached only when there is something to add. The two posts must be different objects: the reset
// comes first and would empty the source too.
void copyComments(const TPublishItem &from, TPublishItem &to)
{
    to.Comments.reset();
    if (!from.Comments)
        return;
    for (int i = 0; i < from.Comments->Count(); ++i) {
        const TBlogComment *c = from.Comments->GetItem(i);
        to.EnsureComments()->AddComment(c->AuthorName, c->AuthorEmail, c->AuthorUrl, c->Published, c->CommentId,
                                        c->DateCreated, c->Url, c->Body);
    }
}

// The frame's own copy of a stored post. The blog is left out: an account of the store's settings
// goes with the store.
std::unique_ptr<TPublishItem> copyOfPost(const TPublishItem &post)
{
    // Copied field by field, so a new field of TPublishItem that has to survive editing must be
    // added here as well. The comments are copied, while the enclosure is the same shared object
    // as the stored post's.
    auto copy = std::make_unique<TPublishItem>();
    copy->Content = post.Content;
    copy->Title = post.Title;
    copy->DateCreated = post.DateCreated;
    copy->Modified = post.Modified;
    copy->DateModified = post.DateModified;
    copy->AuthorEmail = post.AuthorEmail;
    copy->AuthorName = post.AuthorName;
    copy->Published = post.Published;
    copy->Guid = post.Guid;
    copy->Enclosure = post.Enclosure;
    copy->Url = post.Url;
    copy->PublishStatus = post.PublishStatus;
    copyComments(post, *copy);
    return copy;
}

} // namespace

TfrmPublish::TfrmPublish(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("publisher"));
    buildControls();
    buildToolBar();
    buildMenus();
    wireEditor();
    buildSpelling();
    m_post = std::make_unique<TPublishItem>();
    pcEditor->setCurrentWidget(tabPreview);
}

TfrmPublish::~TfrmPublish()
{
    try {
        m_loadedSettings.reset();
    } catch (...) {
    }
}

// The hint comes after setDefaultAction, which gives the button the action's text, icon and tool
// tip and would overwrite it. With an empty hint the action's own tool tip stays. The button goes
// to the end of the bar, so the order of the calls is the order on the screen.
QToolButton *TfrmPublish::button(const QString &name, const QString &hint, QAction *action)
{
    auto *b = new QToolButton(pnlMenu);
    b->setObjectName(name);
    if (action)
        b->setDefaultAction(action);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    b->setAutoRaise(true);
    pnlMenu->addWidget(b);
    return b;
}

// Lays out the frame from top to bottom and connects the signals last, after the tabs are added,
// so that building the controls runs none of the handlers. The chooser and the enclosure row start
// hidden: the first appears when there is more than one blog, the second when an enclosure is
// added.
void TfrmPublish::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);

    auto *titleRow = new QHBoxLayout;
    auto *titleLabel = new QLabel(QStringLiteral("Blog title"), this);
    edtBlogTitle = new QLineEdit(this);
    edtBlogTitle->setObjectName(QStringLiteral("edtBlogTitle"));
    titleLabel->setBuddy(edtBlogTitle);
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(edtBlogTitle, 1);
    pnlToolBarContainer = new QWidget(this);
    pnlToolBarContainer->setObjectName(QStringLiteral("pnlToolBarContainer"));
    auto *chooserRow = new QHBoxLayout(pnlToolBarContainer);
    chooserRow->setContentsMargins(0, 0, 0, 0);
    pnlBlogname = new QWidget(pnlToolBarContainer);
    pnlBlogname->setObjectName(QStringLiteral("pnlBlogname"));
    auto *nameRow = new QHBoxLayout(pnlBlogname);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->addWidget(new QLabel(QStringLiteral("Blogname"), pnlBlogname));
    cmbxeBlogNames = new QComboBox(pnlBlogname);
    cmbxeBlogNames->setObjectName(QStringLiteral("cmbxeBlogNames"));
    cmbxeBlogNames->setMinimumWidth(160);
    nameRow->addWidget(cmbxeBlogNames);
    chooserRow->addWidget(pnlBlogname);
    titleRow->addWidget(pnlToolBarContainer);
    pnlToolBarContainer->hide();
    layout->addLayout(titleRow);

    pnlMenu = new QToolBar(this);
    pnlMenu->setObjectName(QStringLiteral("pnlMenu"));
    pnlMenu->setIconSize(QSize(16, 16));
    layout->addWidget(pnlMenu);

    pcEditor = new QTabWidget(this);
    pcEditor->setObjectName(QStringLiteral("pcEditor"));
    pcEditor->setTabPosition(QTabWidget::South);
    tabPreview = new QWidget(pcEditor);
    tabPreview->setObjectName(QStringLiteral("tabPreview"));
    auto *previewLayout = new QVBoxLayout(tabPreview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    editor = new TzpHTMLEdit(tabPreview);
    editor->setObjectName(QStringLiteral("editor"));
    previewLayout->addWidget(editor);
    tabHTML = new QWidget(pcEditor);
    tabHTML->setObjectName(QStringLiteral("tabHTML"));
    auto *htmlLayout = new QVBoxLayout(tabHTML);
    htmlLayout->setContentsMargins(0, 0, 0, 0);
    rawHtml = new QPlainTextEdit(tabHTML);
    rawHtml->setObjectName(QStringLiteral("rawHtml"));
    rawHtml->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    htmlLayout->addWidget(rawHtml);
    pcEditor->addTab(tabPreview, QStringLiteral("  Preview  "));
    pcEditor->addTab(tabHTML, QStringLiteral("  HTML  "));
    layout->addWidget(pcEditor, 1);

    pnlEnclosure = new QWidget(this);
    pnlEnclosure->setObjectName(QStringLiteral("pnlEnclosure"));
    auto *enclosureRow = new QHBoxLayout(pnlEnclosure);
    enclosureRow->setContentsMargins(0, 0, 0, 0);
    enclosureRow->addWidget(new QLabel(QStringLiteral("Enclosures"), pnlEnclosure));
    lvEnclosure = new QListWidget(pnlEnclosure);
    lvEnclosure->setObjectName(QStringLiteral("lvEnclosure"));
    lvEnclosure->setFlow(QListView::LeftToRight);
    lvEnclosure->setMaximumHeight(44);
    lvEnclosure->setContextMenuPolicy(Qt::CustomContextMenu);
    enclosureRow->addWidget(lvEnclosure, 1);
    layout->addWidget(pnlEnclosure);
    pnlEnclosure->hide();

    connect(edtBlogTitle, &QLineEdit::textChanged, this, [this] { m_titleEdited = true; });
    connect(cmbxeBlogNames, &QComboBox::currentIndexChanged, this, [this] { BlogChanged(); });
    connect(pcEditor, &QTabWidget::currentChanged, this, [this](int index) { pcEditorChange(index); });
}

void TfrmPublish::buildToolBar()
{
    QStyle *s = style();
    aPublishSave = new QAction(editorIcon(0, QStyle::SP_DialogSaveButton, s), QStringLiteral("Save locally"), this);
    aPublishSave->setObjectName(QStringLiteral("aPublishSave"));
    aPublishSave->setShortcut(QKeySequence::Save);
    // Limits the shortcut to times when the focus is in this frame or one of its children. A
    // shortcut works only for an action that belongs to a widget, hence the addAction below.
    aPublishSave->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(aPublishSave);
    connect(aPublishSave, &QAction::triggered, this, [this] { aPublishSaveExecute(); });
    aEditModeOff = new QAction(editorIcon(1, QStyle::SP_DialogCloseButton, s), QStringLiteral("Turn editmode off"), this);
    aEditModeOff->setObjectName(QStringLiteral("aEditModeOff"));
    connect(aEditModeOff, &QAction::triggered, this, [this] {
        if (m_host)
            m_host->SetEditMode(false);
    });
    button(QStringLiteral("tbSave"), QStringLiteral("Save locally"), aPublishSave);
    button(QStringLiteral("tbEditMode"), QStringLiteral("Turn editmode off"), aEditModeOff);
    pnlMenu->addSeparator();

    // The editor actions: one set for this editor, under their form names.
    actions = new TzpHtmlEditActionList(this);
    // Creates the standard editor actions. The lookups by object name below, and those in
    // buildMenus, find them among the frame's children only after this call.
    CreateHtmlEditActions(*actions, this);
    actions->SetEditor(editor);
    const auto action = [this](const char *name) { return findChild<QAction *>(QLatin1String(name)); };
    const auto icon = [](int index, QStyle::StandardPixmap fallback, QStyle *st) {
        return editorIcon(index, fallback, st);
    };
    // One row per button: its object name, the name of the editor action behind it, the icon
    // number in the "editor" list, and whether it is a formatting button, which is disabled while
    // the HTML source is shown.
    const struct {
        const char *button;
        const char *action;
        int icon;
        bool formatting;
    } bound[] = {
        {"tbBold", "zpBoldAction1", 2, true},
        {"tbItalics", "zpItalicAction1", 3, true},
        {"tbUnderline", "zpUnderlineAction1", 4, true},
        {"tbAlignLeft", "zpAlignLeft1", 5, true},
        {"tbAlignCenter", "zpAlignCenter1", 6, true},
        {"tbAlignRight", "zpAlignRight1", 7, true},
        {"tbCopy", "zpClipboardCopyAction1", 8, false},
        {"tbCut", "zpClipboardCutAction1", 9, false},
        {"tbPaste", "zpClipboardPasteAction1", 10, false},
    };
    for (const auto &b : bound) {
        QAction *a = action(b.action);
        if (!a)
            continue;
        if (a->icon().isNull())
            a->setIcon(icon(b.icon, QStyle::SP_FileIcon, s));
        QToolButton *tb = button(QLatin1String(b.button), QString(), a);
        if (b.formatting)
            m_formatting << tb;
        if (QLatin1String(b.button) == QLatin1String("tbAlignRight") ||
            QLatin1String(b.button) == QLatin1String("tbPaste"))
            pnlMenu->addSeparator();
    }
    // Makes a button with an action of the frame's own, for work that the editor actions do not
    // cover. The action is named "a_" plus the button's name, so the two can be looked up
    // separately. Passing false for formatting leaves the button out of the group that is disabled
    // while the HTML tab is in front.
    const auto own = [&](const char *name, const QString &caption, int theme, QStyle::StandardPixmap fallback,
                         std::function<void()> run, bool formatting) {
        auto *a = new QAction(icon(theme, fallback, s), caption, this);
        a->setObjectName(QStringLiteral("a_") + QLatin1String(name));
        connect(a, &QAction::triggered, this, std::move(run));
        QToolButton *tb = button(QLatin1String(name), caption, a);
        if (formatting)
            m_formatting << tb;
        return tb;
    };
    own("tbAddImage", QStringLiteral("Insert picture"), 11, QStyle::SP_FileDialogContentsView,
        [this] { tbAddImageClick(); }, true);
    own("tbHr", QStringLiteral("Insert line"), 12, QStyle::SP_TitleBarShadeButton,
        [this] { aPublishHRExecute(); }, true);
    // Media: the menus of the blog's media folder ("More..." picks any file).
    pmnFlashMenu = new QMenu(this);
    pmnFlashMenu->setObjectName(QStringLiteral("pmnFlashMenu"));
    pmnPodcast = new QMenu(this);
    pmnPodcast->setObjectName(QStringLiteral("pmnPodcast"));
    // The button records (a camera video, a podcast); its arrow opens the menu of files.
    QToolButton *flash = own("tbFlash", QStringLiteral("Insert video"), 13, QStyle::SP_MediaPlay,
                             [this] { aCaptureVideoExecute(); }, true);
    flash->setMenu(pmnFlashMenu);
    flash->setPopupMode(QToolButton::MenuButtonPopup);
    QToolButton *mp3 = own("tbMp3", QStringLiteral("Insert audio"), 14, QStyle::SP_MediaVolume,
                           [this] { aRecordSoundExecute(); }, true);
    mp3->setMenu(pmnPodcast);
    mp3->setPopupMode(QToolButton::MenuButtonPopup);
    pnlMenu->addSeparator();
    zpFontColor = new QAction(icon(15, QStyle::SP_DesktopIcon, s), QStringLiteral("Font color"), this);
    zpFontColor->setObjectName(QStringLiteral("zpFontColor"));
    connect(zpFontColor, &QAction::triggered, this, [this] {
        const int colour = ChooseColor();
        if (colour != clNone)
            SetFontColor(colour);
    });
    zpBackGroundColor =
        new QAction(icon(16, QStyle::SP_DesktopIcon, s), QStringLiteral("Background color"), this);
    zpBackGroundColor->setObjectName(QStringLiteral("zpBackGroundColor"));
    connect(zpBackGroundColor, &QAction::triggered, this, [this] {
        const int colour = ChooseColor();
        if (colour != clNone)
            SetBackColor(colour);
    });
    m_formatting << button(QStringLiteral("tbFontColor"), QStringLiteral("Font color"), zpFontColor);
    m_formatting << button(QStringLiteral("tbBackground"), QStringLiteral("Background color"), zpBackGroundColor);
    own("tbFont", QStringLiteral("Choose font"), 17, QStyle::SP_FileDialogDetailedView,
        [this] { tbFontClick(); }, false);
    pnlMenu->addSeparator();
    const struct {
        const char *button, *action;
        int icon;
    } lists[] = {{"tbIndent", "zpIncreaseListIndent1", 18}, {"tbOutdent", "zpDecreaseListIndent1", 19},
                 {"tbOrderedList", "zpOrderedList1", 20},   {"tbUnorderedList", "zpUnorderedList1", 21},
                 {"tbShowTags", "zpRevealTags1", 22}};
    for (const auto &b : lists) {
        if (QAction *a = action(b.action)) {
            if (a->icon().isNull())
                a->setIcon(icon(b.icon, QStyle::SP_ArrowRight, s));
            button(QLatin1String(b.button), QString(), a);
        }
    }
    own("tbAddUrl", QStringLiteral("Add url"), 23, QStyle::SP_DirLinkIcon, [this] { tbAddUrlClick(); },
        false);
}

// Builds the context menus that wireEditor hands to the editor, and the one of the enclosure list.
// It needs aPublishSave and the editor actions, so buildToolBar must have run before.
void TfrmPublish::buildMenus()
{
    pmnVisualEdit = new QMenu(this);
    pmnVisualEdit->setObjectName(QStringLiteral("pmnVisualEdit"));
    miCopy = pmnVisualEdit->addAction(QStringLiteral("Copy"), this, [this] { CopyText(); });
    miCopy->setObjectName(QStringLiteral("miCopy"));
    miCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    miPaste = pmnVisualEdit->addAction(QStringLiteral("Paste"), this, [this] { PasteText(); });
    miPaste->setObjectName(QStringLiteral("miPaste"));
    miPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    miCut = pmnVisualEdit->addAction(QStringLiteral("Cut"), this, [this] { editor->Edit().CutToClipboard(); });
    miCut->setObjectName(QStringLiteral("miCut"));
    miCut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    pmnVisualEdit->addSeparator();
    pmnVisualEdit->addAction(aPublishSave);
    // The menu's shortcuts are the editor's own keys: shown only.
    for (QAction *a : {miCopy, miPaste, miCut})
        a->setShortcutContext(Qt::WidgetShortcut);

    pm_Image = new QMenu(this);
    pm_Image->setObjectName(QStringLiteral("pm_Image"));
    pm_Image->addAction(QStringLiteral("Align left"), this, [this] { AlignSelectedImage(0); })
        ->setObjectName(QStringLiteral("mi_AlignLeft"));
    pm_Image->addAction(QStringLiteral("Align middle"), this, [this] { AlignSelectedImage(2); })
        ->setObjectName(QStringLiteral("mi_AlignMiddle"));
    pm_Image->addAction(QStringLiteral("Align right"), this, [this] { AlignSelectedImage(1); })
        ->setObjectName(QStringLiteral("mi_AlignRight"));
    pm_Image->addSeparator();
    pm_Image->addAction(QStringLiteral("Delete"), this, [this] { mi_DeleteImageClick(); })
        ->setObjectName(QStringLiteral("mi_DeleteImage"));
    pm_Image->addSeparator();
    pm_Image->addAction(QStringLiteral("Restore original size"), this, [this] { mi_RestoreOriginalSizeClick(); })
        ->setObjectName(QStringLiteral("mi_RestoreOriginalSize"));
    pm_Image->addAction(QStringLiteral("Alternate text"), this, [this] { Alternatetext1Click(); })
        ->setObjectName(QStringLiteral("Alternatetext1"));

    pmLink = new QMenu(this);
    pmLink->setObjectName(QStringLiteral("pmLink"));
    pmLink->addAction(QStringLiteral("Remove Url"), this, [this] { RemoveUrl1Click(); })
        ->setObjectName(QStringLiteral("RemoveUrl1"));

    // In a table: the editor's own clipboard and formatting actions, as the tool bar has them.
    pmTable = new QMenu(this);
    pmTable->setObjectName(QStringLiteral("pmTable"));
    // A null entry marks a separator, so the loop tests for it before looking up the name. The
    // actions are shared with the tool bar, so enabling or checking one shows in both places.
    const char *tableActions[] = {"zpClipboardCutAction1", "zpClipboardCopyAction1", "zpClipboardPasteAction1", nullptr,
                                  "zpBoldAction1",         "zpItalicAction1",        "zpUnderlineAction1",      nullptr,
                                  "zpAlignLeft1",          "zpAlignCenter1",         "zpAlignRight1"};
    for (const char *name : tableActions) {
        if (!name)
            pmTable->addSeparator();
        else if (QAction *a = findChild<QAction *>(QLatin1String(name)))
            pmTable->addAction(a);
    }
    // Their states as at the caret now (the right click moved it).
    connect(pmTable, &QMenu::aboutToShow, this, [this] { actions->UpdateActions(); });

    pmnEnclosure = new QMenu(this);
    pmnEnclosure->setObjectName(QStringLiteral("pmnEnclosure"));
    pmnEnclosure->addAction(QStringLiteral("Play"), this, [this] {
        if (QListWidgetItem *item = lvEnclosure->currentItem())
            QDesktopServices::openUrl(QUrl(item->data(Qt::UserRole + 1).toString()));
    });
    pmnEnclosure->addAction(QStringLiteral("Delete"), this, [this] {
        if (QListWidgetItem *item = lvEnclosure->currentItem())
            delete item;
    });
    connect(lvEnclosure, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmnEnclosure->popup(lvEnclosure->viewport()->mapToGlobal(at)); });
    connect(lvEnclosure, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem *item) {
        QDesktopServices::openUrl(QUrl(item->data(Qt::UserRole + 1).toString()));
    });
}

// Each event is a plain function with a context pointer, so the lambdas capture nothing and reach
// the frame through self. Events that do not need the frame pass a null context, and their
// functions must not use that argument.
void TfrmPublish::wireEditor()
{
    TzpHTMLEditBase &e = editor->Edit();
    e.ShowDocumentFrame = true;
    e.MaxWordWidth = 300;
    e.EditingOptions.AllowMultipleSpaces = true;
    editor->PopupMenu = pmnVisualEdit;
    editor->LinkPopupMenu = pmLink;
    editor->ImagePopupMenu = pm_Image;
    editor->TablePopupMenu = pmTable;
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A picture can be moved and resized once it has an address.
    e.OnImageSelected = TzpImageSelectedEvent(
        [](void *, TzpHTMLEditBase *, TzpImage *image, bool &resizable, bool &movable) {
            resizable = movable = image && !image->GetSrc().isEmpty();
        },
        nullptr);
    // Media elements and other tags the editor does not lay out are kept as they are.
    e.OnSupportedCustomTag = TzpSupportedCustomTagEvent(
        [](void *, TzpHTMLEditBase *, const TzpMarkupTag &, bool &supported) { supported = true; }, nullptr);
    // Local pictures show when the user picked them for this post or they lie in the post store.
    e.OnInitiateImageRequesting = TzpInitiateImageRequestingEvent(
        [](void *self, TzpHTMLEditBase *, const TImageIDArray &) { static_cast<TfrmPublish *>(self)->beginImageBatch(); },
        this);
    e.OnRequestImage = TzpRequestImageEvent(
        [](void *self, TzpHTMLEditBase *sender, int32_t imageId, int32_t, int32_t, QImage &picture,
           std::shared_ptr<void> &) { static_cast<TfrmPublish *>(self)->requestImage(*sender, imageId, picture); },
        this);
    e.OnDoneRequestingImages = TzpEditNotifyEvent(
        [](void *self, TzpHTMLEditBase *) { static_cast<TfrmPublish *>(self)->endImageBatch(); }, this);
    // A picture shown smaller than it is: the same area average that shrinks it on save, so the
    // editor shows what the post will show. Larger sizes and pictures with transparency are the
    // control's own scaling.
    e.OnRequestResizedGraphic = TzpRequestResizedGraphicEvent(
        [](void *, TzpHTMLEditBase *sender, const QString &source, int32_t width, int32_t height, QImage &picture) {
            // Returning without setting picture leaves the scaling to the control. That covers a
            // picture not in the cache, one with transparency, a size of zero or below, and a
            // width not smaller than the original's.
            const QImage *original = sender->ImageCache ? sender->ImageCache->GetGraphic(source) : nullptr;
            if (!original || original->isNull() || original->hasAlphaChannel() || width <= 0 || height <= 0 ||
                width >= original->width())
                return;
            QImage shrunk = TPostPictures::DownscaleBitmap(*original, width);
            if (shrunk.isNull())
                return;
            // DownscaleBitmap is given only the width, so its height can differ from the one asked
            // for; the result is then stretched to fit exactly.
            if (shrunk.height() != height)
                shrunk = shrunk.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            picture = std::move(shrunk);
        },
        nullptr);
    // The clipboard: a picture or picture files paste as pictures of the blog.
    e.OnCanPasteFromClipboard = TzpHandledEvent(
        [](void *self, TzpHTMLEditBase *, bool &canPaste) {
            canPaste = canPaste || static_cast<TfrmPublish *>(self)->clipboardHasPictures();
        },
        this);
    e.OnPasteFromClipboard = TzpHandledEvent(
        [](void *self, TzpHTMLEditBase *, bool &handled) { handled = static_cast<TfrmPublish *>(self)->pastePictures(); },
        this);
    e.OnPasteImageFromClipboard = TzpPasteImageEvent(
        [](void *self, TzpHTMLEditBase *, TzpMarkupTag &tag, QString &) {
            static_cast<TfrmPublish *>(self)->pasteImageTag(tag);
        },
        this);
    try {
        m_spelling = InstallSpellingSmartTags(e, 1033);
    } catch (const std::exception &) {
        m_spelling = nullptr; // no speller: the editor works without marks
    }
}

// ---------------------------------------------------------------- pictures of the editor

void TfrmPublish::beginImageBatch()
{
    // A repeated begin is ignored. Override cursors form a stack, so a second push without a
    // second restore would leave the wait cursor on.
    if (m_imageBatch)
        return;
    m_imageBatch = true;
    // The real path of the store is worked out once for the whole batch instead of once per
    // picture. It is empty when the folder does not exist, and then only picked pictures are
    // shown.
    m_batchStore = QFileInfo(m_dataFolder + QStringLiteral("publish")).canonicalFilePath();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TfrmPublish::endImageBatch()
{
    if (!m_imageBatch)
        return;
    m_imageBatch = false;
    m_batchStore.clear();
    QApplication::restoreOverrideCursor();
}

// Loads the picture for one cache entry, or leaves picture untouched when the entry is unknown,
// its address has no local path or no file is there. A request outside a batch works too, at the
// price of resolving the store folder for that one picture.
void TfrmPublish::requestImage(TzpHTMLEditBase &sender, int32_t imageId, QImage &picture)
{
    TzpImageCacheElement element;
    if (!sender.ImageCache || !sender.ImageCache->FindById(imageId, element))
        return;
    const QString path = TPostPictures::LocalPathOf(element.Source);
    // The canonical path has links and ".." resolved, so a path that starts in the store but leads
    // out of it is judged by where it really ends. It is empty for a file that does not exist.
    const QString canonical = path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return;
    const QString store =
        m_imageBatch ? m_batchStore : QFileInfo(m_dataFolder + QStringLiteral("publish")).canonicalFilePath();
    // The slash after the store matters: without it a neighbouring folder such as "publish2" would
    // match the prefix "publish" too. An empty store is ruled out first, since the prefix would
    // then be a lone slash.
    if (pictures.Picked.contains(canonical) || (!store.isEmpty() && canonical.startsWith(store + u'/')))
        picture.load(canonical);
}

namespace {

// The suffix is compared in lower case, so "Photo.JPG" counts. isFile is false for a folder with
// such a name and for a file that is gone.
bool isPictureFileUrl(const QUrl &url)
{
    static const QStringList suffixes = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                         QStringLiteral("gif"), QStringLiteral("bmp")};
    return url.isLocalFile() && suffixes.contains(QFileInfo(url.toLocalFile()).suffix().toLower()) &&
           QFileInfo(url.toLocalFile()).isFile();
}

// Picture files of the clipboard (a file manager's copy): all of its addresses must be pictures.
QList<QUrl> pictureFiles(const QMimeData *data)
{
    // HTML on the clipboard takes precedence, so its text is not passed over in favour of the
    // files. One address that is not a picture file empties the whole result, which leaves a mixed
    // copy to the editor.
    if (!data || !data->hasUrls() || data->hasHtml())
        return {};
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls)
        if (!isPictureFileUrl(url))
            return {};
    return urls;
}

} // namespace

// Answers for the cases that pastePictures handles, so the two must change together; otherwise
// Paste could be offered and do nothing. Without a chosen blog there is no folder to store a
// picture in, so the answer is no.
bool TfrmPublish::clipboardHasPictures() const
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data || m_blogName.isEmpty())
        return false;
    return (data->hasImage() && !data->hasHtml()) || !pictureFiles(data).isEmpty();
}

// Stores the clipboard's pictures in the blog's folder and inserts a reference to each copy, in
// clipboard order. Files are tried before image data, because a clipboard may carry both. A file
// that cannot be stored is left out and the others still go in; the result is true when at least
// one was stored.
bool TfrmPublish::pastePictures()
{
    // Pasted HTML is the editor's; its pictures come through pasteImageTag.
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data || data->hasHtml() || m_blogName.isEmpty())
        return false;
    QStringList stored;
    const QList<QUrl> files = pictureFiles(data);
    if (!files.isEmpty()) {
        for (const QUrl &url : files) {
            const QString copy = TPostPictures::StorePastedFile(url.toLocalFile(), m_dataFolder, m_blogName);
            if (!copy.isEmpty())
                stored << copy;
        }
    } else if (data->hasImage()) {
        const QString copy =
            TPostPictures::StorePastedPicture(qvariant_cast<QImage>(data->imageData()), m_dataFolder, m_blogName);
        if (!copy.isEmpty())
            stored << copy;
    }
    // Not selected: the caret stays after the pictures, for typing or pasting on. Picked as well:
    // saved to another blog, the post takes them along into that blog's folder.
    for (const QString &copy : stored) {
        // Picked before inserting, because the insertion can make the editor request the picture,
        // and requestImage shows only picked files and files in the store.
        pictures.AddPicked(copy);
        editor->Edit().InsertImage(post_content::FileAddress(copy), 2, QString(), QString(), 0, 0, false, QString());
    }
    return !stored.isEmpty();
}

// Rewrites the src of one image tag in pasted HTML. Each early return leaves the tag as it came:
// no blog is chosen, embedded data is not marked as base64, or no copy was stored, which includes
// an address without a local path.
void TfrmPublish::pasteImageTag(TzpMarkupTag &tag)
{
    // A picture of pasted HTML that lies on this computer or in the HTML itself goes into the blog's
    // pictures folder now; a web address stays as it is (nothing is fetched).
    if (m_blogName.isEmpty())
        return;
    const QString source = tag.GetAttribute(QStringLiteral("src"));
    QString copy;
    if (source.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive)) {
        // A data address is a header, a comma and the data; for a PNG the header can read
        // "data:image/png;base64". The part before the comma must end in ";base64", and data in
        // another encoding is not decoded.
        const int comma = source.indexOf(u',');
        if (comma < 0 || !source.left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
            return;
        const QImage picture = QImage::fromData(QByteArray::fromBase64(source.mid(comma + 1).toLatin1()));
        copy = TPostPictures::StorePastedPicture(picture, m_dataFolder, m_blogName);
    } else {
        const QString path = TPostPictures::LocalPathOf(source);
        if (!path.isEmpty())
            copy = TPostPictures::StorePastedFile(path, m_dataFolder, m_blogName);
    }
    if (copy.isEmpty())
        return;
    pictures.AddPicked(copy);
    tag.SetAttribute(QStringLiteral("src"), post_content::FileAddress(copy));
}

// ---------------------------------------------------------------- blogs

void TfrmPublish::fillChooser(TBlogs &blogs)
{
    // Clearing and adding both change the current entry, and each change would run BlogChanged on
    // a half-filled box. The callers therefore choose the entry and call BlogChanged themselves.
    // The entries point into blogs, which has to outlive them.
    const QSignalBlocker block(cmbxeBlogNames);
    cmbxeBlogNames->clear();
    for (int i = 0; i < blogs.Count(); ++i) {
        TCustomBlog *blog = blogs.GetItem(i);
        cmbxeBlogNames->addItem(blogIcon(blog, style()), blog->Name, QVariant::fromValue(static_cast<void *>(blog)));
    }
}

// Takes over a new account list without owning it; a null list changes nothing. The signals are
// blocked while the entry is restored, and BlogChanged runs once at the end even when the index is
// unchanged, because the blog behind it may be another one.
void TfrmPublish::SetBlogs(TBlogs *blogs)
{
    if (!blogs)
        return;
    // A post being written keeps its blog when the accounts are read again and it is still there.
    const QString chosen = cmbxeBlogNames->currentIndex() >= 0 ? cmbxeBlogNames->currentText() : QString();
    fillChooser(*blogs);
    pnlToolBarContainer->setVisible(blogs->Count() > 1);
    if (cmbxeBlogNames->count() > 0) {
        const QSignalBlocker block(cmbxeBlogNames);
        const int again = chosen.isEmpty() ? -1 : cmbxeBlogNames->findText(chosen, Qt::MatchFixedString);
        cmbxeBlogNames->setCurrentIndex(again >= 0 ? again : 0);
    }
    BlogChanged();
}

// Reads the accounts from the data folder into settings of the frame's own. The chooser is
// refilled or cleared before m_loadedSettings is replaced, because entries of an earlier load
// point into the old settings, which the assignment frees. Without accounts the user is offered
// the blog settings through the host.
void TfrmPublish::aPublishLoadExecute()
{
    auto settings = std::make_unique<TBlogSettings>(m_dataFolder);
    settings->Load();
    m_blogsLoaded = true;
    if (settings->Blogs.Count() > 0) {
        fillChooser(settings->Blogs);
        pnlBlogname->setVisible(cmbxeBlogNames->count() > 1);
        pnlToolBarContainer->setVisible(cmbxeBlogNames->count() > 1);
        cmbxeBlogNames->setCurrentIndex(0);
        m_loadedSettings = std::move(settings);
        // Called directly, because the first entry is already current after filling and
        // setCurrentIndex(0) then raises no signal.
        BlogChanged();
        return;
    }
    const QSignalBlocker block(cmbxeBlogNames);
    cmbxeBlogNames->clear();
    m_loadedSettings = std::move(settings);
    if (plat::AskQuestion(QStringLiteral("No blog specified! Do you want to specify one now?"),
                          plat::pbYes | plat::pbNo | plat::pbCancel, plat::pbYes, QString(),
                          plat::PromptKind::Information) == plat::mrYes &&
        m_host)
        m_host->RunBlogSettings();
    if (m_post)
        m_savedFingerprint = post_content::Fingerprint(m_post->Content.trimmed());
}

void TfrmPublish::BlogChanged()
{
    // No entry (the last blog was deleted): no blog's folders either.
    TCustomBlog *blog = blogOfEntry(cmbxeBlogNames, cmbxeBlogNames->currentIndex());
    // The picture and media folders are built from the trimmed name; when it is empty, pasting
    // pictures and listing media are off. Both menus are rebuilt because they list the files of
    // this blog's folder.
    m_blogName = blog ? blog->Name.trimmed() : QString();
    BuildVideoMenu();
    BuildAudioMenu();
}

// ---------------------------------------------------------------- posts

TCustomBlog *TfrmPublish::NewPost(TCustomBlog *blog)
{
    if (m_host)
        m_host->SetEditMode(true);
    // A given blog is looked up by its link, and the caller's own pointer is returned, not the
    // entry's. When it is not in the chooser the result is null and the chooser stays as it was.
    // Without a given blog the first entry is taken, or null when there is none.
    TCustomBlog *result = nullptr;
    if (blog) {
        for (int i = 0; i < cmbxeBlogNames->count(); ++i) {
            TCustomBlog *entry = blogOfEntry(cmbxeBlogNames, i);
            if (entry && entry->Link == blog->Link) {
                const QSignalBlocker block(cmbxeBlogNames);
                cmbxeBlogNames->setCurrentIndex(i);
                result = blog;
                break;
            }
        }
    } else if (cmbxeBlogNames->count() > 0) {
        const QSignalBlocker block(cmbxeBlogNames);
        cmbxeBlogNames->setCurrentIndex(0);
        result = blogOfEntry(cmbxeBlogNames, 0);
    }
    edtBlogTitle->clear();
    edtBlogTitle->setStyleSheet(QString());
    editor->Edit().SetHtml(QString());
    // Emptied before ShowPreviewTab: leaving the HTML tab loads text left in this box into the
    // editor, which would bring the old post back.
    rawHtml->clear();
    m_post.reset();
    // A new post starts without the enclosures of the one before (they would be attached to it).
    lvEnclosure->clear();
    pnlEnclosure->hide();
    pictures.Picked.clear();
    m_savedFingerprint.clear();
    ShowPreviewTab();
    BlogChanged();
    return result;
}

void TfrmPublish::EditPost(const TPublishItem *post)
{
    LoadPost(post);
}

QString TfrmPublish::CurrentGuid() const
{
    return m_post ? m_post->Guid : QString();
}

// Takes over what may have changed in the store while this post is open: its address, published
// state and comments. A stored post with another id is ignored, and so is the call while the open
// post has no id yet.
void TfrmPublish::StoredPostReloaded(const TPublishItem &stored)
{
    if (!m_post || m_post->Guid.isEmpty() || stored.Guid != m_post->Guid)
        return;
    // The editor's text and title are the user's; the rest is the store's.
    m_post->Url = stored.Url;
    m_post->Published = stored.Published;
    m_post->PublishStatus = stored.PublishStatus;
    copyComments(stored, *m_post);
}

// Shows a stored post and keeps a copy of it, so the caller's object is not needed afterwards. A
// null post changes nothing. The chosen blog is the one with the same name, letter case aside;
// failing that it is the first entry, or none in an empty chooser.
void TfrmPublish::LoadPost(const TPublishItem *post)
{
    if (!post)
        return;
    try {
        m_savedFingerprint = post_content::Fingerprint(post->Content.trimmed());
    } catch (...) {
    }
    m_post = copyOfPost(*post);
    edtBlogTitle->setText(post->Title);
    lvEnclosure->clear();
    pnlEnclosure->hide();
    if (post->Enclosure) {
        // The caption is the last part of the address, decoded: "media\my%20talk.mp3" shows as "my
        // talk.mp3". Backslashes are turned first, so that both kinds of path are split the same
        // way.
        QString name = post->Enclosure->Url;
        name.replace(u'\\', u'/');
        addEnclosure(post->Enclosure, QUrl::fromPercentEncoding(name.section(u'/', -1).toUtf8()));
    }
    int chosen = cmbxeBlogNames->count() > 0 ? 0 : -1;
    if (post->Blog)
        for (int i = 0; i < cmbxeBlogNames->count(); ++i)
            if (cmbxeBlogNames->itemText(i).compare(post->Blog->Name, Qt::CaseInsensitive) == 0) {
                chosen = i;
                break;
            }
    cmbxeBlogNames->setCurrentIndex(chosen);
    try {
        editor->Edit().LoadHtml(post_content::CleanContent(post->Content), true, false);
    } catch (const std::exception &) {
    }
    // Reopened as saved: the fingerprint of what the editor shows now is the saved state.
    try {
        // The editor writes HTML in its own form, so its output can differ from the stored text
        // without an edit. Taking the fingerprint from the editor keeps an untouched post from
        // looking modified.
        m_savedFingerprint = post_content::Fingerprint(editor->Edit().GetBodyHtml().trimmed());
    } catch (...) {
    }
    ShowPreviewTab();
}

// Loads the given HTML into the editor, wrapped in a paragraph. If loading throws, or leaves no
// text to see, the content is loaded again with its tags stripped and the rest escaped, so that at
// least the words arrive. A failure of the last attempt is swallowed, so the caller learns nothing
// of it.
void TfrmPublish::InsertContent(const QString &html)
{
    SetFormattingEnabled(true);
    const QString cleaned = post_content::CleanContent(html);
    TzpHTMLEditBase &e = editor->Edit();
    try {
        e.LoadHtml(QStringLiteral("<p>") + cleaned + QStringLiteral("</p>"), true, true);
        if (e.GetPlainText().trimmed().isEmpty())
            e.LoadHtml(QStringLiteral("<p>") + TStringutils().StripHtmlTags(cleaned).toHtmlEscaped() +
                           QStringLiteral("</p>"),
                       true, false);
    } catch (const std::exception &) {
        try {
            e.LoadHtml(QStringLiteral("<p>") + TStringutils().StripHtmlTags(cleaned).toHtmlEscaped() +
                           QStringLiteral("</p>"),
                       true, false);
        } catch (const std::exception &) {
        }
    }
}

// Blanks alone do not count as a title. A missing one is shown by a yellow box as well as by the
// warning; NewPost takes the colour away again.
bool TfrmPublish::CheckTitle()
{
    if (!edtBlogTitle->text().trimmed().isEmpty())
        return true;
    plat::ShowWarning(kTitleWarning);
    edtBlogTitle->setFocus();
    edtBlogTitle->setStyleSheet(QStringLiteral("QLineEdit { background: #ffff00; }"));
    return false;
}

void TfrmPublish::aPublishSaveExecute()
{
    if (!CheckTitle())
        return;
    try {
        SavePost();
        if (m_post)
            m_post->Modified = true;
    } catch (const std::exception &e) {
        plat::ShowError(QStringLiteral("The post was not saved: ") + QString::fromUtf8(e.what()));
        return;
    }
    if (m_host)
        m_host->PostSaved();
}

void TfrmPublish::SavePost()
{
    if (rawHtml->isVisible() || pcEditor->currentWidget() == tabHTML)
        pcEditor->setCurrentWidget(tabPreview); // the source view's edits reach the editor first
    if (cmbxeBlogNames->count() > 0 && cmbxeBlogNames->currentIndex() < 0)
        cmbxeBlogNames->setCurrentIndex(0);
    if (cmbxeBlogNames->count() == 0) {
        const int answer = plat::AskQuestion(
            QStringLiteral("No blog found. Do you want to create one now?\r\rNote: if you do not create one now, you "
                           "wont be able to save your blog entry"),
            plat::pbYes | plat::pbNo | plat::pbCancel, plat::pbYes, QString(), plat::PromptKind::Information);
        if (answer == plat::mrYes && m_host)
            m_host->RunBlogSettings();
        // The settings dialog may have led to a refilled chooser through SetBlogs, so the count is
        // read again instead of relying on the answer given.
        if (cmbxeBlogNames->count() == 0) {
            plat::ShowWarning(QStringLiteral("You did not create a blog, your entry will not be saved."));
            return;
        }
        if (cmbxeBlogNames->currentIndex() < 0)
            cmbxeBlogNames->setCurrentIndex(0);
    }
    TCustomBlog *blog = blogOfEntry(cmbxeBlogNames, cmbxeBlogNames->currentIndex());

    // Everything that can fail comes before the post changes: a failed save leaves it as it was.
    const QString content = pictures.PrepareContentForSave(editor->Edit().GetBodyHtml(), m_dataFolder, blog->Name);
    const QString plainText = editor->Edit().GetPlainText();

    if (!m_post) {
        m_post = std::make_unique<TPublishItem>();
        m_post->Title = QStringLiteral("Blog title");
        m_post->DateCreated = plat::Now();
        m_post->Modified = false;
        m_post->DateModified = 0;
    }
    TPublishItem &post = *m_post;
    post.Title = post_content::CleanTitle(edtBlogTitle->text());
    // The id is given once and kept by later saves; the store uses it to find the earlier version.
    if (post.Guid.isEmpty())
        post.Guid = TPublishItem::NewGuid();
    post.AuthorName = blog->AuthorName;
    post.AuthorEmail = blog->AuthorEmail;
    post.Content = content;
    post.Published = false;
    if (m_titleEdited)
        post.DateModified = plat::Now();

    // A separate record goes to the store. It carries the blog, which is not put into m_post here,
    // as the chooser's blogs can be replaced while the post stays open.
    TPublishItem record;
    record.DateCreated = post.DateCreated;
    record.Blog = blog;
    record.AuthorName = post.AuthorName;
    record.AuthorEmail = post.AuthorEmail;
    record.Title = post.Title;
    record.Content = post.Content;
    record.DateModified = post.DateModified;
    record.Published = post.Published;
    record.Url = post.Url;
    record.Guid = post.Guid;
    copyComments(post, record);
    // One enclosure is saved with a post, the first of the list. The cast must name exactly the
    // type that addEnclosure stored, since a void pointer carries no type to check.
    if (lvEnclosure->count() > 0) {
        const auto *holder = static_cast<std::shared_ptr<TRSSItemEnclosure> *>(
            lvEnclosure->item(0)->data(Qt::UserRole).value<void *>());
        if (holder && *holder) {
            record.Enclosure = *holder;
            post.Enclosure = *holder;
        }
    }

    {
        // Deleting by id before adding replaces the earlier version; adding alone would leave two
        // posts with one id. The month file is chosen by the creation date, so a post edited
        // months later stays in the file it began in. The braces end the store's life before the
        // host is called.
        TLocalXML store(m_dataFolder);
        store.DeleteItemByGuid(record.Guid);
        store.AddItem(&record);
        store.SaveMonthFile(record.DateCreated);
    }
    if (m_host)
        m_host->LearnPostText(plainText);
    try {
        // Taken from the editor and not from content, whose picture addresses may have been
        // changed for saving; IsModified compares with the editor's HTML.
        m_savedFingerprint = post_content::Fingerprint(editor->Edit().GetBodyHtml().trimmed());
    } catch (...) {
    }
}

// Compares a fingerprint of the trimmed HTML in the front tab with the one from the last load or
// save. A preview with neither text nor a picture counts as unmodified, which covers an untouched
// new post. If the comparison fails the answer is true, so that unsaved work is not mistaken for
// saved.
bool TfrmPublish::IsModified()
{
    try {
        if (pcEditor->currentWidget() == tabHTML)
            return post_content::Fingerprint(rawHtml->toPlainText().trimmed()) != m_savedFingerprint &&
                   !rawHtml->toPlainText().trimmed().isEmpty();
        const QString body = editor->Edit().GetBodyHtml().trimmed();
        if (TStringutils().StripHtmlTags(body).trimmed().isEmpty() && !body.contains(QLatin1String("<img"), Qt::CaseInsensitive))
            return false;
        return post_content::Fingerprint(body) != m_savedFingerprint;
    } catch (...) {
        return true;
    }
}

// ---------------------------------------------------------------- tabs, formatting

void TfrmPublish::ShowPreviewTab()
{
    pcEditor->setCurrentWidget(tabPreview);
}

void TfrmPublish::pcEditorChange(int)
{
    // Moves the text between the two views. Going to the source, the editor's HTML is copied out
    // and formatting is turned off; coming back, the source is loaded into the editor and the box
    // is then emptied. An empty box loads nothing, so a return to the preview without source text
    // leaves the editor alone.
    try {
        if (pcEditor->currentWidget() == tabHTML) {
            rawHtml->clear();
            rawHtml->setPlainText(editor->Edit().GetBodyHtml());
            SetFormattingEnabled(false);
        } else {
            SetFormattingEnabled(true);
            if (!rawHtml->toPlainText().isEmpty()) {
                editor->Edit().LoadHtml(rawHtml->toPlainText(), true, false);
                rawHtml->clear();
            }
        }
    } catch (const std::exception &) {
    }
}

void TfrmPublish::SetFormattingEnabled(bool on)
{
    for (QToolButton *b : m_formatting)
        b->setEnabled(on);
}

int TfrmPublish::ChooseColor()
{
    const QColor colour = QColorDialog::getColor(Qt::black, this, QStringLiteral("Color"));
    return colour.isValid() ? toTColor(colour) : clNone;
}

// The background is passed as clNone, which marks it as not being set; SetBackColor does the
// reverse. With a selection the colour is applied to the selected text, otherwise at the caret.
void TfrmPublish::SetFontColor(int colour)
{
    TzpHTMLEditBase &e = editor->Edit();
    if (e.HasSelection())
        e.ApplyColorsToSelection(TColor(colour), TColor(clNone));
    else
        e.ApplyColorsAtCaret(TColor(colour), TColor(clNone));
}

void TfrmPublish::SetBackColor(int colour)
{
    TzpHTMLEditBase &e = editor->Edit();
    if (e.HasSelection())
        e.ApplyColorsToSelection(TColor(clNone), TColor(colour));
    else
        e.ApplyColorsAtCaret(TColor(clNone), TColor(colour));
}

void TfrmPublish::CopyText()
{
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(editor->Edit().GetSelectedText());
}

void TfrmPublish::PasteText()
{
    // The clipboard's text is text: escaped, so that markup in it shows as typed.
    const QString text = QApplication::clipboard()->text();
    // Escaping has to come before the line breaks are replaced, or the inserted break elements
    // would be escaped too and show as text.
    if (!text.isEmpty())
        InsertHtmlInline(text.toHtmlEscaped().replace(u'\n', QLatin1String("<br>")));
}

void TfrmPublish::InsertHtmlInline(const QString &html)
{
    // The control's run insertion: its inline insertion would nest the importer's paragraph in the
    // caret's one.
    editor->Edit().InsertHtml(html, false);
}

void TfrmPublish::aPublishHRExecute()
{
    editor->Edit().InsertHtml(QStringLiteral("<hr>"), false);
}

void TfrmPublish::tbFontClick()
{
    TzpHTMLEditBase &e = editor->Edit();
    // The state is a set of bits: 1 bold, 2 italic, 4 underline, so 5 means bold and underlined.
    // The same bits are put together again from the chosen font below.
    const int state = e.GetFontStyleState();
    QFont initial = font();
    initial.setBold(state & 1);
    initial.setItalic(state & 2);
    initial.setUnderline(state & 4);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, this, QStringLiteral("Font"));
    if (!ok)
        return;
    const int styles = (chosen.bold() ? 1 : 0) | (chosen.italic() ? 2 : 0) | (chosen.underline() ? 4 : 0);
    // pointSize is -1 for a font sized in pixels; 10 points are used then.
    const int size = chosen.pointSize() > 0 ? chosen.pointSize() : 10;
    if (e.HasSelection())
        e.ApplyFontToSelection(chosen.family(), size, TColor(clNone), styles);
    else
        e.ApplyFontAtCaret(chosen.family(), size, TColor(clNone), styles);
}

// ---------------------------------------------------------------- pictures and links

void TfrmPublish::InsertPicture(const QString &path, int alignment, const QString &altText, int width, int height)
{
    QString source = path;
    // An absolute path on this computer is turned into a file address and marked as picked.
    // Anything with "://" and a relative path go into the post as they were typed. The mark comes
    // before the insertion, because requestImage shows a file outside the store only when it is
    // picked.
    if (!path.isEmpty() && !path.contains(QLatin1String("://")) && QFileInfo(path).isAbsolute()) {
        pictures.AddPicked(path);
        source = post_content::FileAddress(path);
    }
    editor->Edit().InsertImage(source, alignment, QString(), QString(), width, height, true, altText);
}

void TfrmPublish::tbAddImageClick()
{
    TfrmInsertPicture dialog(this);
    if (dialog.exec() != 1)
        return;
    InsertPicture(dialog.GetSource(), dialog.AlignmentIndex, dialog.GetAltText(), dialog.Width, dialog.Height);
}

void TfrmPublish::tbAddUrlClick()
{
    TfrmAddEditLink dialog(this);
    TzpHTMLEditBase &e = editor->Edit();
    dialog.SetTitle(e.HasSelection() ? e.GetSelectedText() : QString());
    if (dialog.exec() != 1)
        return;
    // The address and title are the user's text: escaped, so neither can break the markup.
    const QString url = dialog.GetUrl();
    InsertHtmlInline(QStringLiteral("<a href=\"") + url.toHtmlEscaped() + QStringLiteral("\">") +
                     dialog.GetTitle().toHtmlEscaped() + QStringLiteral("</a>"));
}

void TfrmPublish::AlignSelectedImage(int alignment)
{
    TzpHTMLEditBase &e = editor->Edit();
    if (e.IsImageSelected())
        e.SelectedImage->SetAlignment(alignment);
}

void TfrmPublish::mi_DeleteImageClick()
{
    if (editor->Edit().IsImageSelected())
        editor->Edit().DeleteSelectedImage();
}

void TfrmPublish::mi_RestoreOriginalSizeClick()
{
    if (editor->Edit().IsImageSelected())
        editor->Edit().SelectedImage->SetSize(-1, -1);
}

void TfrmPublish::Alternatetext1Click()
{
    TzpHTMLEditBase &e = editor->Edit();
    if (!e.IsImageSelected())
        return;
    TzpImage *image = e.SelectedImage;
    // The element id is kept for a comparison after the dialog: exec runs its own event loop, in
    // which the selection can change or the picture be removed, so the image pointer is not used
    // again afterwards.
    const int32_t element = image->GetElementId();
    TfrmImageAltText dialog(this);
    dialog.SetAltText(image->GetAlt());
    if (dialog.exec() != 1)
        return;
    // The selection may have changed while the dialog was open.
    if (e.IsImageSelected() && e.SelectedImage->GetElementId() == element)
        e.SelectedImage->SetAlt(dialog.GetAltText());
}

void TfrmPublish::RemoveUrl1Click()
{
    TzpHTMLEditBase &e = editor->Edit();
    if (zpEditorQueries::HasBlockAroundCursor(e))
        zpEditorQueries::RemoveTagAroundCursor(e, QStringLiteral("<a>"));
}

// ---------------------------------------------------------------- media

QString TfrmPublish::mediaFolder() const
{
    // The media folder is derived from the pictures folder: "/images/" in that path becomes
    // "/media/" and the rest stays the same, so the two follow the same naming.
    return TPostPictures::PicturesFolder(m_dataFolder, m_blogName).replace(QLatin1String("/images/"),
                                                                            QLatin1String("/media/"));
}

// Searches the media folder with its subfolders and returns the paths found. Without a blog or a
// data folder the list is empty and no folder is searched.
QStringList TfrmPublish::ListMediaFiles(const QString &mask) const
{
    QStringList files;
    if (m_blogName.isEmpty() || m_dataFolder.isEmpty())
        return files;
    QDirIterator it(mediaFolder(), {mask}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

namespace {

// "More...", a separator, then one item per file name (letter case aside) in the reverse of the
// folder order.
void fillMediaMenu(QMenu *menu, const QStringList &files, const std::function<void()> &more,
                   const std::function<void(const QString &)> &pick)
{
    menu->clear();
    QStringList captions;
    QList<QAction *> items;
    for (const QString &file : files) {
        // Files with the same name in different subfolders, or with another extension, share one
        // entry: of "talk.flv" and "talk.mp4" only the first listed gets an item. Each new item
        // goes to the front, so files a, b, c end up as c, b, a.
        const QString name = QFileInfo(file).completeBaseName();
        if (captions.contains(name, Qt::CaseInsensitive))
            continue;
        captions << name;
        auto *item = new QAction(name, menu);
        QObject::connect(item, &QAction::triggered, menu, [pick, file] { pick(file); });
        items.prepend(item);
    }
    menu->addAction(QStringLiteral("More..."), menu, more);
    if (!items.isEmpty())
        menu->addSeparator();
    menu->addActions(items);
}

} // namespace

void TfrmPublish::BuildVideoMenu()
{
    // The three lists are joined in the order flv, mp4, webm, so for equal names the flv file gets
    // the menu item. "More..." takes a file from any place, and both ways insert a player of 320
    // by 266.
    fillMediaMenu(
        pmnFlashMenu, ListMediaFiles(QStringLiteral("*.flv")) + ListMediaFiles(QStringLiteral("*.mp4")) +
                          ListMediaFiles(QStringLiteral("*.webm")),
        [this] {
            const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QString(),
                                                              QStringLiteral("Video (*.mp4 *.webm *.ogv *.flv);;All files (*)"));
            if (!path.isEmpty())
                InsertVideoPlayer(post_content::FileAddress(path), 320, 266);
        },
        [this](const QString &file) { InsertVideoPlayer(post_content::FileAddress(file), 320, 266); });
}

void TfrmPublish::BuildAudioMenu()
{
    fillMediaMenu(
        pmnPodcast, ListMediaFiles(QStringLiteral("*.mp3")),
        [this] {
            const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QString(),
                                                              QStringLiteral("Audio (*.mp3 *.ogg *.oga);;All files (*)"));
            if (!path.isEmpty())
                AddAudioFile(path);
        },
        [this](const QString &file) { AddAudioFile(file); });
}

void TfrmPublish::aCaptureVideoExecute()
{
    if (m_blogName.isEmpty() || m_dataFolder.isEmpty()) {
        // The video is kept in the blog's media folder: without a blog there is none.
        plat::ShowMessage(QStringLiteral("You need to create a blog before you can insert a video."));
        return;
    }
    TfrmCaptureVideo window(this);
    window.SetMediaFolder(mediaFolder());
    if (window.exec() != QDialog::Accepted || window.ResultFile().isEmpty())
        return;
    UseCapturedVideo(window.ResultFile());
}

// Asks whether to insert the recorded video, unless the preferences have turned the question off;
// then it is inserted at once. Without preferences the question is asked.
void TfrmPublish::UseCapturedVideo(const QString &file)
{
    bool insert = true;
    bool showAgain = true;
    if (!m_preferences || m_preferences->GetShowAddVideoDialog()) {
        plat::PromptRequest question;
        question.kind = plat::PromptKind::Question;
        question.title = QStringLiteral("Insert video");
        question.text = QStringLiteral("Do you want to use this video now?");
        question.buttons = plat::pbYes | plat::pbNo;
        question.defaultButton = plat::pbYes;
        question.cancelButton = plat::pbNo;
        question.hasShowAgain = true;
        // Ask writes the state of the "show again" box back into question, so it is read after the
        // call.
        insert = plat::Prompter().Ask(question) == plat::mrYes;
        showAgain = question.showAgain;
    }
    if (insert)
        InsertVideoPlayer(post_content::FileAddress(file), 320, 266);
    if (m_preferences) {
        m_preferences->SetShowAddVideoDialog(showAgain);
        try {
            m_preferences->Save();
        } catch (const std::exception &) {
        }
    }
    // Rebuilt even when the video was not inserted, so that a new file in the media folder can be
    // picked from the menu later.
    BuildVideoMenu();
}

void TfrmPublish::aRecordSoundExecute()
{
    if (m_blogName.isEmpty() || m_dataFolder.isEmpty()) {
        plat::ShowMessage(QStringLiteral("You need to create a blog before you can insert audio."));
        return;
    }
    TfrmRecordPodCast dialog(this);
    dialog.SetPrefix(m_blogName);
    dialog.SetFolder(mediaFolder());
    if (dialog.exec() != QDialog::Accepted)
        return;
    BuildAudioMenu();
    if (!dialog.SavedFile().isEmpty() && QFileInfo(dialog.SavedFile()).isFile())
        AddAudioFile(dialog.SavedFile());
}

void TfrmPublish::InsertVideoPlayer(const QString &address, int width, int height)
{
    InsertHtmlInline(post_content::VideoElement(address, width, height));
}

// Inserts an audio player at the caret and attaches the file as an enclosure with address, size
// and type. A name not ending in ".ogg" or ".oga" is declared as MPEG audio. If reading the size
// throws, it is given as 0 and the file is attached all the same.
void TfrmPublish::AddAudioFile(const QString &path)
{
    auto enclosure = std::make_shared<TRSSItemEnclosure>();
    QString type = QStringLiteral("audio/mpeg");
    if (path.endsWith(QLatin1String(".ogg"), Qt::CaseInsensitive) || path.endsWith(QLatin1String(".oga"), Qt::CaseInsensitive))
        type = QStringLiteral("audio/ogg");
    qint64 size = 0;
    try {
        size = TFileUtils::GetFileSize(path);
    } catch (const std::exception &) {
    }
    const QString address = post_content::FileAddress(path);
    enclosure->SetValues(address, QString::number(size), type);
    InsertHtmlInline(post_content::AudioElement(address));
    addEnclosure(enclosure, QFileInfo(path).fileName());
}

void TfrmPublish::addEnclosure(const std::shared_ptr<TRSSItemEnclosure> &enclosure, const QString &caption)
{
    auto *item = new QListWidgetItem(style()->standardIcon(QStyle::SP_MediaVolume), caption);
    // The item keeps a share of the enclosure for as long as it lives.
    auto *holder = new std::shared_ptr<TRSSItemEnclosure>(enclosure);
    // The item's data holds just a plain pointer to the heap copy of the shared pointer.
    // m_enclosureHolders owns that copy, not the item, so deleting an item frees no holder, and
    // SavePost must find the same type behind the pointer.
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(holder)));
    item->setData(Qt::UserRole + 1, enclosure->Url);
    lvEnclosure->addItem(item);
    m_enclosureHolders.push_back(std::unique_ptr<std::shared_ptr<TRSSItemEnclosure>>(holder));
    pnlEnclosure->show();
}
