#pragma once
// The WYSIWYG editing control's behaviour, without a widget: it owns the document lock, the
// window manager with the layout tree, the drawing surface, the style sheet, the document with
// its head, the undo list, the key table and the selection, and it offers the public editing
// operations. Every public operation takes the document lock for its whole run and ends with
// ProcessPendingUpdates; a change of the document is a bracket of editor messages to the root
// window (530 begin, 550 collect, the edit, 560 lay out again, 960 changed, 540 end).
//
// The widget (htmledit_ui) or a test host gives it a window through IzpHtmlEditHost; the control
// draws on the host's back buffer and asks the host to show it.
#include "htmldoc/zpCssParserHtmlEdit.h"
#include "htmldoc/zpDataChunk.h"
#include "htmldoc/zpHtmlParser.h"
#include "htmldoc/zpHtmlImporter.h"
#include "htmldoc/zpStyleSheets.h"
#include "htmledit/zpCaret.h"
#include "htmledit/zpDocument.h"
#include "htmledit/zpDocumentAccess.h"
#include "htmledit/zpEditorControl.h"
#include "htmledit/zpFlags.h"
#include "htmledit/zpImage.h"
#include "htmledit/zpImageCache.h"
#include "htmledit/zpKeyCmdTable.h"
#include "htmledit/zpPropertyGroups.h"
#include "htmledit/zpScrollCanvas.h"
#include "htmledit/zpUndo.h"
#include "htmledit/zpWindowManager.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TzpBodyNode;
class TzpSmartTags;
class TzpDocumentNode;
class TzpTextNode;
class TzpBlockNode;
class TzpImageNode;
class TzpBlock;
class TzpTable;
class TzpBlocksAroundCursorList;
class TzpSpansAroundSelectionList;
class TzpColumnDrag;
// The control's text selection: whether one exists (the layout holds the marks).
class TzpTextSelection {
public:
    bool Active = false;
};
class TzpHTMLEditBase;

// What the control needs of the window that shows it, beside the kernel's own needs.
class IzpHtmlEditHost : public IzpEditorControl {
public:
    // The control's picture changed: show it again (soon).
    virtual void RequestRepaint() = 0;
    // The vertical scroll range (document height) and position changed.
    virtual void ScrollRangeChanged(int32_t documentHeight, int32_t position) = 0;
    // The host's clipboard; text/html beside text/plain. Empty when nothing is there.
    virtual void SetClipboard(const QString &html, const QString &plainText) = 0;
    virtual QString ClipboardHtml() const = 0;
    virtual QString ClipboardText() const = 0;
    // The pointer's shape over the control: 0 the default, -6 and -8 the diagonal resize shapes,
    // other values as the host's events chose them.
    virtual void SetEditorCursor(int cursor) { (void)cursor; }
    // A right click on the selected picture, in client coordinates.
    virtual void ShowImagePopup(const TPoint &clientPoint) { (void)clientPoint; }
    // A right click elsewhere: the menu (zpPopupMenu, zpLinkPopupMenu, zpTablePopupMenu) at a
    // client point; nothing when the host has no such menu.
    virtual void ShowPopupMenu(uint8_t menu, const TPoint &clientPoint) { (void)menu; (void)clientPoint; }
    // A hint (a link's address, a picture's text) at a client point, and its end.
    virtual void ShowHint(const QString &text, const TPoint &clientPoint) { (void)text; (void)clientPoint; }
    // The same with the hint's colour and widest line as its link or picture asked.
    virtual void ShowHintWithSettings(const QString &text, const TPoint &clientPoint,
                                      const TzpHintSettings &settings)
    {
        (void)settings;
        ShowHint(text, clientPoint);
    }
    virtual void HideHint() {}
};

// TzpDocumentChange
constexpr uint8_t dcUnknownChange = 0, dcSplitBlock = 1;
// The popup menus of a right click (the picture's own is ShowImagePopup).
constexpr uint8_t zpPopupMenu = 0, zpLinkPopupMenu = 1, zpTablePopupMenu = 2;
// Pointer shapes the control asks of its host (the class library's cursor numbers).
constexpr int zpCursorIBeam = -4, zpCursorHSplit = -14, zpCursorHandPoint = -21;
// TzpCursorPosition
enum TzpCursorPosition : uint8_t { cpBlockBegin, cpBlockMiddle, cpBlockEnd };

using TzpEditNotifyEvent = TzpMethod<TzpHTMLEditBase *>;
using TzpDocumentChangeEvent = TzpMethod<TzpHTMLEditBase *, uint8_t>;
using TzpLoadingErrorEvent = TzpMethod<TzpHTMLEditBase *, const QString &, const QString &>;
// (sender, tag, var delete)
using TzpSaveTagEvent = TzpMethod<TzpHTMLEditBase *, TzpHtmlTag &, bool &>;
// (sender, style name, attribute name, var delete)
using TzpUnknownStyleAttributeEvent =
    TzpMethod<TzpHTMLEditBase *, const QString &, const QString &, bool &>;
// (sender, link tag)
using TzpLoadExternalStylesheetEvent = TzpMethod<TzpHTMLEditBase *, const TzpMarkupTag &>;
// (sender, tag, var supported)
using TzpSupportedCustomTagEvent = TzpMethod<TzpHTMLEditBase *, const TzpMarkupTag &, bool &>;
// (sender, custom tag, var replacement)
using TzpParseCustomTagEvent = TzpMethod<TzpHTMLEditBase *, TzpMarkupTag &, QString &>;
// (sender, tag)
using TzpEditParseTagEvent = TzpMethod<TzpHTMLEditBase *, TzpMarkupTag &>;
// (sender, source tag, inner html of what the document shows)
using TzpRecreateCustomTagEvent = TzpMethod<TzpHTMLEditBase *, TzpMarkupTag &, const QString &>;
// Pictures are asked for by their id in the image cache (ImageCache->FindById gives the source).
// (sender, ids): before the pictures of newly read content are asked for, one by one.
using TzpInitiateImageRequestingEvent = TzpMethod<TzpHTMLEditBase *, const TImageIDArray &>;
// (sender, id, the tag's width, the tag's height, var picture, var owner of the picture's data):
// a picture left null is read from the document's folder when the source names a file there,
// else shown as a frame. Network addresses are the host's to fetch (with its bounded downloader).
using TzpRequestImageEvent =
    TzpMethod<TzpHTMLEditBase *, int32_t, int32_t, int32_t, QImage &, std::shared_ptr<void> &>;
// (sender, source, width, height, var picture): the picture at another size; left null, the
// control scales it itself.
using TzpRequestResizedGraphicEvent = TzpMethod<TzpHTMLEditBase *, const QString &, int32_t, int32_t, QImage &>;
// (sender, variable, var replacement)
using TzpRuntimeVariableEvent = TzpMethod<TzpHTMLEditBase *, const QString &, QString &>;
// (sender, class of the caret's block, where the caret stands in it, var class of the first
// block, var class of the second block, var allow): Enter is about to split a block.
using TzpSplitBlockEvent =
    TzpMethod<TzpHTMLEditBase *, const QString &, uint8_t, QString &, QString &, bool &>;
// (sender, class of the first block, class of the second, first empty, second empty, var class
// of the merged block): Backspace or Delete is about to make two blocks one.
using TzpMergeBlocksEvent =
    TzpMethod<TzpHTMLEditBase *, const QString &, const QString &, bool, bool, QString &>;
// (sender, var handled): a double click over text; left handled, the word is not selected.
using TzpTextDoubleClickedEvent = TzpMethod<TzpHTMLEditBase *, bool &>;

// (sender, var flag): a host's answer in place of the control's (handled, can paste).
using TzpHandledEvent = TzpMethod<TzpHTMLEditBase *, bool &>;
// (sender, picture tag, var replacement HTML)
using TzpPasteImageEvent = TzpMethod<TzpHTMLEditBase *, TzpMarkupTag &, QString &>;

// Picture events: (sender, image, ...). The image object lives until the event returns.
using TzpImageEvent = TzpMethod<TzpHTMLEditBase *, TzpImage *>;
// (sender, image, var cursor)
using TzpImageMouseEnterEvent = TzpMethod<TzpHTMLEditBase *, TzpImage *, int &>;
// (sender, image, button 1 left 2 right, client point, var select)
using TzpImageClickedEvent = TzpMethod<TzpHTMLEditBase *, TzpImage *, int, const TPoint &, bool &>;
using TzpImagePointEvent = TzpMethod<TzpHTMLEditBase *, TzpImage *, const TPoint &>;
// (sender, image, var can resize, var can drag)
using TzpImageSelectedEvent = TzpMethod<TzpHTMLEditBase *, TzpImage *, bool &, bool &>;
// (sender, image, var allowed drop alignments: 1 left, 2 centre, 4 right)
using TzpImageStartDraggingEvent = TzpMethod<TzpHTMLEditBase *, TzpImage *, uint8_t &>;
// (sender, image, width, height, var confirm)
using TzpImageConfirmResizeEvent = TzpMethod<TzpHTMLEditBase *, TzpImage *, int32_t, int32_t, bool &>;
using TzpImageSizeEvent = TzpMethod<TzpHTMLEditBase *, TzpImage *, int32_t, int32_t>;
// (sender, link tag, var show, hint settings, var text)
using TzpQueryLinkHintEvent =
    TzpMethod<TzpHTMLEditBase *, TzpHtmlTag &, bool &, TzpHintSettings &, QString &>;

// Editor commands of the key table beyond the layout's own.
namespace zpCmd {
constexpr int32_t Relayout = 10, SelectAll = 180, SelectBlock = 190, SelectTextBlock = 200,
                  PreviousBlock = 215, NextBlock = 216, Enter = 1030, Escape = 1040, Tab = 1050,
                  ShiftTab = 1060, Left = 1070, Right = 1080, Up = 1090, Down = 1100, Home = 1110,
                  End = 1120, Backspace = 1130, Delete = 1140, WordLeft = 1160, WordRight = 1170,
                  DocumentStart = 1180, DocumentEnd = 1190, PageUp = 1200, PageDown = 1210,
                  Copy = 3000, Cut = 3001, Paste = 3002, Bold = 3500, Underline = 3501,
                  Italic = 3502, Undo = 3520, Redo = 3530, LineBreak = 4000;
}

// Key codes of the key table (the low byte of a shortcut).
namespace zpKey {
constexpr uint8_t Back = 8, Tab = 9, Return = 13, Escape = 27, PageUp = 33, PageDown = 34,
                  End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45,
                  Delete = 46;
}

// The program resources of the control: the default style sheet and the overlay drawn on
// downsized images. Empty for another name.
QByteArray LoadProgramResource(const QString &name);
QImage DefaultDownsizeOverlay();

class TzpHTMLEditBase : public QObject, public IzpStyleAttributeTarget, public IzpImageHost {
public:
    // A test canvas may be given; the QPainter canvas otherwise.
    explicit TzpHTMLEditBase(IzpHtmlEditHost *host, std::unique_ptr<TzpCanvas> canvas = nullptr);
    ~TzpHTMLEditBase() override;

    // Caret, default style sheet and document, OnCreate. Runs once.
    void Loaded();
    bool IsLoaded() const { return m_loaded; }

    // ---- loading and saving ----
    void LoadHtml(const QString &text, bool ignoreDocumentStyles, bool import);
    void SetHtml(const QString &text) { LoadHtml(text, true, true); }
    QString SaveHtml(bool wholeDocument, bool keepCustomTags);
    QString GetBodyHtml() { return SaveHtml(false, true); }
    QString GetPlainText();
    QString GetSelectedText();
    // The code generator over a content chunk; the fragment positions are 1-based offsets of
    // the body's first and last character in the result (-1 when no body was written).
    QString WriteHtml(TzpDataChunk &content, int &fragmentStart, int &fragmentEnd,
                      bool wholeDocument, bool keepCustomTags);
    std::unique_ptr<TzpDataChunk> ParseFragment(const QString &text);

    // ---- style sheet and layout ----
    void ApplyCssText(const QString &text, bool reset);
    void ResetStyleSheet();
    void ApplyStyleChanges();
    void SetStyleAttribute(const QString &styleName, const QString &attributeName,
                           const QString &value) override;
    int32_t StyleIdForCss(const QString &declarations);
    std::unique_ptr<TzpHtmlTag> CreateTag(uint8_t tagId, uint8_t tagKind,
                                          const QString &declarations = QString(),
                                          const QString &className = QString());
    void RebuildLayout(bool rebuild, bool notifyChange, std::unique_ptr<TzpDataChunk> content);
    // The node factory: children of the parent from the head of the chunk, until it is empty
    // (true) or no node class takes its head (false).
    bool CreateChildNodes(TzpDataChunk &chunk, TzpDocumentNode &parent);

    // ---- undo, redo, change notification ----
    void TakeSnapshot();
    bool CanUndo();
    bool CanRedo();
    void Undo();
    void Redo();
    void RequestDocumentChanged() { RequestDocumentChangedKind(dcUnknownChange); }
    void RequestDocumentChangedKind(uint8_t kind);
    void RequestCursorMoved() { PendingUpdates.SetFlag(1, true); }
    void RequestRelayout() { PendingUpdates.SetFlag(4, true); }
    void RequestRepaint() { PendingUpdates.SetFlag(5, true); }
    void ProcessPendingUpdates();
    // ProcessPendingUpdates once the running event has returned (for changes made from inside
    // a host's event handler, whose objects a new layout would free).
    void ProcessPendingUpdatesLater();

    // ---- editing ----
    // Runs an edit bracket at the root: the message (owned by the caller) is sent between 550
    // and 560. Takes a snapshot first when asked.
    void EditDocument(TzpMessage &edit, bool snapshot, bool notifyChange = true);
    // The same bracket on the caret's top block and the top blocks just before and after it
    // alone, for edits that stay among them (elements the edit needs lie in them): their
    // content is edited, laid out again in their place, and the blocks below move with the
    // change of height. False (nothing done) when it cannot be so: no caret line, floated
    // pictures on the page, a needed element elsewhere.
    bool EditTopBlocks(TzpMessage &edit, bool snapshot, const std::vector<int32_t> &needed = {},
                       bool notifyChange = true);
    void InsertTextAtCaret(const QString &text); // typed text
    void ExecuteEditorCommand(int32_t command, bool extendSelection);
    bool HasSelection();
    void SelectAll();
    void ClearSelection();
    void WrapSelection(const QString &tagText);      // or, without selection, at the caret
    // The selection in the tag. Apply: the styled inline tags inside lose the declarations the
    // new tag sets, and those left with nothing go, so that the new style shows everywhere;
    // otherwise a plain wrap. A custom tag's text, when given, first wraps the range in a pair
    // of that custom tag. Nothing without a selection.
    void ApplyTagToSelection(const QString &tagText, bool apply, const QString &customTagText = QString());
    void RemoveTagFromSelection(const QString &tagText);
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    // Foreign HTML at the caret, replacing a selection, after the import clean-up. Inline: the
    // fragment goes in whole, block tags included; otherwise its blocks become paragraph
    // breaks at the caret and its text runs go in between.
    void InsertHtml(const QString &html, bool inlineContent = false);
    // The caret's block and the blocks of the selection take the alignment (1 left, 2 center,
    // 3 right, 4 justify) as their inline style; nothing when the caret's block has it.
    void SetAlignment(int32_t alignment);
    // The caret's block becomes an item of a list of the kind (zpTag::Ul or zpTag::Ol); in a
    // list of the other kind, that list changes its kind; in one of the same kind, its items
    // become paragraphs again.
    void MakeList(uint8_t listTagId);
    void RemoveList();
    // 19 ul, 20 ol, 38 when the caret is in no list item.
    uint8_t GetListState();
    // The caret beside the a tag of the name (byName) or the tag of the id, brought into view;
    // false (nothing changed) when no such tag exists.
    bool GoToAnchor(const QString &name, bool byName, bool after = false);
    // The selected content as a chunk of its own (blocks cut to the selection); the caller owns it.
    std::unique_ptr<TzpDataChunk> GetSelectedContent();
    // The caret stands inside a link (an a element).
    bool IsCaretInLink();
    // The caret's line is in a list item whose list lies in no other list.
    bool IsInTopLevelList();
    // The block that holds the caret's line holds a list (a nested one, for a list item).
    bool CaretBlockHasList();
    bool CanPaste();
    // A key with the key-table shortcut bits (scShift, scCtrl, scAlt); true when a command ran.
    bool KeyDown(uint8_t key, TShortCut shift);
    void AddKeyCommand(int32_t command, const std::vector<TShortCut> &shortcuts, bool replace,
                       bool anyShift);
    void LoadDefaultKeyTable();

    // ---- mouse (client coordinates) ----
    // button: 1 left, 2 right.
    void MouseDown(int32_t x, int32_t y, bool shift, int clickCount, int button = 1);
    void MouseMove(int32_t x, int32_t y, bool leftButton);
    void MouseUp(int32_t x, int32_t y, int button = 1);
    // The pointer's shape for a client point: the link cursor over a link (nothing selected),
    // the split cursor over a table's column border, else the control's own (0).
    void UpdateMouseCursor(int32_t x, int32_t y);
    // The line under a document point, if any.
    TzpTextNode *TextNodeAt(int32_t ax, int32_t ay) const;
    // The pointer over a link while nothing is selected.
    int LinkHoverCursor = zpCursorIBeam;
    // A mouse button released over text while nothing is selected (but for the right button
    // over a link, which shows the link's menu).
    virtual void DoTextClicked() { if (OnTextClicked) OnTextClicked(this); }
    TzpEditNotifyEvent OnTextClicked;

    // ---- painting, scrolling, size ----
    void PaintDocument(QImage &target);
    void SetClientSize(int32_t width, int32_t height);
    void ScrollTo(int32_t y);
    int32_t GetScrollY() const { return m_scrollY; }
    int32_t GetDocumentHeight() const;
    void UpdateScrollRanges();
    void ScrollCaretIntoView();

    // ---- properties ----
    void SetDocumentWidth(int32_t value);
    void SetMemoStyle(bool value);
    void SetReadOnly(bool value);
    TzpCaret *GetCaret() const { return Caret.get(); }
    bool HasCaretObject() const { return Caret != nullptr; }
    QString GetVersion() const { return QStringLiteral("3.0.0.84"); }
    void SetDefaultStyleSheet(const QStringList &lines);
    void SetDefaultDocument(const QStringList &lines);
    void LoadDefaultDocument();

    // ---- event raisers ----
    virtual void DoCreate() { if (OnCreate) OnCreate(this); }
    virtual void DoDocumentChanged() { if (OnDocumentChanged) OnDocumentChanged(this); }
    virtual void DoDocumentChange(uint8_t kind) { if (OnDocumentChange) OnDocumentChange(this, kind); }
    virtual void DoCursorMoved() { if (OnCursorMoved) OnCursorMoved(this); }
    virtual void DoDocumentLoadingError(const QString &cls, const QString &message)
    {
        if (OnDocumentLoadingError)
            OnDocumentLoadingError(this, cls, message);
    }
    virtual void DoSaveTag(TzpHtmlTag &tag, bool &deleteTag) { if (OnSaveTag) OnSaveTag(this, tag, deleteTag); }
    virtual void DoUnknownStyleAttribute(const QString &style, const QString &attr, bool &del)
    {
        if (OnUnknownStyleAttribute)
            OnUnknownStyleAttribute(this, style, attr, del);
    }
    virtual void DoLoadExternalStylesheet(const TzpMarkupTag &tag)
    {
        if (OnLoadExternalStylesheet)
            OnLoadExternalStylesheet(this, tag);
    }
    virtual void DoSupportedCustomTag(const TzpMarkupTag &tag, bool &supported)
    {
        if (OnSupportedCustomTag)
            OnSupportedCustomTag(this, tag, supported);
    }
    virtual void DoParseCustomTag(TzpMarkupTag &tag, QString &replacement)
    {
        if (OnParseCustomTag)
            OnParseCustomTag(this, tag, replacement);
    }
    virtual void DoParseTag(TzpMarkupTag &tag) { if (OnParseTag) OnParseTag(this, tag); }
    virtual void DoRecreateCustomTag(TzpMarkupTag &tag, const QString &inner)
    {
        if (OnRecreateCustomTag)
            OnRecreateCustomTag(this, tag, inner);
    }
    virtual void DoParseDocumentRuntimeVariable(const QString &name, QString &replacement)
    {
        if (OnParseDocumentRuntimeVariable)
            OnParseDocumentRuntimeVariable(this, name, replacement);
    }

    // ---- clipboard events ----
    // (sender, var handled): the host pastes by itself; a snapshot is taken before.
    virtual void DoPasteFromClipboard(bool &handled)
    {
        if (OnPasteFromClipboard)
            OnPasteFromClipboard(this, handled);
    }
    // (sender, picture tag, var replacement): each picture of pasted HTML; the host may change
    // the tag or give other HTML for it.
    virtual void DoPasteImageFromClipboard(TzpMarkupTag &tag, QString &replacement)
    {
        if (OnPasteImageFromClipboard)
            OnPasteImageFromClipboard(this, tag, replacement);
    }
    // (sender, var can paste): the host's say on whether pasting is possible.
    virtual void DoCanPasteFromClipboard(bool &canPaste)
    {
        if (OnCanPasteFromClipboard)
            OnCanPasteFromClipboard(this, canPaste);
    }
    TzpHandledEvent OnPasteFromClipboard;
    TzpPasteImageEvent OnPasteImageFromClipboard;
    TzpHandledEvent OnCanPasteFromClipboard;

    // ---- images ----
    // Every picture source of the content that the image cache does not know yet goes into it,
    // without a picture; RequestAllImages then asks for them.
    void AddImageSources(TzpDataChunk &content);
    // The cache's entries without a picture, in cache order: OnInitiateImageRequesting with
    // their ids, one request each, OnDoneRequestingImages. False when nothing was asked for.
    bool RequestAllImages();
    // One entry's picture: from the host (OnRequestImage), else, for a source without a scheme
    // or a "file:" address, from a regular file of the document's folder (ImageFolder) or the
    // program's, never from anywhere else. The cache keeps what came and its owner.
    void RequestImage(int32_t imageId, int32_t width = 0, int32_t height = 0);
    // The picture of a source as the cache holds it; a source the cache does not know is added
    // and asked for at once. None (null) when there is no picture.
    const QImage &ImageOf(const QString &source);
    // The size an image takes in the layout: the tag's width and height, or the picture's,
    // downsized to the room when the picture is wider and DownsizingEnabled is on.
    QSize ImageBoxSize(TzpHtmlTag &tag, int32_t room);
    // Forgets every picture, so that addresses are resolved and files read again (a new
    // document folder).
    void ClearImages();
    virtual void DoInitiateImageRequesting(const TImageIDArray &ids)
    {
        if (OnInitiateImageRequesting)
            OnInitiateImageRequesting(this, ids);
    }
    virtual void DoRequestImage(int32_t imageId, int32_t width, int32_t height, QImage &picture,
                                std::shared_ptr<void> &owner)
    {
        if (OnRequestImage)
            OnRequestImage(this, imageId, width, height, picture, owner);
    }
    virtual void DoDoneRequestingImages() { if (OnDoneRequestingImages) OnDoneRequestingImages(this); }
    virtual void DoRequestResizedGraphic(const QString &source, int32_t width, int32_t height, QImage &picture)
    {
        if (OnRequestResizedGraphic)
            OnRequestResizedGraphic(this, source, width, height, picture);
    }
    TzpInitiateImageRequestingEvent OnInitiateImageRequesting;
    TzpRequestImageEvent OnRequestImage;
    TzpEditNotifyEvent OnDoneRequestingImages;
    TzpRequestResizedGraphicEvent OnRequestResizedGraphic;

    // ---- picture selection, dragging and resizing (zpHtmlEditImages.cpp) ----
    void ImageClicked(TzpImage *image, int button, const TPoint &point, bool &select) override;
    void ImageSelected(TzpImage *image, bool &resizable, bool &movable) override;
    void ImageChanged(TzpImage *image) override;
    void ImageUnselected(TzpImage *image) override;
    // 0 text (the caret shows), 1 a picture is selected (the caret hides).
    void SetSelectionMode(uint8_t mode);
    void LeaveImageMode();
    bool IsImageSelected() const { return SelectionMode == 1 && SelectedImage; }
    // A new picture before the caret; alignment 0 left, 1 right, 2 none; a side of 0 or less
    // writes no size attribute. With a custom tag, the picture goes inside a pair of that tag
    // (its text is what is saved in the picture's place); the tag is taken in every case.
    void InsertImage(const QString &source, int alignment, const QString &className,
                     const QString &inlineStyle, int32_t width,
                     int32_t height, bool selectAfterwards, const QString &altText,
                     std::unique_ptr<TzpMarkupTag> customTag = nullptr);
    void DeleteSelectedImage();
    TzpImageNode *FindImageNode(int32_t elementId) const;
    // The picture under a document point, if any.
    TzpImageNode *ImageNodeAt(int32_t x, int32_t y) const;
    void SelectImageElement(int32_t elementId);
    TPoint DocumentToClient(const TPoint &point) const;
    void SetEditorCursor(int cursor) { if (Host) Host->SetEditorCursor(cursor); }
    void ShowImagePopup(const TPoint &clientPoint) { if (Host) Host->ShowImagePopup(clientPoint); }
    // One undo step that changes the picture element's tag or place in the collected content
    // (the function returns false when it changed nothing), laid out again; the picture is
    // selected again afterwards when asked.
    void EditImageElement(int32_t elementId,
                          const std::function<bool(TzpDataChunk &, TzpChunkElement &)> &edit,
                          bool reselect);
    void ResizeImageElement(int32_t elementId, int32_t width, int32_t height);
    // The picture floats to the side (0 left, 1 right) at the start of the line that begins
    // with the element.
    void DropImageAtLine(int32_t elementId, int32_t lineFirstElementId, int alignment);
    // The picture goes centred into a paragraph of its own above or below the block.
    void DropImageBesideBlock(int32_t elementId, TzpBlockNode *block, bool above);

    std::unique_ptr<TzpImageRecycler> ImageRecycler = std::make_unique<TzpImageRecycler>();
    TzpImage *SelectedImage = nullptr;   // owned by its picture window
    int32_t PendingUnselectElement = 0;  // the selected picture's element, to end its frame
    TzpImageNode *MouseImage = nullptr;  // the picture that has the mouse (armed, drag, resize)
    TzpImageNode *HoverImage = nullptr;  // the picture under the pointer
    bool ImageDragActive = false;
    TzpImageMouseEnterEvent OnImageMouseEnter;
    TzpImageEvent OnImageMouseLeave;
    TzpImageClickedEvent OnImageClicked;
    TzpImagePointEvent OnImageDoubleClicked;
    TzpImageSelectedEvent OnImageSelected;
    TzpImageEvent OnImageUnselected;
    TzpImageStartDraggingEvent OnImageStartDragging;
    TzpImageConfirmResizeEvent OnImageConfirmResize;
    TzpImageSizeEvent OnImageResizingSizeChanged;

    // ---- painting extras (zpPaintExtras.cpp) ----
    // Labels with the tag names over the blocks; the document is laid out again.
    void SetRevealTags(bool on);
    TzpQueryLinkHintEvent OnQueryLinkHint;

    // ---- what the layout nodes read ----
    TzpScrollCanvas *GetCanvas() const { return Canvas.get(); }
    TzpStyleContextTree *GetContextTree() const { return Document ? Document->ContextTree.get() : nullptr; }
    int32_t MinimumDocumentHeight() const;
    TzpBodyNode *GetRootWindow() const { return RootWindow; }
    // Text nodes in document order (the caret walks them).
    std::vector<TzpTextNode *> TextNodes() const;
    TzpTextNode *CaretTextNode() const;
    // The root's child that holds the caret's line; none when no line holds the caret.
    TzpWindow *CaretTopWindow() const;

    IzpHtmlEditHost *Host;
    std::unique_ptr<TzpScrollCanvas> Canvas;
    std::unique_ptr<TzpWindowManager> WindowManager;
    std::unique_ptr<TzpImageCache> ImageCache;
    std::unique_ptr<TzpStyleSheet> StyleSheet;
    TzpHtmlTagCallbacks StyleCallbacks;
    TzpBodyNode *RootWindow = nullptr; // owned by the window manager
    std::unique_ptr<TzpDocument> Document;
    std::unique_ptr<TzpTextSelection> Selection;
    std::unique_ptr<TzpCaret> Caret;
    std::unique_ptr<TzpKeyCmdTable> KeyTable;
    std::unique_ptr<TzpUndoList> UndoList;
    TzpDocumentAccess DocumentLock;
    // Smart tags (marks on words by background recognisers, e.g. spelling); see zpSmartTags.h.
    std::unique_ptr<TzpSmartTags> SmartTags;
    TzpFlags PendingUpdates{16};
    TzpFlags SuppressedUpdates{16};
    TzpCodeGenerator CodeGenerator;
    TzpEditingOptions EditingOptions;
    TzpScrollBars ScrollBars;
    TImageDragging ImageDragging;
    TImageResizing ImageResizing;
    TzpTables Tables;
    QStringList DefaultStyleSheet;
    QStringList DefaultDocument;
    TzpMarkupTagList MetaTags;
    TzpMarkupTagList LinkTags;
    QString Title;
    QImage ImageDownsizeOverlay;
    QString ImageFolder; // the document's own folder: pictures are read from it only

    bool ReadOnly = false;
    bool WantReturns = true;
    bool MemoStyle = true;
    int32_t DocumentWidth = 500;
    int32_t MaxWordWidth = 300;
    bool ShowDocumentFrame = true;
    TColor AppWorkspaceColor = TColor(0xABABAB);
    TColor HighlightColor = TColor(0xD77800);
    bool DownsizingEnabled = true;
    bool RevealTags = false;
    uint8_t SelectionMode = 0;
    uint8_t ChangeKind = dcUnknownChange;
    bool SnapshotCurrent = false;
    bool LoadingFlag = false;
    bool StylesLoading = false;
    bool PaintError = false;
    QString PaintErrorText;
    int32_t ClientWidth = 360;
    int32_t ClientHeight = 230;

    TzpEditNotifyEvent OnCreate;
    TzpEditNotifyEvent OnDocumentChanged;
    TzpDocumentChangeEvent OnDocumentChange;
    TzpEditNotifyEvent OnCursorMoved;
    TzpLoadingErrorEvent OnDocumentLoadingError;
    TzpSaveTagEvent OnSaveTag;
    TzpUnknownStyleAttributeEvent OnUnknownStyleAttribute;
    TzpLoadExternalStylesheetEvent OnLoadExternalStylesheet;
    TzpSupportedCustomTagEvent OnSupportedCustomTag;
    TzpParseCustomTagEvent OnParseCustomTag;
    TzpEditParseTagEvent OnParseTag;
    TzpRecreateCustomTagEvent OnRecreateCustomTag;
    TzpRuntimeVariableEvent OnParseDocumentRuntimeVariable;

    // ---- tables, list indentation, selecting words, lines and blocks, and what surrounds the
    //      caret (zpTableCommands.cpp, zpListCommands.cpp, zpSpans.cpp) ----
    bool IsCaretInTable();
    // A table of empty cells at the caret (the caret's paragraph is split around it); the caret
    // goes into its first cell.
    void InsertTable(int rows, int columns);
    void InsertRowBelow();
    void InsertRowAbove();
    void InsertColumnRight();
    void InsertColumnLeft();
    void DeleteRow();    // not the last row
    void DeleteColumn(); // not the last column
    void DeleteTable();
    void MoveToCell(int column, int row);
    // Tab (back: Shift+Tab) in a table: the next (previous) cell; Tab in the last cell adds a
    // row. False when the caret is in no table.
    bool TabBetweenCells(bool back);
    // The caret's list item moves into a list nested in the item before it: kind 0 numbered,
    // 1 bulleted, 2 the kind of the present list. Decrease moves it out of its nested list.
    void IncreaseListIndent(int kind);
    void DecreaseListIndent();
    // The caret's list (with a selection: every selected item's list) takes the other kind.
    void ChangeListType(bool ordered);
    void SelectCaretBlock(); // with a selection: clears it
    void SelectCaretLine();  // with a selection: clears it
    void SelectWordAtCaret();
    void SelectToBlockEdge(bool end);
    // The index-th inline pair around the caret (innermost first, as the block's span list
    // has them) goes; with leaveOnly and only blanks up to its end, the caret steps out of it
    // instead.
    void RemoveSpanAroundCursor(int index, bool leaveOnly, bool withCustomTag);
    TzpBlock *GetBlockAroundCursor();             // none when the caret is in no block
    TzpTable *GetTableAroundCursor();             // none when the caret is in no table
    TzpBlocksAroundCursorList &GetBlocksAroundCursor();
    std::unique_ptr<TzpSpansAroundSelectionList> GetSpansAroundSelection();
    // The time two clicks may lie apart for the third to select the block (milliseconds).
    int DoubleClickTime = 500;
    std::unique_ptr<TzpColumnDrag> ColumnDrag;
    // Scrolls while a selection or a picture is dragged beyond the top or bottom edge.
    std::unique_ptr<TzpMouseScrollManager> MouseScroller;

    // ---- block events of Enter, Backspace and Delete (zpListKeys.cpp); formats waiting at the
    //      caret for the next typed text (zpInlineFormats.cpp) ----
    virtual void DoSplitBlock(const QString &currentClass, uint8_t position, QString &firstClass,
                              QString &secondClass, bool &allow)
    {
        if (OnSplitBlock)
            OnSplitBlock(this, currentClass, position, firstClass, secondClass, allow);
    }
    virtual void DoMergeBlocks(const QString &firstClass, const QString &secondClass,
                               bool firstEmpty, bool secondEmpty, QString &mergedClass)
    {
        if (OnMergeBlocks)
            OnMergeBlocks(this, firstClass, secondClass, firstEmpty, secondEmpty, mergedClass);
    }
    virtual void DoTextDoubleClicked(bool &handled)
    {
        if (OnTextDoubleClicked)
            OnTextDoubleClicked(this, handled);
    }
    TzpSplitBlockEvent OnSplitBlock;
    TzpMergeBlocksEvent OnMergeBlocks;
    TzpTextDoubleClickedEvent OnTextDoubleClicked;
    // An empty pair of the tag text's element at the caret, the caret between its tags, so that
    // the next typed text takes it. The pair goes again when the caret moves away.
    void InsertTagPairAtCaret(const QString &tagText);
    // The element of the name ("b", "i", "u"...): with a selection, the selection gains it or,
    // when all of it has it, loses it. Without one: outside such an element, a pair waits at
    // the caret; inside one, the caret steps out of it when only blanks follow (typed text is
    // plain again), else the element goes.
    void ToggleInlineTag(const QString &name);
    // A span of the font (family, size in points, colour, style bits 1 bold 2 italic
    // 4 underline, further declarations) around the selection, or waiting at the caret.
    void ApplyFontToSelection(const QString &family, int sizePt, TColor color, int styles,
                              const QString &extra = QString());
    void ApplyFontAtCaret(const QString &family, int sizePt, TColor color, int styles,
                          const QString &extra = QString());
    // A span of the colours (zpColorNone leaves one out) around the selection, or at the caret.
    void ApplyColorsToSelection(TColor text, TColor background);
    void ApplyColorsAtCaret(TColor text, TColor background);
    // 1 bold, 2 italic, 4 underline: what the whole selection has, or, without one, the caret.
    int GetFontStyleState();
    std::unique_ptr<TzpBlock> Block;
    std::unique_ptr<TzpTable> Table;
    std::unique_ptr<TzpBlocksAroundCursorList> BlocksAroundCursor;

private:
    void runTableEdit(int32_t id, int32_t int1 = 0, int32_t int2 = 0);
    // Up and Down: the next line below (above) in document order whose cell, when it lies in a
    // table, stands at x; and the room made beside a nested table when no line is left there
    // (true: the caret went there).
    TzpTextNode *verticalTarget(TzpTextNode *line, bool down, int32_t x);
    bool roomBesideTable(TzpTextNode *line, TzpTextNode *target, bool down);
    void runSelectionEdit(int32_t id, int32_t int1 = 0);
    bool caretAtBlockStart();
    // Whether a character, break or picture stands before (after) the caret inside the top
    // block that holds it: a deletion there stays inside that block.
    bool caretContentInTopBlock(bool after);
    qint64 m_lastDoubleClick = -1;
    int32_t m_lastClickX = 0, m_lastClickY = 0;

private:
    void insertHtml(const QString &html, bool inlineContent, bool snapshot);
    bool pasteHtml();
    bool pasteText();
    void pasteImageTag(void *sender, TzpMarkupTag &tag, QString &replacement);
    void loadFromText(const QString &text, bool ignoreDocumentStyles, bool import);
    void runLoader(const QString &text, bool ignoreDocumentStyles);
    std::unique_ptr<TzpDataChunk> parseDocument(const QString &text);
    std::unique_ptr<TzpDataChunk> newDocument(std::unique_ptr<TzpDataChunk> chunk);
    void freeDocument();
    void resetRootWindow();
    void layOutInto(TzpDataChunk &content);
    void changeNotification();
    void caretNotification() {}
    QString writeCustomTag(TzpDataChunk &chunk, TzpChunkElement *opening, TzpChunkElement *closing,
                           const QString &caretText);
    QString writeBody(TzpDataChunk &chunk, const QString &caretText);
    void moveCaret(int32_t command, bool extend);
    // The edit bracket run by the top block that holds the caret alone, for edits that stay
    // inside it; false (nothing done) when there is no such block.
    bool editCaretBlock(TzpMessage &edit, bool snapshot, bool notifyChange = true);
    void deleteBeside(bool forward, bool word);
    void applyExtension(bool extend, bool hadSelection);
    std::unique_ptr<TzpDataChunk> selectedContent();

    // style callbacks
    void resolveInlineStyle(TzpHtmlTag *sender, const QString &css, int32_t &id);
    void resolveSelector(TzpHtmlTag *sender, const QString &name, int32_t &id);
    void inlineStyleText(TzpHtmlTag *sender, int32_t id, QString &text);
    void classNameOfStyle(TzpHtmlTag *sender, int32_t id, QString &text);
    // parser handlers
    void parseCustomTag(void *sender, TzpMarkupTag &tag, QString &replacement);
    void parseTag(void *sender, TzpMarkupTag &tag);
    void parseMetaTag(void *sender, std::unique_ptr<TzpMarkupTag> &tag);
    void parseLinkTag(void *sender, std::unique_ptr<TzpMarkupTag> &tag);
    void parseVariable(void *sender, const QString &name, QString &replacement);
    void importerCustomTag(void *sender, const TzpMarkupTag &tag, bool &supported);
    void unknownAttribute(void *sender, const QString &style, const QString &attr, bool &del);
    void getClientSize(TzpWindowManager *manager, int32_t &width, int32_t &height);
    // The picture's share of the mouse and the keys; true when it took the event.
    bool imageMouseDown(int32_t x, int32_t y, int button, int clickCount);
    void rightMouseDown(int32_t x, int32_t y, int32_t ax, int32_t ay);
    // One step of the automatic scrolling by delta pixels (negative: up).
    void autoScroll(TzpMouseScrollManager *sender, int32_t delta);
    int32_t m_lastMouseX = 0, m_lastMouseY = 0;
    bool m_lastMouseLeft = false;
    // The caret before the character nearest a document point (a selection to it with extend).
    bool placeCaretAt(int32_t ax, int32_t ay, bool extend);
    bool imageMouseMove(int32_t x, int32_t y, bool leftButton);
    bool imageMouseUp(int32_t x, int32_t y);
    bool imageModeKey(int32_t command);
    void paintImageOverlay();
    void hintMouseMove(int32_t x, int32_t y);
    void imageDestroyed(TzpSelectableObject *object);

    bool m_loaded = false;
    bool m_inDocumentChanged = false;
    bool m_inDocumentChange = false;
    int32_t m_scrollY = 0;
    int32_t m_desiredCaretX = -1;
    bool m_mouseSelecting = false;
    // The tag sizes of the pictures waiting for their request (id: width, height).
    QHash<int32_t, QSize> m_requestSizes;
    QString m_imageCacheFolder; // the ImageFolder the cache's pictures were read for
    bool m_updatesQueued = false;
    void createScaledGraphic(TzpImageCache *cache, const QString &source, int32_t width, int32_t height,
                             std::unique_ptr<QImage> &picture);
    void newImageCache();
};

// Document messages of the bracket's edit step, handled by the node that holds the collected
// content (the root). The ids are the editor's own.
namespace zpEdit {
constexpr int32_t InsertText = 570;       // Text1 at the caret (replacing a selection)
constexpr int32_t GoToAnchor = 97;        // Text1 a name (Bool1) or an id; Bool2 after it; Bool3 found
constexpr int32_t PasteText = 575;        // Text1 at the caret, each CR closing the paragraph there
constexpr int32_t DeleteSelection = 610;
constexpr int32_t SplitBlock = 1030;      // Enter; beside ElementId (after it when Bool1) if set
constexpr int32_t LineBreak = 4000;       // Shift+Enter
constexpr int32_t DeleteBefore = 1130;    // Bool1: a word
constexpr int32_t DeleteAfter = 1140;     // Bool1: a word
constexpr int32_t MoveCaret = 1300;       // Int1: the command; Bool1: extend the selection
constexpr int32_t PlaceCaret = 1310;      // before element ElementId; Bool1: extend
constexpr int32_t SelectAll = 1320;
constexpr int32_t ClearSelection = 1330;
constexpr int32_t WrapSelection = 810;    // Text1: the tag text; Text2: a custom tag's text around it
constexpr int32_t ApplyTag = 820;         // Text1: the tag text, its declarations taken off the tags inside
constexpr int32_t RemoveTag = 830;        // Text1: the tag text
constexpr int32_t InsertChunk = 607;      // Chunk before the caret (replacing a selection)
constexpr int32_t InsertInline = 608;     // Chunk before the caret as it is
constexpr int32_t InsertRuns = 609;       // Chunk: its blocks split the caret's block
constexpr int32_t Nothing = 1340;         // a bracket that only lays out again
constexpr int32_t Align = 860;            // Int1: 1 left, 2 center, 3 right, 4 justify
constexpr int32_t MakeList = 740;         // TagId: 19 ul, 20 ol
constexpr int32_t RemoveList = 360;       // the caret's list items become paragraphs
} // namespace zpEdit

// The marker that holds the far end of a selection made with Shift and the keys or the mouse.
constexpr int32_t zpSelectionAnchorMarker = 99;
