/*
 * Turns a chunk of content into a tree of layout nodes, paints the tree, and applies edit
 * commands. Message 550 gathers a node's subtree back into one chunk, edits then change that held
 * chunk, and message 560 lays it out again, so an edit works between those two. In a layout a
 * block takes its tag pair off the head of the chunk, gets its styles from its context, reads its
 * box, places itself and has the editor create children from the inner content. Widths come down
 * from the parent; heights come up from the children.
 */
#include "htmledit/zpNodes.h"
#include "htmledit/zpTableCommands.h"
#include "htmledit/zpListKeys.h"

#include "htmldoc/zpLookupLists.h"
#include "htmledit/zpHtmlEdit.h"
#include "htmledit/zpImageNode.h"
#include "htmledit/zpScrollCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Two different values mean that no colour is set. Both have to be tested, or one of them would be
// painted as if it were a real colour.
bool isNoColour(TColor color) { return color == zpNoBackground || color == zpColorNone; }

// Null goes in and comes out as null, and so does a window that is no document node, so callers
// can pass Parent or PreviousSibling() without a test of their own.
TzpDocumentNode *asNode(TzpWindow *window) { return dynamic_cast<TzpDocumentNode *>(window); }

// Keeps the pairs of named anchors when empty pairs are cleaned up.
void keepNamedAnchors(void *, void *, TzpDataChunk *, TzpChunkElement *opening, bool &allow,
                      TzpChunkElement *)
{
    // The callback just ever forbids a removal. It leaves the value alone for other pairs,
    // including an anchor tag without a name attribute.
    if (opening && opening->Tag && opening->Tag->GetTagId() == zpTag::A &&
        opening->Tag->HasAttribute(QStringLiteral("name")))
        allow = false;
}

} // namespace

// The cleanup of the caret's block before a relayout: leading blanks, runs of blanks, empty
// and blank inline pairs (named anchors stay), pairs around nothing but blanks and images.
void CleanUpCaretBlock(TzpDataChunk &chunk)
{
    if (!chunk.HasCaret())
        return;
    // The result tells whether this call took the focus. Just then is it given back, both on the
    // normal path and when an exception passes through.
    const bool focused = chunk.TryFocusBlock(chunk.FindCaret());
    try {
        const TzpInlinePairEvent keep(&keepNamedAnchors, nullptr);
        // One step can make work for another, for example when a dropped pair brings two blanks
        // together. The passes therefore repeat until one changes nothing; the bound of 100 ends
        // the loop if the steps keep undoing each other.
        for (int pass = 0; pass < 100; ++pass) {
            bool changed = false;
            changed |= chunk.DeleteLeadingSpaces();
            changed |= chunk.CollapseBlanks();
            changed |= chunk.DeleteEmptyInlinePairs(keep, nullptr);
            changed |= chunk.DeleteBlankInlinePairs(keep, nullptr);
            changed |= chunk.UnwrapBlankInlinePairs();
            if (!changed)
                break;
        }
    } catch (...) {
        if (focused)
            chunk.Unfocus();
        throw;
    }
    if (focused)
        chunk.Unfocus();
}

// ---------------------------------------------------------------------------------------------
// TzpDocumentNode

TzpDocumentNode::TzpDocumentNode(TzpWindow *parent) : TzpWindow(parent)
{
    // A node without a parent finds no editor here. TzpBodyNode sets its own afterwards and
    // replaces the style stack, because the one made below would have no context tree.
    if (auto *node = asNode(parent))
        EditorRef = node->Editor();
    StyleStack = std::make_unique<TzpStyleStack>(EditorRef ? EditorRef->GetContextTree() : nullptr);
}

TzpDocumentNode::~TzpDocumentNode() = default;

TzpHTMLEditBase *TzpDocumentNode::Editor()
{
    // The editor is looked up at the root on demand and then kept. While none is found nothing is
    // stored, so a later call tries again.
    if (!EditorRef && Parent)
        if (auto *root = asNode(GetRoot()))
            EditorRef = root->EditorRef;
    return EditorRef;
}

std::unique_ptr<TzpDataChunk> TzpDocumentNode::GetChunk(bool copy)
{
    // A collected node gives away its chunk and clears the flag with it. The two belong together:
    // TzpDivNode::GetChunk takes the flag as the sign that the block's own tags are already in the
    // chunk.
    if (HoldsChunk() && Chunk) {
        WindowFlags->SetFlag(zpNodeHoldsChunk, false);
        return std::move(Chunk);
    }
    auto result = std::make_unique<TzpDataChunk>();
    // The parts are joined in the order of the children. Floating children are passed over, so
    // they add nothing to the result.
    for (TzpWindow *child : Children.Items()) {
        if (child->WindowFlags->GetFlag(zpWindowFloating))
            continue;
        if (auto *node = asNode(child))
            if (auto part = node->GetChunk(copy))
                result->InsertChunk(*part, nullptr, true);
    }
    return result;
}

void TzpDocumentNode::LayoutChunk(TzpDataChunk &)
{
    // While this flag is set, the parent's GetContentPlacement and UpdateHeight pass over the
    // node, because its Top and Height are not final. The overrides here call this first and clear
    // the flag near their end.
    WindowFlags->SetFlag(zpNodeLayoutPending, true);
}

void TzpDocumentNode::GetContentLine(int32_t &nextTop, int32_t &left, int32_t &right)
{
    // A node without a content area answers -1 three times. AvailableWidth of a child then comes
    // to -1 - -1 + 1, which is 1.
    nextTop = left = right = -1;
}

void TzpDocumentNode::PushContext()
{
    // The root starts from an empty stack. Another node copies either the stack of its previous
    // sibling, put back to state 2, or that of its parent, put back to state 1. A div saves state
    // 1 a second time after pushing its own tag's styles, which is how its children come to
    // inherit them.
    if (IsRoot()) {
        StyleStack->Clear();
    } else {
        TzpDocumentNode *source = nullptr;
        int slot = 1;
        auto *previous = asNode(PreviousSibling());
        if (previous && !WindowFlags->GetFlag(zpNodeContextFromParent)) {
            source = previous;
            slot = 2;
        } else {
            source = asNode(Parent);
        }
        if (source) {
            source->StyleStack->RestoreStyleState(slot);
            StyleStack->Assign(*source->StyleStack);
        }
    }
    // The stack has just been replaced or emptied, so values computed from its earlier content no
    // longer hold.
    StyleStack->InvalidateCache();
    StyleStack->SaveState(1);
}

void TzpDocumentNode::ApplyTagStyles(TzpChunkElement *element)
{
    if (!element || !element->Tag)
        return;
    // The ids are kept in the node because a table cell later looks at TagStyleId. They go on the
    // stack from the general to the particular: tag, class, inline style. An id of -1 means there
    // is none, so between zero and three entries are pushed.
    TagStyleId = element->Tag->GetTagStyleId();
    ClassStyleId = element->Tag->GetClassStyleId();
    InlineStyleId = element->Tag->GetInlineStyleId();
    for (int32_t id : {TagStyleId, ClassStyleId, InlineStyleId})
        if (id != -1)
            StyleStack->Push(id);
}

void TzpDocumentNode::ReadBoxStyle(bool margins, bool borders, bool paddings)
{
    // Without computed attributes the box keeps its earlier values and the insets are still summed
    // up. The rectangles are filled in the order left, top, right, bottom.
    TzpCSSAttributeList *attributes = ComputedStyle();
    if (attributes) {
        if (margins)
            Margin = {attributes->GetLengthInPixels(zpCss::MarginLeft),
                      attributes->GetLengthInPixels(zpCss::MarginTop),
                      attributes->GetLengthInPixels(zpCss::MarginRight),
                      attributes->GetLengthInPixels(zpCss::MarginBottom)};
        if (paddings)
            Padding = {attributes->GetLengthInPixels(zpCss::PaddingLeft),
                       attributes->GetLengthInPixels(zpCss::PaddingTop),
                       attributes->GetLengthInPixels(zpCss::PaddingRight),
                       attributes->GetLengthInPixels(zpCss::PaddingBottom)};
        // Colour and style are read whatever the three switches say; table rows rely on that, as
        // they pass false for all three.
        BorderColor = TColor(attributes->GetAttributeValue(zpCss::BorderColor));
        BorderStyle = attributes->GetAttributeValue(zpCss::BorderStyle);
        // With a style of 0 or 1 the widths are not touched, not even set to zero. A node that is
        // laid out repeatedly has to clear them itself, as TzpTableNode does.
        if (borders && BorderStyle > 1)
            BorderWidth = {attributes->GetLengthInPixels(zpCss::BorderLeftWidth),
                           attributes->GetLengthInPixels(zpCss::BorderTopWidth),
                           attributes->GetLengthInPixels(zpCss::BorderRightWidth),
                           attributes->GetLengthInPixels(zpCss::BorderBottomWidth)};
    }
    UpdateInsets();
}

void TzpDocumentNode::UpdateInsets()
{
    // These are stored sums: a margin of 10, a border of 1 and a padding of 4 give an inset of 15.
    // They do not follow later changes, so code that alters a border or padding after ReadBoxStyle
    // calls this again.
    InsetLeft = Margin.Left + BorderWidth.Left + Padding.Left;
    InsetTop = Margin.Top + BorderWidth.Top + Padding.Top;
    InsetRight = Margin.Right + BorderWidth.Right + Padding.Right;
    InsetBottom = Margin.Bottom + BorderWidth.Bottom + Padding.Bottom;
}

int32_t TzpDocumentNode::AvailableWidth()
{
    auto *parent = asNode(Parent);
    if (!parent)
        return Width;
    // Both ends of the content line belong to it, hence the 1: a line from 10 to 109 is 100 wide.
    // A node without a document node as parent answers with its own width.
    int32_t top, left, right;
    parent->GetContentLine(top, left, right);
    return right - left + 1;
}

void TzpDocumentNode::Collect()
{
    // The content must be taken before the children are freed, since they own the tags and lines
    // it is made of. On a node that already holds a chunk, this takes the chunk out and the end of
    // the method puts it back, so collecting twice keeps the content.
    auto chunk = GetChunk(false);
    Children.FreeAll();
    if (TzpWindow *root = GetRoot(); root && root->FloatingWindows)
        root->FreeFloatingWindows(this);
    Chunk = std::move(chunk);
    WindowFlags->SetFlag(zpNodeHoldsChunk, true);
}

void TzpDocumentNode::Relayout()
{
    if (!Chunk)
        Chunk = std::make_unique<TzpDataChunk>();
    // This has to happen while the content is still one chunk; the layout below spreads it over
    // the child nodes.
    CleanUpCaretBlock(*Chunk);
    std::unique_ptr<TzpDataChunk> chunk = std::move(Chunk);
    // The flag must be down before the layout starts. TzpTableNode::LayoutChunk calls GetChunk on
    // itself between its passes, and with the flag still set the table's own tags would be missing
    // from the result.
    WindowFlags->SetFlag(zpNodeHoldsChunk, false);
    // Tells LayoutChunk that just this node is laid out: a div then keeps its place and what it
    // noted about its following siblings. The flag is cleared on the exception path too, or the
    // next full layout would skip the placement.
    RelayingSelf = true;
    try {
        LayoutChunk(*chunk);
    } catch (...) {
        RelayingSelf = false;
        throw;
    }
    RelayingSelf = false;
    // The local chunk dies at the end of this method, so content that the layout did not take
    // would vanish from the document; an exception is raised instead.
    if (!chunk->IsEmpty())
        throw EzpHtmlEditException(QStringLiteral("TzpDocumentNode.Relayout: content left over"));
}

void TzpDocumentNode::CollectTextNodes(std::vector<TzpTextNode *> &nodes)
{
    // The walk is depth first in child order. It does not go into a text node once that is found,
    // and windows that are no document nodes are passed.
    for (TzpWindow *child : Children.Items()) {
        if (auto *text = dynamic_cast<TzpTextNode *>(child))
            nodes.push_back(text);
        else if (auto *node = asNode(child))
            node->CollectTextNodes(nodes);
    }
}

TzpTextNode *TzpDocumentNode::NearestTextNode(int32_t absoluteY)
{
    std::vector<TzpTextNode *> nodes;
    CollectTextNodes(nodes);
    TzpTextNode *best = nullptr;
    int32_t bestDistance = 0;
    for (TzpTextNode *node : nodes) {
        const int32_t top = node->AbsoluteTop(), bottom = node->AbsoluteBottom();
        // Inside the line the distance is 0, outside it is the way to the nearer edge: for a line
        // from 100 to 119 and a y of 130 it is the smaller of 30 and 11. The strict comparison
        // below keeps the earlier line when two are equally near.
        int32_t distance = (absoluteY >= top && absoluteY <= bottom)
                               ? 0
                               : std::min(std::abs(top - absoluteY), std::abs(bottom - absoluteY));
        if (!best || distance < bestDistance) {
            best = node;
            bestDistance = distance;
        }
    }
    return best;
}

TzpTextNode *TzpDocumentNode::NearestTextNodeAt(int32_t absoluteX, int32_t absoluteY)
{
    std::vector<TzpTextNode *> nodes;
    CollectTextNodes(nodes);
    TzpTextNode *best = nullptr;
    int32_t bestDistance = 0;
    for (TzpTextNode *node : nodes) {
        // Lines that do not cover the x are left out, however near they are. A line at 50 with
        // width 20 covers 50 to 69. When no line covers the x the result is null.
        if (absoluteX < node->AbsoluteLeft() || absoluteX > node->AbsoluteLeft() + node->Width - 1)
            continue;
        const int32_t top = node->AbsoluteTop(), bottom = node->AbsoluteBottom();
        const int32_t distance = (absoluteY >= top && absoluteY <= bottom)
                                     ? 0
                                     : std::min(std::abs(top - absoluteY), std::abs(bottom - absoluteY));
        if (!best || distance < bestDistance) {
            best = node;
            bestDistance = distance;
        }
    }
    return best;
}

TzpDocumentNode *TzpDocumentNode::HitTest(int32_t x, int32_t y)
{
    // The point is relative to the parent, and the right and bottom edges are excluded. Children
    // are asked with the point moved into this node's coordinates, so the deepest hit wins. A
    // child's part that sticks out of this box is never reached, because the test here has already
    // failed.
    if (x < Left || x >= Left + Width || y < Top || y >= Top + Height)
        return nullptr;
    for (TzpWindow *child : Children.Items())
        if (auto *node = dynamic_cast<TzpDocumentNode *>(child))
            if (TzpDocumentNode *hit = node->HitTest(x - Left, y - Top))
                return hit;
    return IsBlockNode() ? this : nullptr;
}

void TzpDocumentNode::HandleMessage(TzpMessage &message)
{
    // The base class comes first and may handle the message. What is left is limited to direct
    // messages, addressed either to this node or to nobody in particular.
    TzpWindow::HandleMessage(message);
    if (message.Handled || message.Routing != zpRouteDirect)
        return;
    if (message.Target && message.Target != this)
        return;
    switch (message.Id) {
    case 530:
    case 540:
        message.MarkHandled(this);
        return;
    case 550:
        // Marked before the work starts, so the message counts as handled even when collecting or
        // laying out throws.
        message.MarkHandled(this);
        Collect();
        return;
    case 560:
        message.MarkHandled(this);
        Relayout();
        return;
    case 960:
        message.MarkHandled(this);
        if (Editor()) {
            if (auto *change = dynamic_cast<TzpNotifyDocumentChangeMsg *>(&message))
                Editor()->RequestDocumentChangedKind(change->ChangeKind);
            else
                Editor()->RequestDocumentChanged();
        }
        return;
    case 980:
        if (IsBlockNode()) {
            message.Bool1 = true;
            message.MarkHandled(this);
        }
        return;
    case 990:
        if (IsTextNode()) {
            message.Bool1 = true;
            message.SourceWindow = this;
            message.MarkHandled(this);
        }
        return;
    default:
        // Other identifiers are treated as edits, and just by a node that was collected before. If
        // handleEdit returns false the message stays unhandled and can still go elsewhere.
        if (HoldsChunk() && Chunk && handleEdit(message))
            message.MarkHandled(this);
        return;
    }
}

namespace {

// The closing tag of the text block before the block that starts with the opening tag, passing
// closing list tags; none when a block opens or nothing comes first.
TzpChunkElement *previousTextBlockEnd(TzpChunkElement *blockOpen)
{
    // With one paragraph directly before another, the search from the second one's opening tag
    // returns the first one's closing tag. Characters and inline tags on the way are passed. The
    // opening tag of an enclosing cell ends the search with null, so a merge never reaches out of
    // the cell.
    for (TzpChunkElement *e = blockOpen ? blockOpen->Prev : nullptr; e; e = e->Prev) {
        if (!TzpDataChunk::IsBlockTag(e))
            continue;
        if (TzpDataChunk::IsListCloseTag(e))
            continue;
        if (TzpDataChunk::IsBlockCloseTag(e) &&
            TzpDataChunk::IsTextBlockId(TzpDataChunk::TagIdOf(e)))
            return e;
        return nullptr;
    }
    return nullptr;
}

// The mirror of previousTextBlockEnd: it passes opening list tags and stops with null at a closing
// tag. From the last block in a cell it therefore finds nothing, even if another cell follows.
TzpChunkElement *nextTextBlockStart(TzpChunkElement *blockClose)
{
    for (TzpChunkElement *e = blockClose ? blockClose->Next : nullptr; e; e = e->Next) {
        if (!TzpDataChunk::IsBlockTag(e))
            continue;
        if (TzpDataChunk::IsListOpenTag(e))
            continue;
        if (TzpDataChunk::IsBlockOpenTag(e) &&
            TzpDataChunk::IsTextBlockId(TzpDataChunk::TagIdOf(e)))
            return e;
        return nullptr;
    }
    return nullptr;
}

bool isBreakOrImage(const TzpChunkElement *e)
{
    const uint8_t id = TzpDataChunk::TagIdOf(e);
    return TzpDataChunk::IsTag(e) && TzpDataChunk::TagKindOf(e) == zpTagEmpty &&
           (id == zpTag::Br || id == zpTag::Img);
}

// The nearest character, line break or image before (after) the caret within its block;
// inline tags and other elements are passed.
TzpChunkElement *contentBesideCaretInBlock(TzpDataChunk &chunk, bool after)
{
    // The chunk must have a caret, as it is used without a test; the callers check that first.
    // Null means that the caret stands at that edge of its block.
    TzpChunkElement *caret = chunk.FindCaret();
    for (TzpChunkElement *e = after ? caret->Next : caret->Prev; e; e = after ? e->Next : e->Prev) {
        if (TzpDataChunk::IsBlockTag(e))
            return nullptr;
        if (TzpDataChunk::IsChar(e) || isBreakOrImage(e) || TzpDataChunk::IsObject(e))
            return e;
    }
    return nullptr;
}

bool isTypedBlank(QChar c) { return c == u' ' || c == u'\t'; }

bool isBlankElement(const TzpChunkElement *e)
{
    // A placeholder space is not a blank in this sense, and neither is a no-break space, so typing
    // beside either of them is not held back.
    return TzpDataChunk::IsChar(e) && !e->Placeholder && isTypedBlank(e->Char);
}

} // namespace

QString ApplySpaceRules(TzpDataChunk &chunk, const QString &typed, bool allowMultipleSpaces, int tabStops)
{
    // A page shows a run of blanks as one: a blank beside a blank is dropped, or, when the host
    // allows several spaces, becomes a no-break space that the page keeps.
    const QChar nbsp(0xA0);
    QString text;
    text.reserve(typed.size());
    // Of a run inside the typed text the first character stays, be it a space or a tab.
    for (QChar c : typed)
        if (!(isTypedBlank(c) && !text.isEmpty() && isTypedBlank(text.back())))
            text += c;
    if (!chunk.FindCaret())
        return text;
    TzpChunkElement *before = contentBesideCaretInBlock(chunk, false);
    TzpChunkElement *after = contentBesideCaretInBlock(chunk, true);
    // With the caret behind an existing blank, typing a space and b gives a no-break space and b
    // when several blanks are allowed, otherwise just b.
    if (!text.isEmpty() && isBlankElement(before) && isTypedBlank(text.front())) {
        if (allowMultipleSpaces)
            text[0] = nbsp;
        else
            text.remove(0, 1);
    }
    // The text may have become empty above, so it is tested again. If x and a space are typed in
    // front of an existing blank, the typed space is dropped, as the one already there does its
    // work.
    if (!text.isEmpty() && isBlankElement(after)) {
        if (text.size() == 1 && isTypedBlank(text.front())) {
            if (allowMultipleSpaces) {
                text[0] = nbsp;
            } else {
                // The blank that is there already stands for it: the caret steps over it.
                chunk.SetCaret(after, true);
                text.clear();
            }
        } else if (isTypedBlank(text.back())) {
            text.chop(1);
        }
    }
    // A blank at the start of a line would not show either.
    const bool lineStart = !before || TzpDataChunk::IsTagOfIdAndKind(before, zpTag::Br, zpTagEmpty) ||
                           (TzpDataChunk::IsChar(before) && before->Placeholder);
    // When several blanks are not allowed, a leading blank is left as it is here;
    // CleanUpCaretBlock takes it away before the relayout.
    if (allowMultipleSpaces && !text.isEmpty() && isTypedBlank(text.front()) && lineStart)
        text[0] = nbsp;
    // Tabs are replaced last because the tests above still have to see them as blanks. With 4 tab
    // stops a tab becomes four no-break spaces, with 0 or 1 a single one.
    text.replace(u'\t', QString(tabStops < 2 ? 1 : tabStops, nbsp));
    return text;
}

void RemoveSelectionAnchor(TzpDataChunk &chunk)
{
    // The loop goes on until no anchor is found, so several of them go as well. SelectFromAnchor
    // would otherwise measure from a stale one.
    while (chunk.FindMarker(zpSelectionAnchorMarker))
        chunk.DeleteMarker(zpSelectionAnchorMarker);
}

void ClearSelectionMarks(TzpWindow &window)
{
    auto clear = [](TzpDataChunk *chunk) {
        for (TzpChunkElement *e = chunk ? chunk->First : nullptr; e;) {
            // Read before the element may be deleted, since its own link is gone afterwards.
            TzpChunkElement *next = e->Next;
            e->Selected = 0;
            if (TzpDataChunk::IsMarker(e) && e->MarkerId == zpSelectionAnchorMarker)
                chunk->DeleteElement(e, true);
            e = next;
        }
    };
    if (auto *node = dynamic_cast<TzpDocumentNode *>(&window))
        clear(node->Chunk.get());
    // A laid-out block keeps its two tags outside any chunk, and a line has a chunk of its own, so
    // both need clearing apart from the node's held chunk.
    if (auto *block = dynamic_cast<TzpDivNode *>(&window)) {
        if (block->OpenTag)
            block->OpenTag->Selected = 0;
        if (block->CloseTag)
            block->CloseTag->Selected = 0;
    } else if (auto *line = dynamic_cast<TzpTextNode *>(&window)) {
        clear(line->LineChunk.get());
    }
    for (TzpWindow *child : window.Children.Items())
        ClearSelectionMarks(*child);
}

// Selects what lies between the anchor marker and the caret, nothing else.
void SelectFromAnchor(TzpDataChunk &chunk)
{
    TzpChunkElement *anchor = chunk.FindMarker(zpSelectionAnchorMarker);
    TzpChunkElement *caret = chunk.FindCaret();
    // The old selection goes first, so a missing anchor or caret leaves nothing selected.
    chunk.SetSelectedRange(false, 0, 0, true, {});
    if (!anchor || !caret)
        return;
    TzpChunkElement *first = anchor, *last = caret;
    // The caret may stand before the anchor when the selection is extended backwards; the two are
    // swapped so that the range runs forward.
    if (chunk.WhichIdComesFirst(anchor->Id, caret->Id) == caret->Id)
        std::swap(first, last);
    // Nothing lies between the two. Without this exit the range would start at the second marker
    // and end at the first, back to front.
    if (first->Next == last)
        return;
    chunk.SetSelectedRange(true, first->Next->Id, last->Prev->Id, true, {});
}

// Carries out one edit command on the held chunk; nodes and positions on the screen are not
// touched, since the relayout builds them anew. True means that the command belongs here, even if
// there was nothing to do. Markers with ids from 100 up remember places while elements are
// inserted, moved and deleted; they must be gone at the end, because they would stay in the
// document otherwise.
bool TzpDocumentNode::handleEdit(TzpMessage &message)
{
    TzpDataChunk &chunk = *Chunk;
    TzpHTMLEditBase *editor = Editor();
    const TzpHtmlTagCallbacks callbacks = editor ? editor->StyleCallbacks : TzpHtmlTagCallbacks{};
    // The caret is tested a second time because PlaceCaretAtStart may leave the chunk without one.
    // The commands that insert something test once more for the same reason.
    auto ensureCaret = [&] {
        if (!chunk.HasCaret())
            chunk.PlaceCaretAtStart();
        if (chunk.HasCaret())
            chunk.EnsureCaretInTextBlock(callbacks);
    };
    // Returns whether there was a selection, which lets DeleteBefore and DeleteAfter stop after
    // removing it. Marker 105 keeps the start of the selection, whose elements are about to
    // disappear. If the caret then stands in another block than that marker, marker 106 is set at
    // the caret and the two blocks are joined.
    auto deleteSelection = [&]() -> bool {
        RemoveSelectionAnchor(chunk);
        if (!chunk.HasSelection())
            return false;
        // A selection across blocks leaves the caret's block joined to the first one.
        chunk.InsertMarker(105, chunk.GetFirstSelected(false), false);
        chunk.DeleteSelection(callbacks);
        TzpChunkElement *start = chunk.FindMarker(105);
        TzpChunkElement *caret = chunk.FindCaret();
        if (start && caret && chunk.FindEnclosingBlock(start) != chunk.FindEnclosingBlock(caret) &&
            chunk.FindEnclosingBlock(caret)) {
            chunk.InsertMarkerAtCaret(106, false);
            chunk.MergeBlockAtMarkers(106, 105);
        }
        chunk.DeleteMarker(105);
        chunk.DeleteMarker(106);
        return true;
    };
    // The caret goes behind the inline tags that open right after it, so that typed text takes
    // their formatting.
    auto caretIntoFollowingTags = [&] {
        TzpChunkElement *caret = chunk.FindCaret();
        // Each turn moves the caret over one opening tag. The loop ends at the first element of
        // another kind, so the caret never passes a character.
        while (caret && TzpDataChunk::IsInlineOpenTag(caret->Next))
            chunk.MoveElementAfter(caret, caret->Next);
    };

    // The caret's block is split at the caret: the part after it starts a new block of the same
    // kind (after a heading's end, a paragraph); a table cell gets a line break instead.
    auto splitBlockAtCaret = [&] {
        TzpChunkElement *caret = chunk.FindCaret();
        if (!caret)
            return;
        TzpChunkElement *open = chunk.FindEnclosingBlock(caret);
        TzpChunkElement *close = open ? chunk.FindMatchingTag(open, nullptr) : nullptr;
        if (!open || !close)
            return;
        if (TzpDataChunk::TagIdOf(open) == zpTag::Td || TzpDataChunk::TagIdOf(open) == zpTag::Th) {
            // A cell is never split: Enter breaks the line there.
            chunk.InsertElementAtCaret(NewTagElement(editor->CreateTag(zpTag::Br, zpTagEmpty)), true);
            return;
        }
        // Has to come before the block tags go in: an inline pair open at the caret would
        // otherwise begin in one block and end in the next.
        chunk.SplitInlineTagsAt(caret);
        const bool atEnd = !contentBesideCaretInBlock(chunk, true);
        // The copies go in before the caret, closing tag first. From a paragraph with ab, caret,
        // cd this makes one paragraph with ab and a second one with the caret and cd. The original
        // closing tag now closes the second block.
        TzpChunkElement *newClose = CopyChunkElement(close, true);
        TzpChunkElement *newOpen = CopyChunkElement(open, true);
        const uint8_t id = TzpDataChunk::TagIdOf(open);
        // The test relies on the six heading ids following one another. At the end of a heading
        // the copied closing tag is used and the copied opening tag is given up, since a paragraph
        // opens in its place. A split in the middle of a heading gives two headings.
        if (atEnd && id >= zpTag::H1 && id <= zpTag::H6) {
            // A heading ends with Enter: the next block is a paragraph.
            FreeChunkElement(newOpen);
            newOpen = NewTagElement(editor->CreateTag(zpTag::P, zpTagOpening));
            TzpChunkElement *pClose = NewTagElement(editor->CreateTag(zpTag::P, zpTagClosing));
            chunk.InsertElementBefore(newClose, caret);
            chunk.InsertElementBefore(newOpen, caret);
            // The heading's own closing tag closes the new paragraph now.
            chunk.InsertElementBefore(pClose, close);
            TzpChunkElement *oldClose = close;
            chunk.DeleteElement(oldClose, true);
            return;
        }
        chunk.InsertElementBefore(newClose, caret);
        chunk.InsertElementBefore(newOpen, caret);
        DropEmptyPairsBefore(chunk, newClose); // a format that waited at the caret goes along
        caretIntoFollowingTags();
    };

    switch (message.Id) {
    case zpEdit::Nothing:
        return true;
    case zpEdit::InsertText:
        deleteSelection();
        ensureCaret();
        if (chunk.HasCaret()) {
            // The rules look at what stands beside the caret, so they run after the selection is
            // gone and the caret has its place. They can also move the caret over an existing
            // blank and return no text.
            const QString text = editor ? ApplySpaceRules(chunk, message.Text1,
                                                          editor->EditingOptions.AllowMultipleSpaces,
                                                          editor->EditingOptions.TabStops)
                                        : message.Text1;
            chunk.InsertTextAtCaret(text, false);
        }
        return true;
    case zpEdit::PasteText: {
        // Plain text: each CR closes the paragraph at the caret, so empty lines stay empty
        // paragraphs.
        deleteSelection();
        ensureCaret();
        // Just CR separates paragraphs. The text a, CR, CR, b gives the parts a, empty and b, so
        // the block is split twice and an empty paragraph stays in the middle. Inside a table cell
        // splitBlockAtCaret puts in line breaks instead.
        const QStringList parts = message.Text1.split(u'\r');
        for (qsizetype i = 0; i < parts.size() && chunk.HasCaret(); ++i) {
            if (!parts[i].isEmpty()) {
                // The rules are applied part by part, because after each split the caret has other
                // neighbours.
                const QString text = editor ? ApplySpaceRules(chunk, parts[i],
                                                              editor->EditingOptions.AllowMultipleSpaces,
                                                              editor->EditingOptions.TabStops)
                                            : parts[i];
                chunk.InsertTextAtCaret(text, false);
            }
            if (i + 1 < parts.size())
                splitBlockAtCaret();
        }
        return true;
    }
    case zpEdit::GoToAnchor: {
        // Bool1: an a tag by its name, else any tag by its id; the caret beside it (after it when
        // Bool2, and always inside a block whose tag it is). Bool3 answers whether it was found.
        TzpChunkElement *found = nullptr;
        for (TzpChunkElement *e = chunk.First; e && !found; e = e->Next) {
            if (!TzpDataChunk::IsTag(e) || !e->Tag || TzpDataChunk::TagKindOf(e) == zpTagClosing)
                continue;
            if (message.Bool1 ? TzpDataChunk::TagIdOf(e) == zpTag::A &&
                                    e->Tag->GetAttribute(QStringLiteral("name")) == message.Text1
                              : e->Tag->GetAttribute(QStringLiteral("id")) == message.Text1)
                found = e;
        }
        // When nothing matches, the caret and the selection stay as they are, but the command
        // still counts as carried out; the sender has to read this answer.
        message.Bool3 = found != nullptr;
        if (!found)
            return true;
        RemoveSelectionAnchor(chunk);
        chunk.SetSelectedRange(false, 0, 0, true, {});
        // Beside a block's opening tag the caret must go after it, or it would land outside the
        // block that was looked for.
        chunk.SetCaret(found, message.Bool2 || TzpDataChunk::IsBlockOpenTag(found));
        chunk.EnsureCaretInTextBlock(callbacks);
        return true;
    }
    case zpEdit::DeleteSelection:
        deleteSelection();
        ensureCaret();
        return true;
    case zpEdit::LineBreak:
        deleteSelection();
        ensureCaret();
        if (!chunk.HasCaret())
            return true;
        if (editor && !editor->EditingOptions.AllowMultipleLineBreaks) {
            // A break next to a break (only blanks and tags between) makes no second one: after
            // one nothing happens, before one the caret goes past it.
            auto nearBreak = [&](bool forward) -> TzpChunkElement * {
                TzpChunkElement *caret = chunk.FindCaret();
                for (TzpChunkElement *e = forward ? caret->Next : caret->Prev; e;
                     e = forward ? e->Next : e->Prev) {
                    if (TzpDataChunk::IsTagOfIdAndKind(e, zpTag::Br, zpTagEmpty))
                        return e;
                    if (TzpDataChunk::IsNonBlankChar(e) || TzpDataChunk::IsImageTag(e) ||
                        TzpDataChunk::IsObject(e))
                        return nullptr;
                }
                return nullptr;
            };
            if (nearBreak(false))
                return true;
            if (TzpChunkElement *br = nearBreak(true)) {
                // Looks for the next character that is not blank and puts the caret before it;
                // without one the caret goes directly behind the break.
                TzpChunkElement *target = br->Next;
                while (target && !TzpDataChunk::IsNonBlankChar(target))
                    target = target->Next;
                if (target)
                    chunk.SetCaret(target, false);
                else
                    chunk.SetCaret(br, true);
                return true;
            }
        }
        chunk.InsertElementAtCaret(NewTagElement(editor->CreateTag(zpTag::Br, zpTagEmpty)), true);
        return true;
    case zpEdit::SplitBlock: {
        deleteSelection();
        ensureCaret();
        // ElementId: the split goes beside that element (after it when Bool1), not at the caret.
        if (message.ElementId != 0)
            if (TzpChunkElement *kept = chunk.FindElementById(message.ElementId))
                chunk.SetCaret(kept, message.Bool1);
        splitBlockAtCaret();
        return true;
    }
    case zpEdit::DeleteBefore:
    case zpEdit::DeleteAfter: {
        const bool after = message.Id == zpEdit::DeleteAfter;
        // With a selection, the key removes just the selection and not one more character beside
        // it.
        if (deleteSelection()) {
            ensureCaret();
            return true;
        }
        ensureCaret();
        TzpChunkElement *caret = chunk.FindCaret();
        if (!caret)
            return true;
        TzpChunkElement *beside = contentBesideCaretInBlock(chunk, after);
        if (beside && message.Bool1 && TzpDataChunk::IsChar(beside)) {
            // A word: the caret moves over it within the block, and the characters it passed go.
            chunk.InsertMarkerAtCaret(102, !after);
            const bool focused = chunk.TryFocusBlock(caret);
            if (after) {
                bool moved = false;
                chunk.MoveCaretWordRight(moved);
            } else {
                chunk.MoveCaretWordLeft();
            }
            if (focused)
                chunk.Unfocus();
            TzpChunkElement *marker = chunk.FindMarker(102);
            TzpChunkElement *from = after ? marker : chunk.FindCaret();
            TzpChunkElement *to = after ? chunk.FindCaret() : marker;
            // Just characters are deleted. Inline tags in the range stay, so no pair loses one
            // half when a word begins inside it and ends outside.
            for (TzpChunkElement *e = from ? from->Next : nullptr; e && e != to;) {
                TzpChunkElement *next = e->Next;
                if (TzpDataChunk::IsChar(e))
                    chunk.DeleteElement(e, true);
                e = next;
            }
            chunk.DeleteMarker(102);
            return true;
        }
        if (beside) {
            chunk.DeleteElement(beside, true);
            return true;
        }
        // At the block's edge: the blocks join, except table cells.
        TzpChunkElement *open = chunk.FindEnclosingBlock(caret);
        TzpChunkElement *close = open ? chunk.FindMatchingTag(open, nullptr) : nullptr;
        if (!open || !close || TzpDataChunk::TagIdOf(open) == zpTag::Td ||
            TzpDataChunk::TagIdOf(open) == zpTag::Th)
            return true;
        // Both directions use the same merge, with marker 100 in the block that is given up and
        // marker 101 in the one that stays. Going back, the caret's block joins the end of the
        // previous one; going forward, the next block joins the caret's. Paragraphs with ab and cd
        // become one paragraph with abcd either way.
        if (!after) {
            TzpChunkElement *previousEnd = previousTextBlockEnd(open);
            if (!previousEnd)
                return true;
            chunk.InsertMarkerAtCaret(100, false);
            chunk.InsertMarker(101, previousEnd, false);
            chunk.MergeBlockAtMarkers(100, 101);
        } else {
            TzpChunkElement *nextStart = nextTextBlockStart(close);
            if (!nextStart)
                return true;
            chunk.InsertMarker(100, nextStart, true);
            chunk.InsertMarkerAtCaret(101, true);
            chunk.MergeBlockAtMarkers(100, 101);
        }
        chunk.DeleteMarker(100);
        chunk.DeleteMarker(101);
        ensureCaret();
        return true;
    }
    case zpEdit::MoveCaret:
    case zpEdit::PlaceCaret:
    case zpEdit::SelectAll:
    case zpEdit::ClearSelection: {
        const bool extend = message.Bool1;
        if (message.Id == zpEdit::SelectAll) {
            RemoveSelectionAnchor(chunk);
            // The caret takes the end and the anchor the very start, so a later extending move
            // changes the selection at its end. The old anchor is removed first, since two of them
            // would make the range ambiguous.
            chunk.PlaceCaretAtEnd();
            chunk.PrependMarker(zpSelectionAnchorMarker);
            SelectFromAnchor(chunk);
            return true;
        }
        if (message.Id == zpEdit::ClearSelection || !extend) {
            RemoveSelectionAnchor(chunk);
            chunk.SetSelectedRange(false, 0, 0, true, {});
            if (message.Id == zpEdit::ClearSelection)
                return true;
        }
        ensureCaret();
        // A format waiting at the caret stays only while the caret does.
        DropPendingFormats(chunk, message.Id == zpEdit::PlaceCaret ? message.ElementId : 0);
        TzpChunkElement *caret = chunk.FindCaret();
        if (!caret)
            return true;
        // Set before the caret moves, and just when there is none yet. A series of extending moves
        // thus keeps measuring from the place where the first one began.
        if (extend && !chunk.FindMarker(zpSelectionAnchorMarker))
            chunk.InsertMarkerAtCaret(zpSelectionAnchorMarker, false);
        if (message.Id == zpEdit::PlaceCaret) {
            // Bool3: the placeholder space of the line the caret leaves goes.
            if (message.Bool3)
                chunk.DeletePlaceholderChars();
            // An id that is not found leaves the caret where it is, as does the id of the caret
            // itself.
            TzpChunkElement *target = chunk.FindElementById(message.ElementId);
            if (target && target != caret)
                chunk.SetCaret(target, message.Bool2);
        } else {
            TzpChunkElement *open = chunk.FindEnclosingBlock(caret);
            TzpChunkElement *close = open ? chunk.FindMatchingTag(open, nullptr) : nullptr;
            switch (message.Int1) {
            case zpCmd::Left:
                // At the start of its block the caret goes before the closing tag of the previous
                // text block, that is, to that block's end. Without such a block it stays.
                if (contentBesideCaretInBlock(chunk, false))
                    chunk.MoveCaretLeftOneChar();
                else if (TzpChunkElement *end = previousTextBlockEnd(open))
                    chunk.SetCaret(end, false);
                break;
            case zpCmd::Right:
                if (TzpChunkElement *next = contentBesideCaretInBlock(chunk, true)) {
                    // Breaks, images and objects are no characters, so the caret is set behind
                    // them directly.
                    if (TzpDataChunk::IsChar(next))
                        chunk.MoveCaretRightOneChar();
                    else
                        chunk.SetCaret(next, true);
                } else if (TzpChunkElement *start = nextTextBlockStart(close)) {
                    chunk.SetCaret(start, true);
                }
                break;
            case zpCmd::WordLeft:
                chunk.MoveCaretWordLeft();
                break;
            case zpCmd::WordRight: {
                bool moved = false;
                chunk.MoveCaretWordRight(moved);
                break;
            }
            case zpCmd::DocumentStart:
                chunk.PlaceCaretAtStart();
                break;
            case zpCmd::DocumentEnd:
                chunk.PlaceCaretAtEnd();
                break;
            default:
                break;
            }
        }
        if (extend)
            SelectFromAnchor(chunk);
        return true;
    }
    case zpEdit::WrapSelection:
    case zpEdit::ApplyTag:
    case zpEdit::RemoveTag: {
        RemoveSelectionAnchor(chunk);
        // Block by block: an inline pair never crosses a block tag.
        int32_t next = 100;
        TzpChunkElement *from = chunk.First;
        // All selected blocks are marked before any tag is inserted, so the changes below cannot
        // disturb this walk. A block gets a pair of neighbouring ids: three blocks take 100 to 105
        // and leave next at 106. The guard ends the loop if the marking does not advance.
        for (int guard = 0; from && guard < 100000; ++guard)
            from = chunk.MarkNextSelectedBlock(from, next);
        const TzpResolveInlineStyleEvent resolver = callbacks.ResolveInlineStyle;
        for (int32_t id = 100; id < next; id += 2) {
            TzpChunkElement *start = chunk.FindMarker(id);
            TzpChunkElement *end = chunk.FindMarker(id + 1);
            // A range with nothing but blanks gets no tag, as an empty selected paragraph would
            // otherwise collect meaningless pairs.
            if (!start || !end || !chunk.RangeHasNonBlankChar(start, end))
                continue;
            if (message.Id == zpEdit::WrapSelection) {
                // A custom tag's pair goes outside the new tag.
                if (!message.Text2.isEmpty())
                    chunk.WrapMarkedRangeInCustomTag(id, id + 1, callbacks, message.Text2);
                chunk.WrapMarkedRangeInTag(callbacks, id, id + 1, message.Text1,
                                           editor->StyleSheet.get(), resolver);
            } else if (message.Id == zpEdit::ApplyTag) {
                chunk.ApplyStyleToMarkedRange(callbacks, id, id + 1, message.Text1,
                                              editor->StyleSheet.get(), resolver, true);
            } else
                chunk.RemoveTagFromMarkedRange(id, id + 1, editor->StyleSheet.get(), message.Text1);
            // A caret left in an emptied pair follows the range, and the pair goes.
            if (chunk.IsCaretInEmptyInlinePair())
                if (TzpChunkElement *marker = chunk.FindMarker(id + 1))
                    chunk.SetCaret(marker, true);
        }
        // The markers go together at the end, including those of ranges that were passed over
        // above.
        chunk.DeleteMarkersInRange(100, std::max(next, 101));
        return true;
    }
    case zpEdit::InsertChunk: {
        deleteSelection();
        ensureCaret();
        TzpChunkElement *caret = chunk.FindCaret();
        if (!caret || !message.Chunk || message.Chunk->IsEmpty())
            return true;
        TzpDataChunk &insert = *message.Chunk;
        // The message's own chunk is changed here: it is trimmed, may lose its paragraph tags, and
        // its content goes over into the document.
        insert.TrimBlanks(false);
        // One paragraph goes in as its text; blocks split the caret's block.
        TzpChunkElement *head = insert.First;
        TzpChunkElement *tail = insert.Last;
        // The match of the first tag being the last element proves that one paragraph encloses
        // everything. With two paragraphs the first one closes earlier, and both stay blocks.
        if (head && TzpDataChunk::IsBlockOpenTag(head) &&
            TzpDataChunk::TagIdOf(head) == zpTag::P &&
            insert.FindMatchingTag(head, nullptr) == tail) {
            insert.DeleteElement(head, true);
            insert.DeleteElement(tail, true);
        }
        if (insert.IsEmpty())
            return true;
        bool hasBlocks = false;
        for (TzpChunkElement *e = insert.First; e && !hasBlocks; e = e->Next)
            hasBlocks = TzpDataChunk::IsBlockTag(e);
        TzpChunkElement *open = chunk.FindEnclosingBlock(caret);
        TzpChunkElement *close = open ? chunk.FindMatchingTag(open, nullptr) : nullptr;
        // Content without blocks goes in as it is before the caret, which therefore ends up behind
        // it. The same happens when the caret has no complete block to split.
        if (!hasBlocks || !open || !close) {
            chunk.InsertChunk(insert, caret, false);
            return true;
        }
        chunk.SplitInlineTagsAt(caret);
        TzpChunkElement *newClose = CopyChunkElement(close, true);
        TzpChunkElement *newOpen = CopyChunkElement(open, true);
        // Three steps in this order build the result before the caret. Inserting paragraphs X and
        // Y into a paragraph with ab, caret, cd gives four paragraphs: ab, X, Y and then the caret
        // with cd.
        chunk.InsertElementBefore(newClose, caret);
        chunk.InsertChunk(insert, caret, false);
        chunk.InsertElementBefore(newOpen, caret);
        // If the caret stood at the start of its block, nothing is left between its opening tag
        // and the new closing tag, and that empty first half should not stay as a blank paragraph.
        chunk.DeleteAdjacentEmptyBlockPairs(open, newClose);
        return true;
    }
    case zpEdit::Align: {
        static const char *const names[] = {"", "left", "center", "right", "justify"};
        // The value is limited to 1 to 4, so 0 gives left and 9 gives justify; the empty entry at
        // index 0 just lets the numbers be used unchanged.
        const QString value = QString::fromLatin1(names[std::clamp(message.Int1, 1, 4)]);
        std::vector<TzpChunkElement *> blocks;
        // Many selected characters share a block, so a block is noted once. The caret's block is
        // added first, which makes the command work without a selection.
        auto addBlock = [&](TzpChunkElement *e) {
            TzpChunkElement *block = e ? chunk.FindEnclosingBlock(e) : nullptr;
            if (block && block->Tag && std::find(blocks.begin(), blocks.end(), block) == blocks.end())
                blocks.push_back(block);
        };
        addBlock(chunk.FindCaret());
        for (TzpChunkElement *e = chunk.First; e; e = e->Next)
            if (e->Selected && TzpDataChunk::IsChar(e))
                addBlock(e);
        for (TzpChunkElement *block : blocks) {
            // The block's inline style keeps its other declarations.
            QStringList declarations;
            // For value 2 a style of color: red; text-align: left becomes color: red; text-align:
            // center. The old alignment is dropped and the new one added last, so repeated
            // commands do not pile up.
            for (const QString &part : block->Tag->GetAttribute(QStringLiteral("style")).split(u';', Qt::SkipEmptyParts))
                if (!part.trimmed().startsWith(QLatin1String("text-align"), Qt::CaseInsensitive) && !part.trimmed().isEmpty())
                    declarations << part.trimmed();
            declarations << QStringLiteral("text-align: ") + value;
            block->Tag->SetAttribute(QStringLiteral("style"), declarations.join(QStringLiteral("; ")));
            // ApplyTagStyles asks the tag for its style ids, so they must be worked out again from
            // the changed attribute at the next layout.
            block->Tag->ResetStyleIds();
        }
        return true;
    }
    case zpEdit::MakeList: {
        ensureCaret();
        TzpChunkElement *caret = chunk.FindCaret();
        if (!caret)
            return true;
        // The element stays in its place and gets a new tag of the same kind, opening or closing.
        // The new tag does not carry the old attributes over, which is why class and style are
        // read before this is called on a block.
        auto retag = [&](TzpChunkElement *e, uint8_t id) {
            const uint8_t kind = TzpDataChunk::TagKindOf(e);
            e->Tag = editor->CreateTag(id, kind);
        };
        TzpChunkElement *item = chunk.FindEnclosingTagOfId(caret, zpTag::Li);
        TzpChunkElement *list = item ? chunk.FindListAtCaret() : nullptr;
        TzpChunkElement *listEnd = list ? chunk.FindMatchingTag(list, nullptr) : nullptr;
        if (list && listEnd) {
            // A list of the other kind changes its kind.
            retag(list, message.TagId);
            retag(listEnd, message.TagId);
            return true;
        }
        TzpChunkElement *block = chunk.FindEnclosingBlock(caret);
        TzpChunkElement *blockEnd = block ? chunk.FindMatchingTag(block, nullptr) : nullptr;
        // Just a block that holds text directly can become an item; in any other block the command
        // does nothing.
        if (!block || !blockEnd || !TzpDataChunk::IsTextBlockId(TzpDataChunk::TagIdOf(block)))
            return true;
        // The item keeps the block's class and inline style.
        const QString className = block->Tag ? block->Tag->GetAttribute(QStringLiteral("class")) : QString();
        const QString style = block->Tag ? block->Tag->GetAttribute(QStringLiteral("style")) : QString();
        retag(block, zpTag::Li);
        retag(blockEnd, zpTag::Li);
        if (!className.isEmpty())
            block->Tag->SetAttribute(QStringLiteral("class"), className);
        if (!style.isEmpty())
            block->Tag->SetAttribute(QStringLiteral("style"), style);
        // The list tags go round the block: a paragraph with ab becomes a list with one item ab.
        // The join afterwards gets both new tags, so that paragraphs converted one after another
        // end up in one list.
        TzpChunkElement *open = chunk.InsertTag(editor->CreateTag(message.TagId, zpTagOpening), block, false);
        TzpChunkElement *close = chunk.InsertTag(editor->CreateTag(message.TagId, zpTagClosing), blockEnd, true);
        JoinAdjacentLists(chunk, open, close);
        return true;
    }
    default:
        // Tables, list indentation, selections and spans: their own file.
        return HandleTableEdit(*this, chunk, message);
    }
}

// ---------------------------------------------------------------------------------------------
// TzpBlockNode

TzpBlockNode::TzpBlockNode(TzpWindow *parent) : TzpDocumentNode(parent)
{
    // PushContext reads this flag: a block starts from its parent's styles and not from those left
    // by the sibling before it.
    WindowFlags->SetFlag(zpNodeContextFromParent, true);
}

void TzpBlockNode::HandleMessage(TzpMessage &message)
{
    TzpDocumentNode::HandleMessage(message);
}

void TzpBlockNode::GetContentPlacement(int32_t &left, int32_t &nextTop, int32_t &width)
{
    left = InsetLeft;
    width = ContentWidth();
    // The search runs from the last child backwards and passes the one being laid out, which is
    // still pending. If the last finished child starts at 5 and is 20 high, the next one starts at
    // 25; without such a child it starts at the top inset.
    nextTop = InsetTop;
    for (int i = ChildCount() - 1; i >= 0; --i) {
        TzpWindow *child = ChildAt(i);
        if (child->WindowFlags->GetFlag(zpNodeLayoutPending) ||
            child->WindowFlags->GetFlag(zpWindowFloating))
            continue;
        nextTop = child->Top + child->Height;
        break;
    }
}

void TzpBlockNode::GetContentLine(int32_t &nextTop, int32_t &left, int32_t &right)
{
    int32_t width = 0;
    GetContentPlacement(left, nextTop, width);
    // The right end belongs to the line, so a content width of 0 gives a right end one less than
    // the left.
    right = left + width - 1;
}

void TzpBlockNode::UpdateHeight()
{
    // Blocks stand below one another, so the last finished child is taken as the lowest: top 25,
    // height 20 and a bottom inset of 5 give 50. The value is assigned, not raised, so callers
    // that want a larger height adjust it afterwards.
    for (int i = ChildCount() - 1; i >= 0; --i) {
        TzpWindow *child = ChildAt(i);
        if (child->WindowFlags->GetFlag(zpNodeLayoutPending) ||
            child->WindowFlags->GetFlag(zpWindowFloating))
            continue;
        Height = child->Top + child->Height + InsetBottom;
        return;
    }
    Height = InsetTop + InsetBottom;
}

void TzpBlockNode::ReadBackgroundColor()
{
    TzpCSSAttributeList *attributes = ComputedStyle();
    // A block without a background of its own gets the no-colour value; PaintBackground then
    // passes the request up and the parent's background shows through.
    Color = attributes && attributes->HasAttribute(zpCss::BackgroundColor)
                ? TColor(attributes->GetAttributeValue(zpCss::BackgroundColor))
                : zpNoBackground;
}

void TzpBlockNode::PaintBorders(TzpAbstractCanvas &canvas)
{
    if (BorderWidth.Left == 0 && BorderWidth.Top == 0 && BorderWidth.Right == 0 &&
        BorderWidth.Bottom == 0)
        return;
    const TRect rect = GetAbsoluteRect();
    canvas.DrawBorders(rect, Margin, BorderStyle, isNoColour(Color) ? BorderColor : Color,
                       BorderColor, BorderWidth);
}

void TzpBlockNode::Paint(TzpAbstractCanvas &canvas, bool paintChildren)
{
    TzpWindow::Paint(canvas, paintChildren);
    PaintBorders(canvas);
}

void TzpBlockNode::PaintBackground(TzpAbstractCanvas &canvas, int32_t left, int32_t top,
                                   int32_t right, int32_t bottom)
{
    // The rectangle is in this block's coordinates; adding Left and Top turns it into the
    // parent's. The request climbs until a block with a colour, or the body, paints it.
    if (isNoColour(Color)) {
        if (Parent)
            Parent->PaintBackground(canvas, left + Left, top + Top, right + Left, bottom + Top);
        return;
    }
    // The parent has the same colour, so its own background already shows the right one here.
    if (Parent && Parent->Color == Color)
        return;
    const int32_t ax = AbsoluteLeft(), ay = AbsoluteTop();
    canvas.GetBrush().Color = Color;
    canvas.GetBrush().Style = bsSolid;
    // The colour stays inside margin and border. With a width of 100, a right margin of 10 and a
    // border of 1, column 88 is the last one filled. A request that lies wholly in the margin
    // leaves an empty range and paints nothing.
    const int32_t l = std::max(left, Margin.Left + BorderWidth.Left);
    const int32_t t = std::max(top, Margin.Top + BorderWidth.Top);
    const int32_t r = std::min(right, Width - Margin.Right - BorderWidth.Right - 1);
    const int32_t b = std::min(bottom, Height - Margin.Bottom - BorderWidth.Bottom - 1);
    if (l <= r && t <= b)
        canvas.FillRect(ax + l, ay + t, ax + r, ay + b);
}

// ---------------------------------------------------------------------------------------------
// TzpBodyNode

TzpBodyNode::TzpBodyNode(TzpHTMLEditBase *editor, int32_t documentWidth, int32_t clientWidth,
                         int32_t clientHeight)
    : TzpBlockNode(nullptr)
{
    EditorRef = editor;
    // The base constructor got no parent and so could not find the editor; its style stack has no
    // context tree and is replaced here.
    StyleStack = std::make_unique<TzpStyleStack>(editor ? editor->GetContextTree() : nullptr);
    if (!editor || editor->MemoStyle) {
        SetBounds(0, 0, clientWidth, clientHeight);
    } else {
        // The page is centred: a client area of 1000 by 800 and a document width of 600 give a
        // height of 720, a left of 200 and a top of 40. In memo style the body fills the client
        // area instead. The height is a first value that LayoutChunk replaces.
        const int32_t height = int32_t(std::nearbyint(clientHeight * 0.9));
        SetBounds((clientWidth - documentWidth) / 2, (clientHeight - height) / 2, documentWidth,
                  height);
    }
    if (editor && editor->StyleSheet)
        BodyStyleId = editor->StyleSheet->IndexOfStyle(QStringLiteral("body"));
}

void TzpBodyNode::SetClientSize(int32_t clientWidth, int32_t clientHeight)
{
    // In memo style the width follows the control; a page keeps its width and is centred anew, for
    // example at 300 for a page of 600 in 1200. The height is not touched, as it comes from the
    // content.
    if (EditorRef && EditorRef->MemoStyle)
        Width = clientWidth;
    else
        Left = (clientWidth - Width) / 2;
    (void)clientHeight;
}

void TzpBodyNode::LayoutChunk(TzpDataChunk &chunk)
{
    TzpDocumentNode::LayoutChunk(chunk);
    TzpHTMLEditBase *editor = Editor();
    if (editor)
        editor->SuppressedUpdates.SetFlag(1, true);
    // The destructor takes the flag back on each way out, so an exception during the layout does
    // not leave the editor's updates suppressed.
    struct Guard {
        TzpHTMLEditBase *editor;
        ~Guard()
        {
            if (editor)
                editor->SuppressedUpdates.SetFlag(1, false);
        }
    } guard{editor};
    PushContext();
    ReadBackgroundImage();
    ReadBoxStyle(true, true, true);
    // Cleared after ReadBoxStyle has summed up the insets: the content still keeps the distance of
    // the body's margin, while borders and background reach the edge of the page.
    Margin = {};
    TzpCSSAttributeList *attributes = ComputedStyle();
    Color = attributes ? TColor(attributes->GetAttributeValue(zpCss::BackgroundColor))
                       : TColor(0xFFFFFF);
    // The body has no parent whose background could show through, so it must end up with a real
    // colour; white stands in when the style gives none.
    if (isNoColour(Color))
        Color = TColor(0xFFFFFF);
    chunk.DeleteTopLevelChars();
    if (editor)
        editor->CreateChildNodes(chunk, *this);
    // Has to come first, because it assigns the height from the children. The floats and the
    // editor's minimum below can then just raise it.
    UpdateHeight();
    // Floated pictures below the last line still belong to the page.
    if (FloatingWindows)
        for (TzpWindow *window : FloatingWindows->Items())
            Height = std::max(Height, window->Top + window->Height + InsetBottom);
    if (editor)
        Height = std::max(Height, editor->MinimumDocumentHeight());
    FinishContext();
    WindowFlags->SetFlag(zpNodeLayoutPending, false);
    // Content that no child node took would be missing from the document at the next collect, so
    // it is reported instead.
    if (!chunk.IsEmpty())
        throw EzpHtmlEditException(
            QStringLiteral("TzpBodyNode.LayoutChunk: document could not be layouted!"));
}

void TzpBodyNode::Paint(TzpAbstractCanvas &canvas, bool paintChildren)
{
    PaintBackground(canvas, 0, 0, Width - 1, Height - 1);
    PaintBorders(canvas);
    // Children outside the view are skipped. Floating windows come last, so they appear over the
    // text where both meet.
    for (TzpWindow *child : Children.Items())
        if (!child->WindowFlags->GetFlag(zpWindowFloating) &&
            canvas.IntersectsView(child->GetAbsoluteRect()))
            child->Paint(canvas, true);
    if (FloatingWindows)
        for (TzpWindow *window : FloatingWindows->Items())
            window->Paint(canvas, true);
    (void)paintChildren;
}

void TzpBodyNode::PaintBackground(TzpAbstractCanvas &canvas, int32_t left, int32_t top,
                                  int32_t right, int32_t bottom)
{
    canvas.GetBrush().Color = Color;
    canvas.GetBrush().Style = bsSolid;
    // The body has no parent, so its Left and Top alone turn the rectangle into absolute
    // coordinates. The colour goes below the image, which need not cover everything.
    canvas.FillRect(left + Left, top + Top, right + Left, bottom + Top);
    PaintBackgroundImage(canvas, left, top, right, bottom);
}

// ---------------------------------------------------------------------------------------------
// Divs and their kinds

TzpDivNode::~TzpDivNode()
{
    // Sticky windows are tied to the block they stand over, so they are removed while that block
    // still exists.
    if (WindowManager)
        WindowManager->RemoveStickyWindows(this);
    FreeChunkElement(OpenTag);
    FreeChunkElement(CloseTag);
}

std::unique_ptr<TzpDataChunk> TzpDivNode::GetChunk(bool copy)
{
    // A held chunk already contains the block's two tags; adding them again would double them.
    if (HoldsChunk())
        return TzpDocumentNode::GetChunk(copy);
    auto inner = TzpDocumentNode::GetChunk(copy);
    if (OpenTag) {
        if (copy) {
            inner->PrependElement(CopyChunkElement(OpenTag, false));
            inner->AppendElement(CopyChunkElement(CloseTag, false));
        } else {
            inner->PrependElement(OpenTag);
            inner->AppendElement(CloseTag);
            // The tags now belong to the chunk. The pointers are cleared so that the destructor
            // does not free them a second time.
            OpenTag = CloseTag = nullptr;
        }
    }
    return inner;
}

void TzpDivNode::Place()
{
    auto *parent = dynamic_cast<TzpBlockNode *>(Parent);
    if (!parent)
        return;
    int32_t left, top, width;
    // Gives left, top and width; the height follows after the children are laid out. If the insets
    // of the parent leave no room, the width is 0 and not negative.
    parent->GetContentPlacement(left, top, width);
    Left = left;
    Top = top;
    Width = std::max<int32_t>(width, 0);
}

void TzpDivNode::ClearFloats()
{
    TzpCSSAttributeList *attributes = ComputedStyle();
    const int32_t clear = attributes && attributes->HasAttribute(zpCss::Clear)
                              ? attributes->GetAttributeValue(zpCss::Clear)
                              : 0;
    TzpWindow *root = GetRoot();
    if (clear <= 0 || !root || root == this || !root->FloatingWindows)
        return;
    for (TzpWindow *window : root->FloatingWindows->Items()) {
        auto *skin = dynamic_cast<TzpSkinNode *>(window);
        TzpImageNode *image = skin ? skin->ImageNode() : nullptr;
        if (!image)
            continue;
        const uint8_t side = image->GetFloatSide();
        // A clear value of 1 concerns floats on side 0, 2 those on side 1, and 3 both.
        if (!((side == 0 && (clear == 1 || clear == 3)) || (side == 1 && (clear == 2 || clear == 3))))
            continue;
        // A float that reaches into the block's top row pushes the block below it.
        const TRect f = window->GetAbsoluteRect();
        // Read afresh for each float, since an earlier one may have moved the block. For a block
        // at 100 and a float from 80 to 149, Top grows by 50 and the block starts at 150, the
        // first row below the float.
        const int32_t top = AbsoluteTop(), left = AbsoluteLeft(), right = left + Width - 1;
        if (f.Top <= top && f.Bottom >= top && f.Left <= right && f.Right >= left)
            Top += f.Bottom - top + 1;
    }
}

void TzpDivNode::LayOutChildren(TzpDataChunk &content)
{
    if (Editor())
        Editor()->CreateChildNodes(content, *this);
    UpdateHeight();
}

void TzpDivNode::LayoutChunk(TzpDataChunk &chunk)
{
    TzpDocumentNode::LayoutChunk(chunk);
    chunk.TrimLeadingBlanks(false);
    std::unique_ptr<TzpDataChunk> outer, inner;
    if (chunk.First)
        chunk.ExtractTagPairAndContent(chunk.First, outer, inner);
    if (!outer || !outer->First || outer->First == outer->Last)
        throw EzpHtmlEditException(QStringLiteral("TzpDivNode.LayoutChunk: div could not be layouted!"));
    if (!inner)
        inner = std::make_unique<TzpDataChunk>();
    inner->TrimBlanks(false);
    // The node becomes the owner of both tags, so they are unlinked before the outer chunk dies.
    // The pointers are overwritten without freeing anything: on a repeated layout the earlier tags
    // have already gone out through GetChunk.
    OpenTag = outer->First;
    CloseTag = outer->Last;
    outer->UnlinkElement(OpenTag);
    outer->UnlinkElement(CloseTag);
    OpenTag->Prev = OpenTag->Next = CloseTag->Prev = CloseTag->Next = nullptr;
    // Laid out again alone, the block sees none of its siblings: it keeps what it noted.
    if (!RelayingSelf)
        NoteRemainder(chunk);

    PushContext();
    // Counted before the tag's styles are pushed, so the loop further down knows how many entries
    // belong to this block.
    const int outerCount = StyleStack->Count();
    ApplyTagStyles(OpenTag);
    // Replaces the state that PushContext saved, so the children start with this block's own
    // styles.
    StyleStack->SaveState(1);
    ReadBoxStyle(true, true, true);
    ReadBackgroundColor();
    if (TzpCSSAttributeList *attributes = ComputedStyle())
        ListStyleType = attributes->HasAttribute(zpCss::ListStyleType)
                            ? attributes->GetAttributeValue(zpCss::ListStyleType)
                            : 0;
    // Place comes after ReadBoxStyle, because a table works out its width from margins and
    // borders, and before ClearFloats, which needs the width. Both come before the children, whose
    // widths depend on this one.
    if (!RelayingSelf) {
        Place();
        ClearFloats();
    }
    LayOutChildren(*inner);
    if (Editor() && Editor()->RevealTags)
        RevealTag();
    // The next sibling goes on from the styles outside this block.
    while (StyleStack->Count() > outerCount)
        StyleStack->Discard();
    FinishContext();
    // From here on the parent counts this block when it places the next child and works out its
    // own height.
    WindowFlags->SetFlag(zpNodeLayoutPending, false);
    if (!inner->IsEmpty())
        throw EzpHtmlEditException(QStringLiteral("TzpDivNode.LayoutChunk: div could not be layouted!"));
}

void TzpDivNode::Paint(TzpAbstractCanvas &canvas, bool paintChildren)
{
    if (!canvas.IntersectsView(GetAbsoluteRect()))
        return;
    PaintBackground(canvas, 0, 0, Width - 1, Height - 1);
    TzpBlockNode::Paint(canvas, paintChildren);
}

int TzpListItemNode::ItemNumber() const
{
    int number = 0;
    if (!Parent)
        return 1;
    // The number is counted at each call, so nothing has to be renumbered when items come or go.
    // Siblings that are no list items are not counted.
    for (TzpWindow *sibling : Parent->Children.Items()) {
        if (dynamic_cast<TzpListItemNode *>(sibling))
            ++number;
        if (sibling == this)
            break;
    }
    return std::max(number, 1);
}

void TzpListItemNode::Paint(TzpAbstractCanvas &canvas, bool paintChildren)
{
    TzpDivNode::Paint(canvas, paintChildren);
    auto *list = dynamic_cast<TzpListNode *>(Parent);
    if (!list || !canvas.IntersectsView(GetAbsoluteRect()))
        return;
    // The marker stands left of the item's first line, in the item's font.
    TzpTextNode *first = nullptr;
    std::vector<TzpTextNode *> lines;
    CollectTextNodes(lines);
    if (!lines.empty())
        first = lines.front();
    // The canvas is lent to the style stack just while the item's font is set; the stack outlives
    // this call and must not keep the pointer. State 1 holds the styles including the item's own
    // tag.
    StyleStack->Canvas = &canvas;
    StyleStack->RestoreStyleState(1);
    StyleStack->ApplyAll();
    StyleStack->Canvas = nullptr;
    // A bulleted list shows a disc, or a small square for list-style-type square.
    const bool square = list->ListStyleType == 3;
    const QString marker = list->TagId() == zpTag::Ol
                               ? QString::number(ItemNumber()) + QLatin1Char('.')
                               : QString(QChar(square ? 0x25AA : 0x2022));
    const int32_t width = canvas.TextWidth(marker);
    const int32_t height = canvas.TextHeight(marker);
    // The marker ends 6 pixels before the content: an item at 100 with an inset of 40 and a marker
    // 10 wide gives 124.
    const int32_t x = AbsoluteLeft() + InsetLeft - width - 6;
    int32_t y = AbsoluteTop() + InsetTop;
    if (first)
        y = first->AbsoluteTop() + std::max(0, (first->Height - height) / 2);
    // With a clear brush the text leaves the background round it alone; the solid brush is put
    // back for the fills that follow.
    canvas.GetBrush().Style = bsClear;
    canvas.TextOut(x, y, marker);
    canvas.GetBrush().Style = bsSolid;
}

// A table is laid out in passes: the first one fixes each column's span; a nested table that
// does not fit its cell asks for extra width, and the next pass widens that column (and shifts
// the ones to its right) until every nested table fits.
void TzpTableNode::LayoutChunk(TzpDataChunk &chunk)
{
    // A fresh layout forgets the widths and spans of an earlier one, so columns that were widened
    // for content now gone can shrink again.
    ExtraWidthSum = 0;
    ExtraWidths.clear();
    ColumnSpans.clear();
    UseStoredSpans = false;
    // Each pass widens at least one column; the bound only guards against a layout that never
    // settles.
    for (int pass = 0; pass < 64; ++pass) {
        if (ExtraWidthSum > 0) {
            UseStoredSpans = true;
            // The pass before has taken the table out of the chunk and into nodes. It is gathered
            // again and put back at the head, before the content that follows the table, so that
            // the next pass finds what the first one found.
            auto own = GetChunk(false);
            Children.FreeAll();
            if (TzpWindow *root = GetRoot(); root && root->FloatingWindows)
                root->FreeFloatingWindows(this);
            chunk.InsertChunkAtHead(*own);
            int32_t shift = 0;
            // A column grows by its own extra and moves by the extras to its left. Spans 0 to 99
            // and 102 to 201 with an extra of 30 for the first become 0 to 129 and 132 to 231.
            for (size_t i = 0; i < ColumnSpans.size(); ++i) {
                const int32_t extra = i < ExtraWidths.size() ? ExtraWidths[i] : 0;
                ColumnSpans[i].first += shift;
                ColumnSpans[i].second += shift + extra;
                shift += extra;
            }
            // Emptied before the layout, so that afterwards the list holds just what the cells
            // still lack in this pass.
            ExtraWidths.clear();
        }
        Columns.Clear();
        // The columns are read while the rows are still in the chunk; the layout below takes them
        // out, and sizeTable already needs the columns.
        Columns.LoadFromTable(chunk);
        TzpDivNode::LayoutChunk(chunk);
        // A cell around this table records the width the table takes.
        for (TzpWindow *up = Parent; up; up = up->Parent)
            if (auto *cell = dynamic_cast<TzpTableCellNode *>(up)) {
                cell->RequireContentWidth(Width);
                break;
            }
        ExtraWidthSum = 0;
        for (int32_t extra : ExtraWidths)
            ExtraWidthSum += extra;
        // No cell asked for more room, so the layout has settled. This is reached after one pass
        // when there is no nested table that is too wide.
        if (ExtraWidthSum == 0)
            return;
    }
}

namespace {

// A table or cell without a border of its own on some side gets the editor's thin frame there:
// one pixel that takes room like any border, so the frame never covers the content.
void applyVirtualBorders(TzpDocumentNode &node)
{
    TzpHTMLEditBase *editor = node.Editor();
    const TzpVirtualBorders *virtualBorders = editor ? editor->Tables.VirtualBorders.get() : nullptr;
    if (!virtualBorders || !virtualBorders->Enabled)
        return;
    TRect &w = node.BorderWidth;
    // A visible border on all four sides leaves nothing for the frame to do.
    if (node.BorderStyle > 1 && w.Left != 0 && w.Top != 0 && w.Right != 0 && w.Bottom != 0)
        return;
    for (int32_t *side : {&w.Left, &w.Top, &w.Right, &w.Bottom})
        if (*side == 0)
            *side = 1;
    node.BorderColor = virtualBorders->Color;
    node.BorderStyle = int32_t(virtualBorders->Style) + 1;
    // The widths were changed after ReadBoxStyle had summed up the insets; without this the
    // content would lie under the frame.
    node.UpdateInsets();
}

} // namespace

void TzpTableNode::ReadBoxStyle(bool margins, bool borders, bool paddings)
{
    (void)paddings;
    // The default of 2 counts when the tag gives no spacing, which shows as a negative value. A
    // spacing of 0 is a real one and leaves the table without padding.
    CellSpacing = 2;
    if (OpenTag && OpenTag->Tag && OpenTag->Tag->GetCellSpacing() >= 0)
        CellSpacing = OpenTag->Tag->GetCellSpacing();
    // The spacing stands round the cells: the table's paddings are the spacing, never the style's.
    Padding = CellSpacing > 0 ? TRect{CellSpacing, CellSpacing, CellSpacing, CellSpacing} : TRect{};
    // A table laid out again in place reads its borders afresh: no frame of an earlier layout stays.
    if (borders)
        BorderWidth = TRect{};
    // The last argument keeps the style's paddings from overwriting the spacing set above, while
    // the insets still include it.
    TzpDivNode::ReadBoxStyle(margins, borders, false);
    applyVirtualBorders(*this);
}

void TzpTableNode::Place()
{
    TzpDivNode::Place();
    // The base class has set Width to the room in the parent, which is what percentages and the
    // fallback refer to.
    sizeTable(Width);
}

void TzpTableNode::sizeTable(int32_t parentContentWidth)
{
    const int32_t marginWidth = Margin.Left + Margin.Right;
    const int32_t w = OpenTag && OpenTag->Tag && OpenTag->Tag->HasValidWidth() ? OpenTag->Tag->GetWidth() : 0;
    // A negative width is a percentage: -50 in a room of 600 with margins of 10 on both sides
    // gives 320. A positive one is in pixels and also gets the margins added, so 400 becomes 420.
    if (w < 0) {
        Width = marginWidth + int32_t(std::nearbyint(double(-w) / 100.0 * parentContentWidth));
    } else if (w > 0) {
        Width = w + marginWidth;
    } else if (Columns.AllColumnsOfType(zpColumnPixels)) {
        const int n = Columns.GetCount();
        // Two columns of 100 and 150, a spacing of 2, borders of 1 and no margins give 2 + 6 + 250
        // + 4, which is 262. There is one gap more than there are columns, as the spacing also
        // stands at both outer edges.
        Width = marginWidth + BorderWidth.Left + BorderWidth.Right + CellSpacing * (n + 1) +
                Columns.SumWidthsOfTypes(zpColumnTypeBit(zpColumnPixels)) + 2 * n;
    } else {
        Width = parentContentWidth;
    }
    Width = std::max<int32_t>(Width + ExtraWidthSum, 0);
}

void TzpTableNode::LayOutChildren(TzpDataChunk &content)
{
    // TzpDivNode::LayoutChunk skips Place in this case, so the width would otherwise stay what it
    // was before the edit. Left and top from the parent are not used.
    if (RelayingSelf) {
        // Laid out again in place: the width still follows the table's own rules.
        int32_t left = 0, top = 0, width = Width;
        if (auto *parent = dynamic_cast<TzpBlockNode *>(Parent))
            parent->GetContentPlacement(left, top, width);
        sizeTable(std::max<int32_t>(width, 0));
    }
    TzpDivNode::LayOutChildren(content);
}

void TzpTableNode::GetContentPlacement(int32_t &left, int32_t &nextTop, int32_t &width)
{
    TzpDivNode::GetContentPlacement(left, nextTop, width);
    // Rows stand the spacing apart; the first one starts at the padding, which is the spacing.
    if (ChildCount() > 1)
        nextTop += CellSpacing;
}

void TzpTableNode::GetColumnSpan(int column, int32_t rowWidth, int32_t &left, int32_t &right)
{
    // After the first pass the widened spans hold; working them out anew from the row width would
    // undo the widening.
    if (UseStoredSpans && column >= 0 && column < int(ColumnSpans.size())) {
        left = ColumnSpans[size_t(column)].first;
        right = ColumnSpans[size_t(column)].second;
        return;
    }
    const int n = std::max(Columns.GetCount(), 1);
    const int32_t room = rowWidth - (n - 1) * CellSpacing;
    int32_t width = 0;
    if (column >= Columns.GetCount() || (Columns.GetColumnWidthTypes() & zpColumnTypeBit(zpColumnNotSet))) {
        // Columns without a width share the room evenly; so do cells beyond the first row's.
        width = room / n;
        // A row of 305 with three columns and a spacing of 2 has a room of 301. The columns start
        // at 0, 102 and 204 and are 100 wide, except the last, which takes what the division left
        // over and is 101 wide.
        left = column * (room / n + CellSpacing);
        if (n > 1 && column == n - 1)
            width = rowWidth - left;
    } else {
        Columns.GetColumnPlacement(column, CellSpacing, room, left, width);
    }
    right = left + width - 1;
    // The span is recorded for a possible next pass, which widens it. Columns not asked for yet
    // hold 0 to -1, a width of zero.
    if (int(ColumnSpans.size()) < n)
        ColumnSpans.resize(size_t(n), {0, -1});
    if (column >= 0 && column < int(ColumnSpans.size()))
        ColumnSpans[size_t(column)] = {left, right};
}

void TzpTableNode::EnsureExtraWidth(int column, int32_t width)
{
    if (column < 0)
        return;
    if (int(ExtraWidths.size()) < column + 1)
        ExtraWidths.resize(size_t(column) + 1, 0);
    // Several cells of a column may ask; the greatest lack decides. Requests of 20 and 30 give 30
    // and not 50, since the whole column grows at once.
    ExtraWidths[size_t(column)] = std::max(ExtraWidths[size_t(column)], width);
}

void TzpTableRowNode::ReadBoxStyle(bool margins, bool borders, bool paddings)
{
    // A row has no box of its own: only the border colour and style count.
    (void)margins;
    (void)borders;
    (void)paddings;
    Margin = BorderWidth = Padding = TRect{};
    // With the rectangles emptied and all three switches off, the insets come to zero, so cells
    // begin at the row's very edge.
    TzpDivNode::ReadBoxStyle(false, false, false);
}

void TzpTableRowNode::LayOutChildren(TzpDataChunk &content)
{
    if (Editor())
        Editor()->CreateChildNodes(content, *this);
    UpdateHeight();
}

void TzpTableRowNode::GetContentPlacement(int32_t &left, int32_t &nextTop, int32_t &width)
{
    int32_t right = 0;
    left = 0;
    width = 0;
    nextTop = InsetTop;
    if (auto *table = dynamic_cast<TzpTableNode *>(Parent)) {
        // The cell being created is the last child, so its index is the count less one. A row
        // outside a table has no columns and answers with a width of 0.
        table->GetColumnSpan(ChildCount() - 1, Width, left, right);
        width = right - left + 1;
    }
}

void TzpTableRowNode::UpdateHeight()
{
    // Every cell of a row is as tall as the tallest one.
    int32_t tallest = 0;
    // The greatest height must be known before any cell is changed, hence two loops. Cells 20 and
    // 35 high both become 35; the content of the shorter one stays at its top.
    for (TzpWindow *child : Children.Items())
        if (!child->WindowFlags->GetFlag(zpWindowFloating))
            tallest = std::max(tallest, child->Height);
    for (TzpWindow *child : Children.Items())
        if (!child->WindowFlags->GetFlag(zpWindowFloating))
            child->Height = tallest;
    Height = tallest + InsetTop + InsetBottom;
}

namespace {

// Only blanks, the caret and markers follow.
bool nothingFollows(const TzpDataChunk &rest)
{
    for (const TzpChunkElement *e = rest.First; e; e = e->Next)
        if (!TzpDataChunk::IsBlankChar(e) && !TzpDataChunk::IsCaret(e) && !TzpDataChunk::IsMarker(e))
            return false;
    return true;
}

} // namespace

int32_t TzpTableNode::GetCellPadding() const
{
    return OpenTag && OpenTag->Tag ? OpenTag->Tag->GetCellPadding() : -1;
}

void TzpTableRowNode::NoteRemainder(const TzpDataChunk &rest)
{
    // The div layout calls this before it creates the cells, so they can already ask for IsLastRow
    // when they read their borders.
    IsLastRow = nothingFollows(rest);
}

void TzpTableCellNode::NoteRemainder(const TzpDataChunk &rest)
{
    // Noted before the same cell reads its box style, which uses it for the right border.
    IsLastCell = nothingFollows(rest);
}

void TzpTableCellNode::ReadBoxStyle(bool margins, bool borders, bool paddings)
{
    // Cells take no margins: the table's spacing stands between them.
    (void)margins;
    Margin = TRect{};
    TzpDivNode::ReadBoxStyle(false, borders, paddings);
    applyVirtualBorders(*this);
    auto *row = dynamic_cast<TzpTableRowNode *>(Parent);
    auto *table = row ? dynamic_cast<TzpTableNode *>(row->Parent) : nullptr;
    // Collapsed borders: each cell keeps only its bottom and right borders, and the table's edge
    // draws none twice.
    if (TzpCSSAttributeList *attributes = ComputedStyle();
        attributes && attributes->GetAttributeValue(zpCss::BorderCollapse) == 1) {
        // Done after the virtual borders are set, so the sides of the thin frame are collapsed in
        // the same way and neighbouring cells do not show a double line.
        BorderWidth.Top = BorderWidth.Left = 0;
        if (row && row->IsLastRow)
            BorderWidth.Bottom = 0;
        if (IsLastCell)
            BorderWidth.Right = 0;
    }
    // The table's cellpadding counts only where the cells' own style says nothing of padding.
    const int32_t cellPadding = table ? table->GetCellPadding() : -1;
    // A cellpadding of 0, or -1 for none given, leaves the style's padding in force.
    if (paddings && cellPadding > 0) {
        TzpHTMLEditBase *editor = Editor();
        bool styled = false;
        // TagStyleId was set by ApplyTagStyles earlier in the same layout; -1 means that the sheet
        // has no style for the tag, so there is nothing to ask.
        if (editor && editor->StyleSheet && TagStyleId != -1)
            for (int32_t id : {zpCss::Padding, zpCss::PaddingLeft, zpCss::PaddingTop, zpCss::PaddingRight,
                               zpCss::PaddingBottom})
                styled = styled || editor->StyleSheet->StyleHasAttribute(TagStyleId, id);
        if (!styled)
            Padding = TRect{cellPadding, cellPadding, cellPadding, cellPadding};
    }
    // Borders and paddings may have changed since the base class summed them up, and the content
    // is placed by these sums.
    UpdateInsets();
}

void TzpTableCellNode::Place()
{
    auto *row = dynamic_cast<TzpTableRowNode *>(Parent);
    Column = 0;
    // The column is the number of cells before this one in the row. RequireContentWidth uses the
    // stored value later, when a nested table reports its width.
    if (row)
        for (TzpWindow *sibling : row->Children.Items()) {
            if (sibling == this)
                break;
            if (dynamic_cast<TzpTableCellNode *>(sibling))
                ++Column;
        }
    auto *table = row ? dynamic_cast<TzpTableNode *>(row->Parent) : nullptr;
    // A cell that does not stand in a row of a table is placed like an ordinary block.
    if (!row || !table) {
        TzpDivNode::Place();
        return;
    }
    int32_t right = 0;
    table->GetColumnSpan(Column, row->Width, Left, right);
    // A span from 102 to 201 gives a width of 100, and an empty span from 0 to -1 gives 0.
    Width = std::max<int32_t>(right - Left + 1, 0);
    Top = row->InsetTop;
}

void TzpTableCellNode::RequireContentWidth(int32_t width)
{
    auto *row = dynamic_cast<TzpTableRowNode *>(Parent);
    auto *table = row ? dynamic_cast<TzpTableNode *>(row->Parent) : nullptr;
    // The width asked for is that of the content, so the insets are added: a table 120 wide in a
    // cell 100 wide with insets of 12 in all asks for 32 more. A cell with enough room asks for
    // nothing, which lets the table's passes come to an end.
    if (table && Width < width + InsetWidth())
        table->EnsureExtraWidth(Column, width + InsetWidth() - Width);
}

// ---------------------------------------------------------------------------------------------
// The factory

uint8_t HeadBlockTagId(const TzpDataChunk &chunk)
{
    for (TzpChunkElement *e = chunk.First; e; e = e->Next) {
        // A no-break space counts as content, so it ends the search, while other blanks before a
        // block tag are passed.
        if (TzpDataChunk::IsBlankChar(e) && e->Char != QChar(0xA0))
            continue;
        // Whatever else comes first, be it text, an inline tag or a closing block tag, gives the
        // same answer as a chunk with nothing but blanks.
        return TzpDataChunk::IsBlockOpenTag(e) ? TzpDataChunk::TagIdOf(e) : uint8_t(38);
    }
    return 38;
}

std::unique_ptr<TzpDocumentNode> CreateNodeFromContent(TzpDataChunk &chunk, TzpWindow *parent)
{
    // The chunk is just looked at here; the new node takes its part when LayoutChunk runs. The
    // order of work matters for callers: the node's class is fixed by the head of the chunk at
    // this moment.
    const uint8_t id = HeadBlockTagId(chunk);
    switch (id) {
    case zpTag::P:
        return std::make_unique<TzpParagraphNode>(parent);
    case zpTag::Div:
        return std::make_unique<TzpExplicitDivNode>(parent);
    case zpTag::Blockquote:
        return std::make_unique<TzpBlockQuoteNode>(parent);
    case zpTag::Ul:
    case zpTag::Ol:
        return std::make_unique<TzpListNode>(parent);
    case zpTag::Li:
        return std::make_unique<TzpListItemNode>(parent);
    case zpTag::Table:
        return std::make_unique<TzpTableNode>(parent);
    case zpTag::Tr:
        return std::make_unique<TzpTableRowNode>(parent);
    case zpTag::Td:
        return std::make_unique<TzpTableDataNode>(parent);
    case zpTag::Th:
        return std::make_unique<TzpTableHeaderNode>(parent);
    default:
        if (id >= zpTag::H1 && id <= zpTag::H6)
            return std::make_unique<TzpHeadingNode>(parent);
        return std::make_unique<TzpTextNode>(parent);
    }
}
