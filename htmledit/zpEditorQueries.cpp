#include "htmledit/zpEditorQueries.h"

#include "htmldoc/zpLookupLists.h"
#include "htmledit/zpHtmlEdit.h"
#include "htmledit/zpNodes.h"
#include "htmledit/zpSmartTags.h"

namespace {

TzpDivNode *caretBlock(TzpHTMLEditBase &edit)
{
    TzpTextNode *line = edit.CaretTextNode();
    return line ? dynamic_cast<TzpDivNode *>(line->Parent) : nullptr;
}

// The lines of the block in order.
std::vector<TzpTextNode *> linesOf(TzpWindow *block)
{
    std::vector<TzpTextNode *> lines;
    for (TzpWindow *child : block->Children.Items()) {
        auto *node = dynamic_cast<TzpDocumentNode *>(child);
        if (node && node->IsTextNode())
            lines.push_back(static_cast<TzpTextNode *>(node));
    }
    return lines;
}

bool isInlinePairTag(const TzpChunkElement *e)
{
    return TzpDataChunk::IsInlineTag(e) && e->Tag && !TzpDataChunk::IsImageTag(e) &&
           TzpDataChunk::TagIdOf(e) != zpTag::Br;
}

// Walks the content of the caret's block: open inline tags as a stack, the visitor called for
// each element with it.
template <class Visit>
void walkBlock(TzpHTMLEditBase &edit, TzpWindow *block, Visit visit)
{
    std::vector<TzpChunkElement *> open;
    for (TzpTextNode *line : linesOf(block)) {
        for (TzpChunkElement *e = line->LineChunk ? line->LineChunk->First : nullptr; e; e = e->Next) {
            if (isInlinePairTag(e) && TzpDataChunk::TagKindOf(e) == zpTagOpening) {
                open.push_back(e);
            } else if (isInlinePairTag(e) && TzpDataChunk::TagKindOf(e) == zpTagClosing) {
                const QString name = e->Tag->GetTagName();
                for (size_t i = open.size(); i-- > 0;)
                    if (open[i]->Tag->GetTagName() == name) {
                        open.erase(open.begin() + long(i));
                        break;
                    }
            }
            if (!visit(e, open))
                return;
        }
    }
    (void)edit;
}

QString tagName(const QString &tagText)
{
    QString name = tagText.trimmed();
    name.remove(u'<').remove(u'>').remove(u'/');
    return name.section(u' ', 0, 0).toLower();
}

} // namespace

namespace zpEditorQueries {

bool HasBlockAroundCursor(TzpHTMLEditBase &edit)
{
    TzpDocumentLockGuard lock(edit.DocumentLock);
    return caretBlock(edit) != nullptr;
}

int32_t CaretBlockAlignment(TzpHTMLEditBase &edit)
{
    TzpDocumentLockGuard lock(edit.DocumentLock);
    TzpDivNode *block = caretBlock(edit);
    if (!block || !block->OpenTag || !block->OpenTag->Tag || !edit.GetContextTree())
        return 0;
    TzpHtmlTag *tag = block->OpenTag->Tag.get();
    TzpStyleStack stack(edit.GetContextTree());
    for (int32_t id : {tag->GetTagStyleId(), tag->GetClassStyleId(), tag->GetInlineStyleId()})
        if (id >= 0)
            stack.Push(id);
    TzpCSSAttributeList *attributes = stack.GetAttributes();
    return attributes ? attributes->GetTextAlign() : 0;
}

QStringList SpansAroundCursor(TzpHTMLEditBase &edit)
{
    TzpDocumentLockGuard lock(edit.DocumentLock);
    QStringList names;
    TzpDivNode *block = caretBlock(edit);
    if (!block)
        return names;
    walkBlock(edit, block, [&](TzpChunkElement *e, const std::vector<TzpChunkElement *> &open) {
        if (e->Kind != zpElementCaret)
            return true;
        for (TzpChunkElement *tag : open)
            names << tag->Tag->GetTagName();
        return false;
    });
    return names;
}

QStringList SpansAroundSelection(TzpHTMLEditBase &edit)
{
    TzpDocumentLockGuard lock(edit.DocumentLock);
    QStringList names;
    std::vector<TzpWindow *> blocks;
    for (TzpTextNode *line : edit.TextNodes())
        if (line->Parent && (blocks.empty() || blocks.back() != line->Parent))
            blocks.push_back(line->Parent);
    for (TzpWindow *block : blocks)
        walkBlock(edit, block, [&](TzpChunkElement *e, const std::vector<TzpChunkElement *> &open) {
            if (e->Kind == zpElementChar && e->Selected)
                for (TzpChunkElement *tag : open)
                    if (!names.contains(tag->Tag->GetTagName()))
                        names << tag->Tag->GetTagName();
            return true;
        });
    return names;
}

QStringList SelectedTagTexts(TzpHTMLEditBase &edit, const QString &name)
{
    TzpDocumentLockGuard lock(edit.DocumentLock);
    QStringList texts;
    std::vector<TzpWindow *> blocks;
    for (TzpTextNode *line : edit.TextNodes())
        if (line->Parent && (blocks.empty() || blocks.back() != line->Parent))
            blocks.push_back(line->Parent);
    for (TzpWindow *block : blocks)
        walkBlock(edit, block, [&](TzpChunkElement *e, const std::vector<TzpChunkElement *> &open) {
            if (e->Kind == zpElementChar && e->Selected)
                for (TzpChunkElement *tag : open)
                    if (tag->Tag->GetTagName() == name && !texts.contains(tag->Tag->GetTagText()))
                        texts << tag->Tag->GetTagText();
            return true;
        });
    return texts;
}

bool RemoveTagAroundCursor(TzpHTMLEditBase &edit, const QString &tagText)
{
    TzpDocumentLockGuard lock(edit.DocumentLock);
    if (edit.ReadOnly)
        return false;
    TzpDivNode *block = caretBlock(edit);
    if (!block)
        return false;
    const QString name = tagName(tagText);
    // The characters of the innermost such element around the caret, and the caret's place.
    TzpChunkElement *opening = nullptr;
    bool passedCaret = false;
    int32_t firstId = 0, lastId = 0, caretBefore = 0, caretAfter = 0, lastSeen = 0;
    walkBlock(edit, block, [&](TzpChunkElement *e, const std::vector<TzpChunkElement *> &open) {
        if (!passedCaret) {
            if (e->Kind == zpElementCaret) {
                passedCaret = true;
                caretAfter = lastSeen;
                for (size_t i = open.size(); i-- > 0;)
                    if (open[i]->Tag->GetTagName() == name) {
                        opening = open[i];
                        break;
                    }
                return opening != nullptr;
            }
            if (e->Kind == zpElementChar)
                lastSeen = e->Id;
            return true;
        }
        if (e->Kind == zpElementChar && !caretBefore)
            caretBefore = e->Id;
        // Still inside while the opening tag stays open.
        if (std::find(open.begin(), open.end(), opening) == open.end())
            return false;
        if (e->Kind == zpElementChar)
            lastId = e->Id;
        return true;
    });
    if (!opening)
        return false;
    // The first character after the opening tag.
    walkBlock(edit, block, [&](TzpChunkElement *e, const std::vector<TzpChunkElement *> &open) {
        if (std::find(open.begin(), open.end(), opening) != open.end() && e->Kind == zpElementChar) {
            firstId = e->Id;
            return false;
        }
        return true;
    });
    if (!firstId || !lastId)
        return false;
    // The element's own text: one with attributes (a class) is taken off as well.
    const QString ownText = opening->Tag->GetTagText();
    zpTextRange::Select(edit, firstId, lastId);
    edit.RemoveTagFromSelection(ownText);
    if (caretBefore)
        zpTextRange::PlaceCaretBefore(edit, caretBefore);
    else if (caretAfter) {
        TzpMessage place(zpRouteDirect, zpEdit::PlaceCaret, nullptr);
        place.ElementId = caretAfter;
        place.Bool2 = true;
        edit.EditDocument(place, false, false);
    }
    return true;
}

TzpChunkElement *LinkAt(TzpHTMLEditBase &edit, int32_t ax, int32_t ay)
{
    TzpDocumentLockGuard lock(edit.DocumentLock);
    TzpTextNode *line = edit.TextNodeAt(ax, ay);
    if (!line || !line->Parent || !line->LineChunk)
        return nullptr;
    // The character whose box holds the point.
    const int32_t x = ax - line->AbsoluteLeft();
    TzpChunkElement *character = nullptr;
    for (int i = 0; i < line->Boxes.TextCount && !character; ++i) {
        const TzpLineBox *box = line->Boxes.TextBox(i);
        if (x >= box->X && x < box->X + box->Width && TzpDataChunk::IsChar(box->Element))
            character = box->Element;
    }
    if (!character)
        return nullptr;
    TzpChunkElement *link = nullptr;
    walkBlock(edit, line->Parent, [&](TzpChunkElement *e, const std::vector<TzpChunkElement *> &open) {
        if (e != character)
            return true;
        for (TzpChunkElement *tag : open)
            if (TzpDataChunk::TagIdOf(tag) == zpTag::A)
                link = tag;
        return false;
    });
    return link;
}

} // namespace zpEditorQueries
