// The host's picture objects and their recycler.
#include "htmledit/zpImage.h"

#include "htmldoc/zpDataChunk.h"
#include "htmledit/zpHtmlEdit.h"
#include "htmledit/zpImageNode.h"

TzpHtmlTag *TzpImage::tag() const
{
    TzpImageNode *node = Editor ? Editor->FindImageNode(ElementId) : nullptr;
    return node && node->Element ? node->Element->Tag.get() : nullptr;
}

QString TzpImage::GetSrc() const
{
    if (!Editor)
        return {};
    TzpDocumentLockGuard lock(Editor->DocumentLock);
    TzpHtmlTag *t = tag();
    return t ? t->GetAttribute(QStringLiteral("src")) : QString();
}

QString TzpImage::GetAlt() const
{
    if (!Editor)
        return {};
    TzpDocumentLockGuard lock(Editor->DocumentLock);
    TzpHtmlTag *t = tag();
    return t ? t->GetAttribute(QStringLiteral("alt")) : QString();
}

namespace {

// The opening custom tag directly before the picture and its closing one directly after it.
bool customPairAround(TzpChunkElement *image, TzpChunkElement *&open, TzpChunkElement *&close)
{
    open = image ? image->Prev : nullptr;
    close = image ? image->Next : nullptr;
    return open && close && TzpDataChunk::IsCustomOpenTag(open) && TzpDataChunk::IsCustomTag(close) &&
           !TzpDataChunk::IsCustomOpenTag(close);
}

} // namespace

void TzpImage::ForgetTagCopies()
{
    m_copiesMade = false;
    m_imageTagCopy.reset();
    m_customTagCopy.reset();
}

void TzpImage::makeTagCopies()
{
    if (m_copiesMade || !Editor)
        return;
    TzpDocumentLockGuard lock(Editor->DocumentLock);
    TzpImageNode *node = Editor->FindImageNode(ElementId);
    TzpChunkElement *element = node ? node->Element : nullptr;
    if (!element || !element->Tag)
        return;
    m_copiesMade = true;
    m_imageTagCopy = std::make_unique<TzpMarkupTag>(element->Tag->GetTagText());
    m_imageTagCopy->OnChange = TNotifyEvent::Of<&TzpImage::tagCopyChanged>(this);
    TzpChunkElement *open = nullptr, *close = nullptr;
    if (customPairAround(element, open, close)) {
        m_customTagCopy = std::make_unique<TzpMarkupTag>(open->Tag->CustomTagText);
        m_customTagCopy->SetInnerText(open->Tag->CustomInnerText);
        m_customTagCopy->OnChange = TNotifyEvent::Of<&TzpImage::tagCopyChanged>(this);
    }
}

TzpMarkupTag *TzpImage::GetImageTag()
{
    makeTagCopies();
    return m_imageTagCopy.get();
}

TzpMarkupTag *TzpImage::GetCustomTag()
{
    makeTagCopies();
    return m_customTagCopy.get();
}

void TzpImage::tagCopyChanged(void *sender)
{
    if (!Editor || Editor->ReadOnly)
        return;
    TzpDocumentLockGuard lock(Editor->DocumentLock);
    TzpImageNode *node = Editor->FindImageNode(ElementId);
    TzpChunkElement *element = node ? node->Element : nullptr;
    if (!element || !element->Tag)
        return;
    TzpChunkElement *open = nullptr, *close = nullptr;
    if (sender == m_customTagCopy.get() && m_customTagCopy) {
        if (!customPairAround(element, open, close))
            return;
        // Saving writes the custom tag from these texts in the picture's place.
        TzpMarkupTag rendered(*m_customTagCopy);
        rendered.OnChange = {};
        Editor->TakeSnapshot();
        open->Tag->CustomTagText = rendered.GetTagText();
        open->Tag->CustomInnerText = m_customTagCopy->GetInnerText();
        close->Tag->CustomTagText = open->Tag->CustomTagText;
    } else if (sender == m_imageTagCopy.get() && m_imageTagCopy) {
        // The document's tag takes the copy's attributes in place: the windows that show it
        // keep a valid tag until the new layout.
        Editor->TakeSnapshot();
        TzpHtmlTag &target = *element->Tag;
        target.ClearAttributes();
        for (int i = 0; i < m_imageTagCopy->GetAttributeCount(); ++i)
            target.SetAttribute(m_imageTagCopy->GetAttributeNameAt(i), m_imageTagCopy->GetAttributeValueAt(i));
        target.ClassStyleId = zpStyleUnresolved;
        target.InlineStyleId = zpStyleUnresolved;
        Editor->RequestRelayout();
    } else {
        return;
    }
    Editor->RequestDocumentChanged();
    Editor->RequestRepaint();
    Editor->ProcessPendingUpdatesLater();
}

bool TzpImage::IsReadOnly() const { return !Editor || Editor->ReadOnly; }

void TzpImage::SetAlt(const QString &text)
{
    if (!Editor)
        return;
    TzpDocumentLockGuard lock(Editor->DocumentLock);
    TzpHtmlTag *t = tag();
    if (!t || Editor->ReadOnly || t->GetAttribute(QStringLiteral("alt")) == text)
        return;
    // The text shows only as the hint: no new layout.
    t->SetAttribute(QStringLiteral("alt"), text);
    Editor->RequestDocumentChanged();
    Editor->ProcessPendingUpdates();
}

void TzpImage::SetSize(int32_t width, int32_t height)
{
    if (!Editor || Editor->ReadOnly)
        return;
    Editor->EditImageElement(
        ElementId,
        [width, height](TzpDataChunk &, TzpChunkElement &element) {
            if (!element.Tag)
                return false;
            if (width < 0)
                element.Tag->RemoveAttribute(QStringLiteral("width"));
            else
                element.Tag->SetAttribute(QStringLiteral("width"), QString::number(width));
            if (height < 0)
                element.Tag->RemoveAttribute(QStringLiteral("height"));
            else
                element.Tag->SetAttribute(QStringLiteral("height"), QString::number(height));
            return true;
        },
        true);
}

void TzpImage::SetAlignment(int alignment)
{
    if (!Editor || Editor->ReadOnly || alignment < 0 || alignment > 2)
        return;
    TzpHTMLEditBase *editor = Editor;
    editor->EditImageElement(
        ElementId,
        [editor, alignment](TzpDataChunk &, TzpChunkElement &element) {
            if (!element.Tag || !editor->StyleSheet)
                return false;
            const int current = GetTagFloat(*element.Tag, *editor->StyleSheet);
            if (current == alignment || (!IsFloatSide(current) && alignment == 2))
                return false;
            ApplyTagFloat(*element.Tag, alignment, *editor->StyleSheet,
                          editor->StyleCallbacks.ResolveInlineStyle);
            return true;
        },
        true);
}

std::unique_ptr<TzpImage> TzpImageRecycler::GetImage(TzpHTMLEditBase *editor, TzpImageNode *node,
                                                     int32_t elementId)
{
    if (m_keep && m_kept) {
        std::unique_ptr<TzpImage> image = std::move(m_kept);
        image->Editor = editor;
        image->Node = node;
        image->ElementId = elementId;
        image->ForgetTagCopies();
        return image;
    }
    return std::make_unique<TzpImage>(editor, node, elementId);
}

void TzpImageRecycler::ReturnImage(std::unique_ptr<TzpImage> &image)
{
    if (m_keep && image)
        m_kept = std::move(image);
    image.reset();
}

void TzpImageRecycler::ReleaseKept()
{
    if (m_keep) {
        m_kept.reset();
        m_keep = false;
    }
}
