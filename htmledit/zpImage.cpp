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
