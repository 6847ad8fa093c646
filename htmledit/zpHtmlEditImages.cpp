// The control's side of pictures: image mode, the events of the picture windows, inserting and
// deleting pictures, and the edits a drop or a resize makes.
#include "htmldoc/zpLookupLists.h"
#include "htmledit/zpHtmlEdit.h"
#include "htmledit/zpImageNode.h"
#include "htmledit/zpNodes.h"

namespace {

TzpImageNode *findImage(TzpWindow *window, int32_t elementId)
{
    if (auto *image = dynamic_cast<TzpImageNode *>(window); image && image->ElementId == elementId)
        return image;
    for (TzpWindow *child : window->Children.Items())
        if (TzpImageNode *found = findImage(child, elementId))
            return found;
    return nullptr;
}

// The picture element with a link or a custom tag pair directly around it.
void widenToWrapper(TzpChunkElement *&first, TzpChunkElement *&last)
{
    for (uint8_t id : {zpTag::A, zpTag::Cust})
        if (first->Prev && last->Next && TzpDataChunk::IsTagOfIdAndKind(first->Prev, id, zpTagOpening) &&
            TzpDataChunk::IsTagOfIdAndKind(last->Next, id, zpTagClosing)) {
            first = first->Prev;
            last = last->Next;
        }
}

bool holdsVisibleContent(TzpChunkElement *open, TzpChunkElement *close)
{
    for (TzpChunkElement *e = open ? open->Next : nullptr; e && e != close; e = e->Next)
        if (TzpDataChunk::IsNonBlankChar(e) ||
            TzpDataChunk::IsTagOfIdAndKind(e, zpTag::Img, zpTagEmpty) ||
            (TzpDataChunk::IsTag(e) && TzpDataChunk::TagIdOf(e) >= zpTag::Ul &&
             TzpDataChunk::TagIdOf(e) <= zpTag::Th))
            return true;
    return false;
}

// A paragraph, div or heading that the picture left empty goes with it.
void removeIfEmpty(TzpDataChunk &chunk, TzpChunkElement *open)
{
    if (!open || !open->Tag)
        return;
    const uint8_t id = TzpDataChunk::TagIdOf(open);
    if (!(id == zpTag::P || id == zpTag::Div || (id >= zpTag::H1 && id <= zpTag::H6)))
        return;
    TzpChunkElement *close = chunk.FindMatchingTag(open, nullptr);
    if (!close || holdsVisibleContent(open, close) || chunk.FindCaret() &&
        [&] {
            for (TzpChunkElement *e = open; e && e != close; e = e->Next)
                if (TzpDataChunk::IsCaret(e))
                    return true;
            return false;
        }())
        return;
    chunk.DeleteRange(open, close);
}

} // namespace

// ---- image mode ----

void TzpHTMLEditBase::imageDestroyed(TzpSelectableObject *object)
{
    if (object == SelectedImage)
        SelectedImage = nullptr;
}

void TzpHTMLEditBase::ImageClicked(TzpImage *image, int button, const TPoint &point, bool &select)
{
    if (OnImageClicked)
        OnImageClicked(this, image, button, point, select);
}

void TzpHTMLEditBase::ImageSelected(TzpImage *image, bool &resizable, bool &movable)
{
    if (SelectedImage && SelectedImage != image)
        ImageUnselected(SelectedImage);
    SetSelectionMode(1);
    SelectedImage = image;
    if (image) {
        image->OnDestroy = TzpSelectableObjectEvent::Of<&TzpHTMLEditBase::imageDestroyed>(this);
        PendingUnselectElement = image->ElementId;
    }
    if (OnImageSelected)
        OnImageSelected(this, image, resizable, movable);
}

void TzpHTMLEditBase::ImageChanged(TzpImage *) { PendingUnselectElement = 0; }

void TzpHTMLEditBase::ImageUnselected(TzpImage *image)
{
    if (!image)
        return;
    SelectedImage = nullptr;
    if (OnImageUnselected)
        OnImageUnselected(this, image);
    const int32_t pending = PendingUnselectElement;
    PendingUnselectElement = 0;
    if (pending != 0)
        if (TzpImageNode *node = FindImageNode(pending))
            node->Unselect();
}

void TzpHTMLEditBase::SetSelectionMode(uint8_t mode)
{
    if (SelectionMode == 1 && mode != 1 && SelectedImage)
        ImageUnselected(SelectedImage);
    SelectionMode = mode;
    if (mode == 1) {
        // The text selection goes, block tags included, without a new layout (the picture
        // window that asks stays).
        if (RootWindow)
            ClearSelectionMarks(*RootWindow);
        if (Caret)
            Caret->SetVisible(false);
    } else if (Caret && Host && Host->HasFocus()) {
        Caret->SetVisible(true);
    }
    RequestRepaint();
}

void TzpHTMLEditBase::LeaveImageMode()
{
    if (SelectionMode != 1)
        return;
    SetSelectionMode(0);
    ScrollCaretIntoView();
    ProcessPendingUpdates();
}

TzpImageNode *TzpHTMLEditBase::FindImageNode(int32_t elementId) const
{
    return RootWindow && elementId != 0 ? findImage(RootWindow, elementId) : nullptr;
}

TzpImageNode *TzpHTMLEditBase::ImageNodeAt(int32_t x, int32_t y) const
{
    if (!RootWindow)
        return nullptr;
    TzpWindow *hit = RootWindow->FindWindowAt(x, y, true);
    TzpImageNode *image = dynamic_cast<TzpImageNode *>(hit);
    if (!image)
        IsSkinOfImage(hit, image);
    return image;
}

void TzpHTMLEditBase::SelectImageElement(int32_t elementId)
{
    if (TzpImageNode *node = FindImageNode(elementId))
        node->SelectWithNewObject();
}

TPoint TzpHTMLEditBase::DocumentToClient(const TPoint &point) const
{
    return {point.X - Canvas->ViewRect.Left, point.Y - Canvas->ViewRect.Top};
}

// ---- mouse and keys ----

bool TzpHTMLEditBase::imageMouseDown(int32_t x, int32_t y, int button, int clickCount)
{
    if (!RootWindow)
        return false;
    const TPoint point{x + Canvas->ViewRect.Left, y + Canvas->ViewRect.Top};
    if (TzpImageNode *node = ImageNodeAt(point.X, point.Y)) {
        node->MouseDown(point, button, clickCount >= 2);
        ProcessPendingUpdates();
        return true;
    }
    // A click elsewhere ends image mode.
    LeaveImageMode();
    return false;
}

bool TzpHTMLEditBase::imageMouseMove(int32_t x, int32_t y, bool leftButton)
{
    if (!RootWindow)
        return false;
    const TPoint point{x + Canvas->ViewRect.Left, y + Canvas->ViewRect.Top};
    if (!MouseImage && !leftButton)
        hintMouseMove(point.X, point.Y);
    if (MouseImage) {
        MouseImage->MouseMove(point, leftButton);
        ProcessPendingUpdates();
        return true;
    }
    TzpImageNode *node = ImageNodeAt(point.X, point.Y);
    if (HoverImage && HoverImage != node)
        HoverImage->MouseLeave();
    HoverImage = node;
    if (node && !(leftButton && m_mouseSelecting)) {
        node->MouseMove(point, leftButton);
        return true;
    }
    return false;
}

bool TzpHTMLEditBase::imageMouseUp(int32_t x, int32_t y)
{
    if (!MouseImage)
        return false;
    const TPoint point{x + Canvas->ViewRect.Left, y + Canvas->ViewRect.Top};
    MouseImage->MouseUp(point); // may lay the document out again
    ProcessPendingUpdates();
    return true;
}

bool TzpHTMLEditBase::imageModeKey(int32_t command)
{
    if (SelectionMode != 1)
        return false;
    if (command == zpCmd::Escape) {
        if (MouseImage && MouseImage->Dragging)
            MouseImage->CancelDrag();
        else
            LeaveImageMode();
        return true;
    }
    if (command == zpCmd::Undo || command == zpCmd::Redo || command == zpCmd::SelectAll) {
        LeaveImageMode();
        return false;
    }
    // The keys of the text wait until image mode ends.
    return true;
}

void TzpHTMLEditBase::paintImageOverlay()
{
    if (MouseImage)
        MouseImage->PaintOverlay(*Canvas);
}

// ---- edits of one picture ----

void TzpHTMLEditBase::EditImageElement(int32_t elementId,
                                       const std::function<bool(TzpDataChunk &, TzpChunkElement &)> &edit,
                                       bool reselect)
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (ReadOnly || !RootWindow || !FindImageNode(elementId))
        return;
    TakeSnapshot();
    // The picture window goes with the new layout: its selection ends first.
    SetSelectionMode(0);
    WindowManager->Post(TzpMessage::CreateForRoot(zpRouteDirect, 530, true));
    WindowManager->Post(TzpMessage::CreateForRoot(zpRouteDirect, 550, true));
    WindowManager->ProcessQueue();
    bool changed = false;
    if (RootWindow->Chunk)
        if (TzpChunkElement *element = RootWindow->Chunk->FindElementById(elementId)) {
            try {
                changed = edit(*RootWindow->Chunk, *element);
            } catch (...) {
                WindowManager->Send(TzpMessage::CreateForRoot(zpRouteDirect, 560, true));
                throw;
            }
        }
    WindowManager->Post(TzpMessage::CreateForRoot(zpRouteDirect, 560, true));
    if (changed)
        WindowManager->Post(std::make_unique<TzpNotifyDocumentChangeMsg>(dcUnknown, nullptr));
    WindowManager->Post(TzpMessage::CreateForRoot(zpRouteDirect, 540, true));
    WindowManager->ProcessQueue();
    if (reselect)
        SelectImageElement(elementId);
    RequestRepaint();
    ProcessPendingUpdates();
}

void TzpHTMLEditBase::ResizeImageElement(int32_t elementId, int32_t width, int32_t height)
{
    EditImageElement(
        elementId,
        [width, height](TzpDataChunk &, TzpChunkElement &element) {
            if (!element.Tag)
                return false;
            element.Tag->SetAttribute(QStringLiteral("width"), QString::number(width));
            element.Tag->SetAttribute(QStringLiteral("height"), QString::number(height));
            return true;
        },
        true);
}

void TzpHTMLEditBase::DropImageAtLine(int32_t elementId, int32_t lineFirstElementId, int alignment)
{
    EditImageElement(
        elementId,
        [this, lineFirstElementId, alignment](TzpDataChunk &chunk, TzpChunkElement &element) {
            TzpChunkElement *target = chunk.FindElementById(lineFirstElementId);
            if (!element.Tag || !target || !StyleSheet)
                return false;
            ApplyTagFloat(*element.Tag, alignment, *StyleSheet, StyleCallbacks.ResolveInlineStyle);
            TzpChunkElement *first = &element, *last = &element;
            widenToWrapper(first, last);
            for (TzpChunkElement *e = first; e != last->Next; e = e->Next)
                if (e == target)
                    return true; // the line starts with the picture: only the side changes
            TzpChunkElement *oldBlock = chunk.FindEnclosingBlock(first);
            const bool inCell = oldBlock && (TzpDataChunk::TagIdOf(oldBlock) == zpTag::Td ||
                                             TzpDataChunk::TagIdOf(oldBlock) == zpTag::Th);
            chunk.MoveRange(first, last, false, target);
            if (!inCell)
                removeIfEmpty(chunk, oldBlock);
            return true;
        },
        true);
}

void TzpHTMLEditBase::DropImageBesideBlock(int32_t elementId, TzpBlockNode *block, bool above)
{
    auto *div = dynamic_cast<TzpDivNode *>(block);
    if (!div || !div->OpenTag || !div->CloseTag)
        return;
    const int32_t openId = div->OpenTag->Id, closeId = div->CloseTag->Id;
    EditImageElement(
        elementId,
        [this, openId, closeId, above](TzpDataChunk &chunk, TzpChunkElement &element) {
            TzpChunkElement *open = chunk.FindElementById(openId);
            TzpChunkElement *close = chunk.FindElementById(closeId);
            if (!element.Tag || !open || !close || !StyleSheet)
                return false;
            // A floated picture stops floating; an inline one keeps its tag.
            if (IsFloatSide(GetTagFloat(*element.Tag, *StyleSheet)))
                ApplyTagFloat(*element.Tag, 2, *StyleSheet, StyleCallbacks.ResolveInlineStyle);
            TzpChunkElement *first = &element, *last = &element;
            widenToWrapper(first, last);
            TzpChunkElement *oldBlock = chunk.FindEnclosingBlock(first);
            const uint8_t targetId = TzpDataChunk::TagIdOf(open);
            const bool cell = targetId == zpTag::Td || targetId == zpTag::Th;
            // A paragraph of its own, centred; in a cell it goes inside the cell.
            auto paragraph = std::make_unique<TzpDataChunk>();
            paragraph->AppendTag(CreateTag(zpTag::P, zpTagOpening, QStringLiteral("text-align: center")));
            TzpChunkElement *closing = paragraph->AppendTag(CreateTag(zpTag::P, zpTagClosing));
            auto moved = chunk.ExtractRange(first, last);
            paragraph->InsertChunk(*moved, closing, false);
            if (cell)
                chunk.InsertChunk(*paragraph, above ? open : close, above);
            else
                chunk.InsertChunk(*paragraph, above ? open : close, !above);
            if (oldBlock && oldBlock != open)
                removeIfEmpty(chunk, oldBlock);
            return true;
        },
        true);
}

// ---- inserting and deleting ----

void TzpHTMLEditBase::InsertImage(const QString &source, int alignment, const QString &className,
                                  const QString &inlineStyle, int32_t width, int32_t height, bool selectAfterwards,
                                  const QString &altText, std::unique_ptr<TzpMarkupTag> customTag)
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (ReadOnly || !RootWindow)
        return;
    LeaveImageMode();
    auto content = std::make_unique<TzpDataChunk>();
    std::unique_ptr<TzpHtmlTag> tag = CreateTag(zpTag::Img, zpTagEmpty, inlineStyle, className);
    tag->SetAttribute(QStringLiteral("src"), source);
    if (alignment == 0 || alignment == 1)
        tag->SetAlign(uint8_t(alignment));
    if (width > 0)
        tag->SetAttribute(QStringLiteral("width"), QString::number(width));
    if (height > 0)
        tag->SetAttribute(QStringLiteral("height"), QString::number(height));
    tag->SetAttribute(QStringLiteral("alt"), altText);
    std::unique_ptr<TzpHtmlTag> customOpen, customClose;
    if (customTag) {
        // The custom tag stands for the picture when the post is saved: its own text, nothing
        // inside.
        TzpMarkupTag stored(*customTag);
        stored.OnChange = {};
        stored.SetInnerText(QString());
        TzpDataChunk::MakeCustomTagPair(stored.GetTagText(), StyleCallbacks, customOpen, customClose);
    }
    if (customOpen)
        content->AppendTag(std::move(customOpen));
    TzpChunkElement *image = content->AppendTag(std::move(tag));
    if (customClose)
        content->AppendTag(std::move(customClose));
    const int32_t imageId = image->Id;
    if (!source.isEmpty() && !ImageCache->Contains(source))
        RequestImage(ImageCache->Add(source, nullptr, nullptr), std::max(width, 0), std::max(height, 0));
    TzpMessage edit(zpRouteDirect, zpEdit::InsertChunk, nullptr);
    edit.Chunk = content.get();
    EditDocument(edit, true);
    if (selectAfterwards) {
        SelectImageElement(imageId);
        ProcessPendingUpdates();
    }
}

void TzpHTMLEditBase::DeleteSelectedImage()
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (ReadOnly || !RootWindow || !IsImageSelected())
        return;
    const int32_t elementId = SelectedImage->ElementId;
    EditImageElement(
        elementId,
        [](TzpDataChunk &chunk, TzpChunkElement &element) {
            TzpChunkElement *first = &element, *last = &element;
            widenToWrapper(first, last);
            chunk.DeleteRange(first, last);
            return true;
        },
        false);
    LeaveImageMode();
}
