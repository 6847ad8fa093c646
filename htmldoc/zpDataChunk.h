#pragma once
// The editable content of the HTML editor: one flat, doubly linked list of elements in document
// order. Every tag (opening, closing or empty), every character, the caret, every temporary
// marker and every object taken over by a layout node is one element. Nesting is never stored:
// it is found by counting matching tags.
//
// The unit also holds the alignment of an image tag through its float styles (0 left, 1 right,
// 2 middle or none, 3 top, 4 bottom, 5 no alignment) and the row and column view of one table.
//
// Elements are linked by hand (the list is intrusive): they are made only by the New...Element
// functions and CopyChunkElement, and freed only by FreeChunkElement, the chunk's delete
// operations or the chunk's destruction. An element or range that is unlinked belongs to
// whoever unlinked it.
#include "htmldoc/zpHtmlTag.h"
#include "htmldoc/zpStyleSheets.h"

#include "platform/rtl/StringList.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

bool IsFloatSide(int alignment);
bool SameFloatSide(int a, int b);
// The inline style's float, else the class style's, else the align attribute.
int GetTagFloat(TzpHtmlTag &tag, const TzpStyleSheet &sheet);
// Makes the tag show the alignment; the resolver finds or adds the style of a declarations
// text and is called with no sender.
void ApplyTagFloat(TzpHtmlTag &tag, int alignment, const TzpStyleSheet &sheet,
                   const TzpResolveInlineStyleEvent &resolver);
// Writes float 0 left, 1 right, 2 none into the inline style, or 3 removes it.
void SetTagStyleFloat(TzpHtmlTag &tag, int floatValue, const TzpStyleSheet &sheet,
                      const TzpResolveInlineStyleEvent &resolver);

// ---- elements ----

// Element kinds.
constexpr uint8_t zpElementTag = 0, zpElementChar = 1, zpElementCaret = 2, zpElementObject = 3,
                  zpElementMarker = 4;
// A set of element kinds: bit n stands for kind n.
using TzpElementKinds = uint8_t;
constexpr TzpElementKinds zpKindBit(uint8_t kind) { return TzpElementKinds(1u << kind); }
// A set of tag ids 0..63: bit n stands for tag id n.
constexpr uint64_t zpTagBit(uint8_t tagId) { return uint64_t(1) << tagId; }

struct TzpChunkElement {
    TzpChunkElement() = default;
    TzpChunkElement(const TzpChunkElement &) = delete;
    TzpChunkElement &operator=(const TzpChunkElement &) = delete;

    // (The fields are ordered by size, and fields of kinds that never meet share their place,
    // so that an element takes 48 bytes: a document holds one per character.)
    TzpChunkElement *Prev = nullptr;
    TzpChunkElement *Next = nullptr;
    // The payload, by kind: the tag (owned), the character, the object a layout node keeps
    // here (not owned; the image node turns a tag element into an object element by freeing
    // the tag, setting the kind to 3 and storing its object), the caller's marker id.
    std::unique_ptr<TzpHtmlTag> Tag;
    union {
        void *Object = nullptr; // object elements
        // A proofing or smart-tag mark on a character; the owner is held without a reference.
        void *AnnotationOwner;
    };
    int32_t Id = 0; // unique in the running program
    union {
        int32_t MarkerId = 0; // marker elements
        int32_t AnnotationGroup; // characters
    };
    QChar Char;
    uint8_t Selected = 0;
    uint8_t Kind = zpElementChar;
    uint8_t AnnotationFlag = 0;
    // A no-break space that the text layout node put in beside a caret.
    uint8_t Placeholder = 0;
};
static_assert(sizeof(void *) != 8 || sizeof(TzpChunkElement) == 48, "an element per character: keep it small");

// The program-wide element id counter: starts at 1, never hands out 0, never repeats.
int32_t NextElementId();
// A character element with the id asked for (a new id for 0) and no neighbours.
TzpChunkElement *NewChunkElement(int32_t id = 0);
TzpChunkElement *NewCharElement(QChar c);
TzpChunkElement *NewTagElement(std::unique_ptr<TzpHtmlTag> tag);
TzpChunkElement *NewCaretElement();
TzpChunkElement *NewMarkerElement(int32_t markerId);
// A copy without links: a tag element gets its own copy of the tag; a character copies its
// annotation and placeholder mark; an object copies the reference (the object is shared).
TzpChunkElement *CopyChunkElement(const TzpChunkElement *element, bool newId);
// Frees the element and the tag it owns; nil is ignored.
void FreeChunkElement(TzpChunkElement *element);

class TzpDataChunk;

// Callbacks. Each takes the caller's context pointer first.
// (context, index from 0 innermost first, opening tag)
using TzpOuterInlineTagProc = void (*)(void *context, int index, TzpChunkElement *openingTag);
// (context, opening tag, closing tag): true when the pair qualifies.
using TzpInlinePairCheck = bool (*)(void *context, TzpChunkElement *opening,
                                    TzpChunkElement *closing);
// (context, chunk, opening tag, var allow, closing tag): clear allow to keep the pair.
using TzpInlinePairEvent =
    TzpMethod<void *, TzpDataChunk *, TzpChunkElement *, bool &, TzpChunkElement *>;
// (layout node held in the element, chunk, object element whose selected flag changed)
using TzpObjectSelectionEvent = TzpMethod<void *, TzpDataChunk *, TzpChunkElement *>;

class TzpDataChunk {
public:
    TzpDataChunk() = default;
    // Destruction frees every element, also those outside a focused range.
    ~TzpDataChunk();
    TzpDataChunk(const TzpDataChunk &) = delete;
    TzpDataChunk &operator=(const TzpDataChunk &) = delete;

    // ---- the whole chunk ----
    // Takes over a detached range.
    static std::unique_ptr<TzpDataChunk> CreateFromRange(TzpChunkElement *first,
                                                         TzpChunkElement *last);
    // Moves every element of the other chunk into a new one; the other is left empty.
    static std::unique_ptr<TzpDataChunk> CreateFromChunk(TzpDataChunk &other);
    // Copies of every element with their ids kept; selected flags cleared when asked.
    std::unique_ptr<TzpDataChunk> Clone(bool clearSelection) const;
    static bool IsNilOrEmpty(const TzpDataChunk *chunk);
    bool IsEmpty() const { return First == nullptr; }
    bool HasInnerElements() const; // at least three elements
    bool ContainsElement(const TzpChunkElement *element) const;
    int32_t GetFirstElementId() const; // 0 when empty
    TzpChunkElement *FindElementById(int32_t id) const;
    // A or B, whichever stands first; 0 when neither is there.
    int32_t WhichIdComesFirst(int32_t idA, int32_t idB) const;
    static TzpChunkElement *GetNext(const TzpChunkElement *element) { return element->Next; }
    static TzpChunkElement *GetPrevious(const TzpChunkElement *element) { return element->Prev; }
    // The first element of the kind(s) from start (included); a nil start is the head, or the
    // tail when searching backwards.
    TzpChunkElement *FindElementOfKind(uint8_t kind, TzpChunkElement *start, bool forward) const;
    TzpChunkElement *FindElementOfKinds(TzpElementKinds kinds, TzpChunkElement *start,
                                        bool forward) const;
    void ResetTagStyleCaches();

    // ---- linking (nothing is made or freed unless said) ----
    void AppendElement(TzpChunkElement *element);
    void AppendElementAfterLast(TzpChunkElement *element);
    void PrependElement(TzpChunkElement *element);
    void InsertElement(TzpChunkElement *element, TzpChunkElement *target, bool after);
    void InsertElementBefore(TzpChunkElement *element, TzpChunkElement *target);
    void InsertElementAfter(TzpChunkElement *element, TzpChunkElement *target);
    // Requires a caret.
    void InsertElementAtCaret(TzpChunkElement *element, bool before);
    // The element keeps its own stale links.
    void UnlinkElement(TzpChunkElement *element);
    void DeleteElement(TzpChunkElement *element, bool free);
    TzpChunkElement *DeleteElementGetNext(TzpChunkElement *element, bool free);
    void DeleteFirstOfKind(uint8_t kind);
    // first..last leaves the list as a detached range (first.Prev and last.Next nil).
    void UnlinkRange(TzpChunkElement *first, TzpChunkElement *last);
    // Frees the element and every element after it.
    static void FreeElementList(TzpChunkElement *element);
    void DeleteRange(TzpChunkElement *first, TzpChunkElement *last);
    // Links a detached range beside target; into an empty chunk the range becomes the chunk.
    void LinkRange(TzpChunkElement *first, TzpChunkElement *last, bool after,
                   TzpChunkElement *target);
    // Moves the other chunk's elements beside target (nil: after the last); the other is left
    // empty.
    void InsertChunk(TzpDataChunk &other, TzpChunkElement *target, bool after);
    void InsertChunkAtHead(TzpDataChunk &other);
    void MoveRange(TzpChunkElement *first, TzpChunkElement *last, bool after,
                   TzpChunkElement *target);
    void MoveElementAfter(TzpChunkElement *element, TzpChunkElement *target);
    void MoveElementBefore(TzpChunkElement *element, TzpChunkElement *target);
    std::unique_ptr<TzpDataChunk> ExtractRange(TzpChunkElement *first, TzpChunkElement *last);
    // From the head up to the element (nil: all of it).
    std::unique_ptr<TzpDataChunk> ExtractUpTo(TzpChunkElement *element);
    // The tag through its matching tag; nil (nothing cut) when it has none.
    std::unique_ptr<TzpDataChunk> ExtractTagPair(TzpChunkElement *tag);
    // outer: the two tags; inner: what lay between them (possibly empty). Both nil when the
    // tag has no matching tag.
    void ExtractTagPairAndContent(TzpChunkElement *tag, std::unique_ptr<TzpDataChunk> &outer,
                                  std::unique_ptr<TzpDataChunk> &inner);

    // ---- adding content (new elements, new ids) ----
    TzpChunkElement *AppendTag(std::unique_ptr<TzpHtmlTag> tag);
    TzpChunkElement *PrependTag(std::unique_ptr<TzpHtmlTag> tag);
    TzpChunkElement *InsertTag(std::unique_ptr<TzpHtmlTag> tag, TzpChunkElement *target,
                               bool after);
    TzpChunkElement *InsertChar(QChar c, TzpChunkElement *target, bool after);
    // The text stands, in order, directly before (after clear) or after the target.
    void InsertText(const QString &text, TzpChunkElement *target, bool after);
    // The parser's text runs: CR dropped, TAB and LF become a space, a space after a space
    // appended in this call dropped.
    void AppendText(const QString &text);
    TzpChunkElement *AppendCaret();
    // Before the caret (required): CR becomes a "<br />" tag (an LF right after it is
    // skipped), every other character a character element; each with the selected flag.
    void InsertTextAtCaret(const QString &text, bool selected);

    // ---- focus: narrowing to a sub-range, one level, always paired with Unfocus ----
    // False (nothing done) when either is nil or last does not follow first.
    bool Focus(TzpChunkElement *first, TzpChunkElement *last);
    // Nothing when not focused.
    TzpDataChunk &Unfocus();
    bool IsFocused() const { return SavedFirst != nullptr; }
    // The innermost block around the element (the whole chunk outside every block). Raises
    // EzpHtmlEditException when the block's closing tag is missing.
    bool FocusBlock(TzpChunkElement *element);
    // As FocusBlock, but false (nothing focused) outside every block.
    bool TryFocusBlock(TzpChunkElement *element);
    bool FocusMarkedBlock(int32_t markerId);
    bool TryFocusMarkedBlock(int32_t markerId);
    bool FocusCaretBlock();
    bool FocusCaretTable();
    bool FocusSmallestBlockContainingAllSelectedElements();

    // ---- element classes (false for nil) ----
    static bool IsTag(const TzpChunkElement *e) { return e && e->Kind == zpElementTag; }
    static bool IsChar(const TzpChunkElement *e) { return e && e->Kind == zpElementChar; }
    static bool IsCaret(const TzpChunkElement *e) { return e && e->Kind == zpElementCaret; }
    static bool IsObject(const TzpChunkElement *e) { return e && e->Kind == zpElementObject; }
    static bool IsMarker(const TzpChunkElement *e) { return e && e->Kind == zpElementMarker; }
    // Space or TAB.
    static bool IsSpaceOrTab(const TzpChunkElement *e);
    // Space, TAB or the no-break space.
    static bool IsBlankChar(const TzpChunkElement *e);
    // Neither space nor TAB (a no-break space is blank and non-blank).
    static bool IsNonBlankChar(const TzpChunkElement *e);
    static bool IsWordChar(const TzpChunkElement *e);
    static bool IsImageTag(const TzpChunkElement *e);
    static bool IsTagOfIdAndKind(const TzpChunkElement *e, uint8_t tagId, uint8_t tagKind);
    static bool IsInlineTag(const TzpChunkElement *e);
    static bool IsInlineOpenTag(const TzpChunkElement *e);
    static bool IsInlineCloseTag(const TzpChunkElement *e);
    static bool IsBlockTag(const TzpChunkElement *e);
    static bool IsBlockOpenTag(const TzpChunkElement *e);
    static bool IsBlockCloseTag(const TzpChunkElement *e);
    static bool IsListOpenTag(const TzpChunkElement *e);
    static bool IsListCloseTag(const TzpChunkElement *e);
    static bool IsCustomTag(const TzpChunkElement *e);
    static bool IsCustomOpenTag(const TzpChunkElement *e);
    static bool IsCustomCloseTag(const TzpChunkElement *e);
    static bool IsTextBlockId(uint8_t tagId);
    static bool IsFirstChar(const TzpChunkElement *e);
    static bool IsLastChar(const TzpChunkElement *e);
    // Tag id and kind of a tag element; 255 for an element that is no tag.
    static uint8_t TagIdOf(const TzpChunkElement *e);
    static uint8_t TagKindOf(const TzpChunkElement *e);

    // ---- search, matching tags and enclosing blocks (read-only walks) ----
    TzpChunkElement *FindCaret() const;
    TzpChunkElement *FindMarker(int32_t markerId) const;
    TzpChunkElement *FindTag(uint8_t tagId, uint8_t tagKind, TzpChunkElement *start,
                             bool forward) const;
    TzpChunkElement *FindTagAnyKind(uint8_t tagId, TzpChunkElement *start, bool forward) const;
    // The matching closing tag of an opening one or the opening tag of a closing one, counting
    // tags of the same id (an empty one counts as closing); nil for an empty tag, when the walk
    // runs off the end, or when the limit was examined without a result.
    TzpChunkElement *FindMatchingTag(TzpChunkElement *tag, TzpChunkElement *limit) const;
    TzpChunkElement *FindMatchingTagPassingCaret(TzpChunkElement *tag, TzpChunkElement *limit,
                                                 bool &passedCaret) const;
    TzpChunkElement *FindEnclosingBlock(TzpChunkElement *element) const;
    TzpChunkElement *FindEnclosingBlockEnd(TzpChunkElement *element) const;
    // The first inline opening tag from the head that has a matching closing tag and passes
    // the check (a nil check passes every pair); false when none.
    bool FindInlinePair(TzpInlinePairCheck check, void *context, TzpChunkElement *&opening,
                        TzpChunkElement *&closing) const;
    TzpChunkElement *FindBlockTag(TzpChunkElement *start, bool forward) const;
    TzpChunkElement *FindBlockOpenTag(TzpChunkElement *start, bool forward) const;
    TzpChunkElement *FindTextBlockTag(TzpChunkElement *start, bool forward) const;
    bool IsInTextBlock(TzpChunkElement *element) const;
    // The nearest character before (backwards) or after the element; with skipBlanks, space
    // and TAB characters are passed too.
    TzpChunkElement *GetAdjacentChar(TzpChunkElement *element, bool backwards,
                                     bool skipBlanks) const;
    // The first tag (any kind) whose "id" attribute is the text, compared exactly.
    TzpChunkElement *FindTagByIdAttribute(const QString &text) const;
    // The first opening "a" tag whose "name" attribute is the text, compared exactly.
    TzpChunkElement *FindAnchorByName(const QString &text) const;
    // The nearest opening custom tag before the caret; nil without caret.
    TzpChunkElement *FindCustomTagBeforeCaret() const;
    // From the neighbour of start: the first tag of the id and wanted kind (opening or
    // closing) that is not part of a nested pair of the id.
    TzpChunkElement *FindTagBalanced(uint8_t tagId, uint8_t wantedKind, TzpChunkElement *start,
                                     bool forward) const;
    // As FindEnclosingBlock, counting only the block tags of the id.
    TzpChunkElement *FindEnclosingTagOfId(TzpChunkElement *element, uint8_t blockTagId) const;
    // The block around the element's own block tag (for a closing tag: its opening tag).
    TzpChunkElement *FindParentBlock(TzpChunkElement *element) const;
    // Among the blocks around a block opening tag, the nearest of the id, looking at most
    // levels blocks up; a sibling before it never counts.
    TzpChunkElement *FindAncestorBlock(TzpChunkElement *blockOpenTag, uint8_t tagId,
                                       int levels) const;
    // The opening tag of the block before the element's block.
    TzpChunkElement *FindPreviousBlock(TzpChunkElement *element) const;
    // The first block opening tag after the element's block; sibling tells that no block
    // ended on the way.
    TzpChunkElement *FindNextBlock(TzpChunkElement *element, bool &sibling) const;
    // The opening "ul" or "ol" of the innermost list around the caret.
    TzpChunkElement *FindListAtCaret() const;
    // A closing tag of the id that ends just before start (start included), with only blanks
    // and balanced block tags between.
    TzpChunkElement *FindClosingBlockBefore(TzpChunkElement *start, uint8_t tagId) const;
    // An opening tag of the id that begins just after start, the mirror image.
    TzpChunkElement *FindOpeningBlockAfter(TzpChunkElement *start, uint8_t tagId) const;
    // The first tag, character or object from start.
    TzpChunkElement *FindContentElement(TzpChunkElement *start, bool forward) const;
    // In from (nil: head) .. to (nil: tail): the first character that is not space or TAB /
    // the first blank (space, TAB, no-break space).
    TzpChunkElement *FindNonBlankChar(TzpChunkElement *from, TzpChunkElement *to) const;
    TzpChunkElement *FindBlankChar(TzpChunkElement *from, TzpChunkElement *to) const;
    TzpChunkElement *FindFirstBlankChar() const;
    // The index-th (from 0) character that is not space or TAB.
    TzpChunkElement *GetNonBlankCharByIndex(int index) const;
    TzpChunkElement *GetFirstNonBlankChar() const;
    // The index-th (from 0) character; with skipLeadingBlanks, the space and TAB characters
    // before the first other character are not counted.
    TzpChunkElement *GetCharByIndex(int index, bool skipLeadingBlanks) const;
    // The first character that is not space or TAB and lies in no table.
    TzpChunkElement *FindFirstNonBlankCharOutsideTables() const;

    bool HasCaret() const;
    bool HasNonBlankChar() const;
    // Some character of class blank or delimiter.
    bool HasBlankOrDelimiter() const;
    bool RangeHasBlockTag(TzpChunkElement *from, TzpChunkElement *to, uint8_t tagId) const;
    bool RangeHasNonBlankChar(TzpChunkElement *from, TzpChunkElement *to) const;
    // Every element of from..to (with exclusive, strictly between them) is an allowed caret,
    // an allowed marker or an allowed blank (no-break space included).
    bool RangeIsBlank(TzpChunkElement *from, TzpChunkElement *to, bool exclusive,
                      bool allowBlanks, bool allowMarkers, bool allowCaret) const;
    // No character and no tag other than "img" and custom tags in from..to.
    bool RangeHasOnlyImagesOrCustomTags(TzpChunkElement *from, TzpChunkElement *to) const;
    bool IsInsideTag(TzpChunkElement *element, uint8_t tagId) const;
    // An opening "p" directly followed by its closing tag, or that closing tag.
    static bool IsEmptyParagraphTag(const TzpChunkElement *element);
    static bool IsFollowedByEmptyParagraph(const TzpChunkElement *element,
                                           TzpChunkElement *&openingTag);
    static bool IsPrecededByEmptyParagraph(const TzpChunkElement *element,
                                           TzpChunkElement *&closingTag);
    // The opening "a" tag of the link the element lies in: the nearest "a" tag before it
    // when that is an opening tag; nil for an "a" tag itself.
    TzpChunkElement *GetEnclosingLink(TzpChunkElement *element) const;
    bool IsElementInsideLink(int32_t elementId) const;
    // The element's block (the whole chunk outside every block) holds a character that is
    // not space or TAB, or an empty "img". Raises as FocusBlock when the block's end is missing.
    bool BlockHasContent(TzpChunkElement *element) const;
    // The block opening tags of the ids in the set that lie at the nesting level (0 at the
    // top; -1 any level).
    int CountBlocks(uint64_t tagIds, int level) const;

    // ---- caret ----
    // When the caret's block holds no text, moves the caret into the next text block (else the
    // one before), or wraps it in a new "p" pair; nothing without caret.
    void EnsureCaretInTextBlock(const TzpHtmlTagCallbacks &callbacks);
    // Nothing when the target is the caret; else the caret (a new one when there is none) is
    // linked beside the target.
    void SetCaret(TzpChunkElement *target, bool after);
    void MoveCaretTo(TzpChunkElement *target, bool after) { SetCaret(target, after); }
    // Always a new caret element beside the target.
    TzpChunkElement *InsertCaret(TzpChunkElement *target, bool after);
    // The caret (moved, or new) beside the marker; nothing without the marker.
    void SetCaretAtMarker(int32_t markerId, bool deleteMarker, bool after);
    // The element directly after (or before) the caret, whatever its kind.
    void DeleteBesideCaret(bool after);
    // The nearest character before / after the caret, other elements passed.
    void DeleteCharBeforeCaret();
    void DeleteCharAfterCaret();
    TzpChunkElement *GetCharBesideCaret(bool backwards, bool skipBlanks) const;
    // The first tag, character or object after (forward) or before the caret.
    TzpChunkElement *GetContentBesideCaret(bool forward) const;
    // The "img" tag directly after (or before) the caret, or beyond a custom tag there.
    TzpChunkElement *GetImageBesideCaret(bool after) const;
    // Before the first text (then before objects, a link or a custom tag that come first).
    void PlaceCaretAtStart();
    // Before the last "br", else after the last element.
    void PlaceCaretAtEnd();
    bool PlaceCaretAtEndIfText();
    // After the next character; false when there is none.
    bool MoveCaretRightOneChar();
    // Before the previous character and the custom tags and objects directly before it.
    bool MoveCaretLeftOneChar();
    // Before the word (or run of delimiters) left of the caret, past blanks; false when no
    // character is left before the caret.
    bool MoveCaretWordLeft();
    // Past the word (or run of delimiters) and the blanks after it; true when a character
    // still follows; moved tells whether the caret moved.
    bool MoveCaretWordRight(bool &moved);
    // Back over the custom tags and objects right before the caret and out of a link.
    void MoveCaretBeforeObjects();
    void MoveCaretAfterObjects();
    void MoveCaretBeforeFirstObject();
    bool HasObjectBeforeCaret() const;
    // The characters before the caret; -1 without caret.
    int32_t GetCaretCharIndex() const;
    // The characters after the caret (with all clear, those not space or TAB); -1 without caret.
    int32_t CountCharsAfterCaret(bool all) const;
    bool IsBlankBeforeCaret() const;
    bool IsBlankAfterCaret() const;
    // The space or TAB characters nearest on both sides; false (both nil) unless both are.
    bool GetBlanksAroundCaret(TzpChunkElement *&before, TzpChunkElement *&after) const;
    bool IsCaretInEmptyTagPair(uint8_t tagId, TzpChunkElement *&opening,
                               TzpChunkElement *&closing) const;
    bool IsCaretInEmptyInlinePair() const;
    // An empty "br" after (or before) the caret, however far, with no character between
    // other than space and TAB (with allowBlanks clear: no character at all).
    bool IsCaretBesideBreak(bool after, bool allowBlanks) const;
    bool IsCaretInsideTag(uint8_t tagId) const;
    // The word-character run around the caret, tags inside it passed.
    bool FindWordAtCaret(TzpChunkElement *&first, TzpChunkElement *&last) const;
    TzpChunkElement *FindFirstWordChar() const;
    TzpChunkElement *FindLastWordStart() const;
    TzpChunkElement *FindWordEnd(TzpChunkElement *element) const;
    bool EndsWithWordChar() const;
    // Reads the characters that are not space or TAB and are selected as the start element
    // is, carets passed; the element becomes the last one read (nil when none).
    void ReadCharRun(TzpChunkElement *&element, QString &text) const;

    // ---- markers ----
    // Markers remember positions across edits by id; the first marker of an id from the head
    // counts. "Beside" is before the target, or after it when the after flag is set. The
    // operations that take a start and an end id require both markers (and the start first):
    // without them they do nothing. A negative id to MarkRange and MarkSelection puts no marker
    // on that side.
    TzpChunkElement *InsertMarker(int32_t markerId, TzpChunkElement *target, bool after);
    void MarkRange(TzpChunkElement *first, TzpChunkElement *last, int32_t startId, int32_t endId);
    void MarkElement(TzpChunkElement *element, int32_t startId, int32_t endId);
    // Around the first and last selected elements that are not block tags; false when there
    // are none.
    bool MarkSelection(int32_t startId, int32_t endId);
    TzpChunkElement *InsertMarkerAtCaret(int32_t markerId, bool after); // requires a caret
    TzpChunkElement *PrependMarker(int32_t markerId);
    TzpChunkElement *AppendMarker(int32_t markerId);
    // Marks the element, widened to a custom tag pair right around it and to the link it lies
    // in (the nearest "a" tag before it, when that is an opening tag, to the next closing one).
    void MarkElementWithEnclosingLink(TzpChunkElement *element, int32_t startId, int32_t endId);
    void DeleteMarker(int32_t markerId);
    void DeleteMarkersInRange(int32_t lowId, int32_t highId);
    // Deletes what lies strictly between the markers, then the markers when asked.
    void DeleteBetweenMarkers(int32_t startId, int32_t endId, bool deleteMarkers);
    // Nil (the tag freed) without the marker.
    TzpChunkElement *InsertTagAtMarker(std::unique_ptr<TzpHtmlTag> tag, int32_t markerId,
                                       bool after, bool deleteMarker);
    // Without the marker the element stays unlinked and the caller's.
    void InsertElementAtMarker(int32_t markerId, TzpChunkElement *element, bool after,
                               bool deleteMarker);
    // Inserts a copy with a new id; nil without the marker.
    TzpChunkElement *InsertCopyAtMarker(int32_t markerId, const TzpChunkElement *element,
                                        bool after, bool deleteMarker);
    // Moves what lies strictly between the start and end markers beside the target marker
    // (not when the target lies in that stretch).
    void MoveMarkedRangeToMarker(int32_t startId, int32_t endId, int32_t targetId, bool after,
                                 bool deleteRangeMarkers, bool deleteTarget);
    // From the element on: marks the selected stretch of the next block holding a selected
    // element with markers n and n + 1 (n grows by 2 when it marked something) and answers
    // the block tag that ends the block, from which the caller goes on; nil when nothing
    // selected follows.
    TzpChunkElement *MarkNextSelectedBlock(TzpChunkElement *element, int32_t &nextMarkerId);

    // ---- selection ----
    // Sets the flag of every element from the element with fromId (0: the first) through the
    // one with toId (0: the last), the caret excepted; with clearOutside every other element
    // loses it. A toId that comes before fromId selects nothing. Object elements whose flag
    // changed are reported to the event. True when any flag changed.
    bool SetSelectedRange(bool value, int32_t fromId, int32_t toId, bool clearOutside,
                          const TzpObjectSelectionEvent &objectEvent);
    // The first (from the head) or last (from the tail) selected element; with skipBlockTags,
    // selected block tags do not count.
    TzpChunkElement *FindSelected(bool fromHead, bool skipBlockTags) const;
    TzpChunkElement *GetFirstSelected(bool skipBlockTags) const;
    TzpChunkElement *GetLastSelected(bool skipBlockTags) const;
    TzpChunkElement *FindNextSelected(TzpChunkElement *element) const; // the element included
    TzpChunkElement *GetFirstSelectedChar() const;
    TzpChunkElement *GetLastSelectedChar() const;
    bool HasSelection() const;
    // Deletes the selected characters and empty tags, and each selected opening tag whose
    // closing tag is selected too, with every tag and character up to and with that closing
    // tag; carets, markers and objects stay. Then puts the caret back into a text block (new
    // tags get the callbacks). Raises EzpHtmlEditException for a tag of an unknown kind.
    void DeleteSelection(const TzpHtmlTagCallbacks &callbacks);
    void DeleteUnselectedChars();
    void DeleteUnselectedEmptyTags();
    void DeleteUnselectedBlockTags();
    // Unwraps every inline pair whose tags are not both selected and that holds nothing
    // selected.
    void DeleteInlinePairsWithoutSelection();

    // ---- clean-up ----
    // Space and TAB characters at the head and/or tail (with includeNbsp, no-break spaces too).
    void TrimLeadingBlanks(bool includeNbsp);
    void TrimTrailingBlanks(bool includeNbsp);
    void TrimBlanks(bool includeNbsp);
    // Space and TAB characters before the first other character; true when any went.
    bool DeleteLeadingSpaces();
    // Keeps only the last of each run of space and TAB characters (elements other than
    // characters do not break a run; a no-break space does); true when any went.
    bool CollapseBlanks();
    // Deletes the characters that lie outside every tag pair.
    void DeleteTopLevelChars();
    void DeleteInlineTags(bool includeLinks);
    void DeleteCustomTags();
    void DeleteTags(uint8_t tagId, uint8_t tagKind);
    // Deletes the first empty "br" after (or before) the caret in the caret's block; a block
    // tag on the way ends the search.
    void DeleteBreakBesideCaret(bool after);
    // The block around the marker, its tags included.
    void DeleteMarkedBlock(int32_t markerId);
    // While a block opening tag is directly followed by a block closing tag: deletes both and
    // goes on with the elements around them.
    void DeleteAdjacentEmptyBlockPairs(TzpChunkElement *opening, TzpChunkElement *closing);
    bool DeletePlaceholderChars();
    // Deletes, one at a time, inline pairs with nothing between (or only blanks, which go
    // with them), each as the event allows; true when any went.
    bool DeleteEmptyInlinePairs(const TzpInlinePairEvent &event, void *context);
    bool DeleteBlankInlinePairs(const TzpInlinePairEvent &event, void *context);
    // Unwraps inline pairs other than "a" that hold only blanks and images; true when any.
    bool UnwrapBlankInlinePairs();
    // A block holding only blanks and carets gets one more no-break space before its end.
    void PutNbspIntoEmptyBlocks();
    // Deletes the first no-break space of a block that holds only blanks and carets.
    void RemoveNbspFromEmptyBlocks();

    // ---- inline formatting ----
    // The enclosing inline tags of a position: walking back from start (included) to the
    // nearest block tag, each inline opening tag whose closing tag was not met on the way,
    // innermost first (index 0). Each is passed to the callback (may be nil); the result is
    // their number.
    int ForEachOuterInlineTag(TzpChunkElement *start, TzpOuterInlineTagProc callback,
                              void *context) const;
    int ForEachOuterInlineTagAtCaret(TzpOuterInlineTagProc callback, void *context) const;
    int ForEachOuterInlineTagAtMarker(int32_t markerId, TzpOuterInlineTagProc callback,
                                      void *context) const;
    TzpChunkElement *GetOuterInlineTagAtCaret(int index) const;
    // The index of the outermost enclosing tag of the id around the caret; -1 when none.
    int IndexOfInlineTagAtCaret(uint8_t tagId) const;
    bool HasInlineTagAtCaret(uint8_t tagId) const;
    // A copy of the closing tag directly before the anchor and of the opening tag directly
    // after it (new ids).
    void WrapWithTagCopies(TzpChunkElement *anchor, TzpChunkElement *opening,
                           TzpChunkElement *closing);
    // Closes every enclosing inline element just before the anchor and reopens it just after
    // ("<b><i>x[a]y</i></b>" becomes "<b><i>x</i></b>[a]<b><i>y</i></b>"). Inline tags without
    // their matching tag are left unsplit, here and below.
    void SplitInlineTagsAt(TzpChunkElement *anchor);
    void SplitInlineTagsAtMarker(int32_t markerId);
    // Afterwards no inline element crosses either end of from..to.
    void SplitInlineTagsInRange(TzpChunkElement *from, TzpChunkElement *to);
    void SplitInlineTagsBetweenMarkers(int32_t startId, int32_t endId);
    // Splits the enclosing inline elements at the marker from the innermost outwards up to
    // and including the first whose HTML text is the tag text (all when none is).
    void SplitTagsEqualToTextAtMarker(int32_t markerId, const QString &tagText,
                                      const TzpStyleSheet *sheet);
    // An opening tag read from the text and a closing tag of the same name.
    static void MakeTagPairFromText(const TzpHtmlTagCallbacks &callbacks, const QString &tagText,
                                    std::unique_ptr<TzpHtmlTag> &opening,
                                    std::unique_ptr<TzpHtmlTag> &closing);
    // Two custom tags (opening and closing) that write the raw text.
    static void MakeCustomTagPair(const QString &rawText, const TzpHtmlTagCallbacks &callbacks,
                                  std::unique_ptr<TzpHtmlTag> &opening,
                                  std::unique_ptr<TzpHtmlTag> &closing);
    // Splits the inline tags at the markers and puts a pair made from the tag text around
    // them (the markers stay inside). The sheet and resolver are not needed here.
    void WrapMarkedRangeInTag(const TzpHtmlTagCallbacks &callbacks, int32_t startId,
                              int32_t endId, const QString &tagText, const TzpStyleSheet *sheet,
                              const TzpResolveInlineStyleEvent &resolver);
    // As WrapMarkedRangeInTag, after taking out of each styled inline tag in the range (widened
    // to an inline pair that wraps it exactly) the declarations the new tag sets to the same
    // values: the rest is resolved anew (the resolver is called with no sender); a tag left
    // without declarations loses its style attribute, or, when it has the new tag's name and no
    // other attribute, is unwrapped.
    // With dropOverridden, inner tags lose every declaration of a property the new tag sets,
    // whatever its value (so that the new style shows over the whole range); otherwise only
    // those with equal values.
    void ApplyStyleToMarkedRange(const TzpHtmlTagCallbacks &callbacks, int32_t startId,
                                 int32_t endId, const QString &tagText,
                                 const TzpStyleSheet *sheet,
                                 const TzpResolveInlineStyleEvent &resolver, bool dropOverridden = false);
    void WrapMarkedRangeInCustomTag(int32_t startId, int32_t endId,
                                    const TzpHtmlTagCallbacks &callbacks, const QString &rawText);
    // Un-applies formatting: splits the pairs of that HTML text at both markers and unwraps
    // those between them.
    void RemoveTagFromMarkedRange(int32_t startId, int32_t endId, const TzpStyleSheet *sheet,
                                  const QString &tagText);
    void DeleteTagPairsByTextBetweenMarkers(int32_t startId, int32_t endId,
                                            const TzpStyleSheet *sheet, const QString &tagText);
    // From from up to (not including) to: the first inline opening tag of that HTML text whose
    // matching tag lies before to.
    bool FindInlinePairByText(TzpChunkElement *from, TzpChunkElement *to,
                              TzpChunkElement *&closing, TzpChunkElement *&opening,
                              const TzpStyleSheet *sheet, const QString &tagText) const;
    // The distinct HTML texts of all inline opening tags, in order of first appearance.
    std::unique_ptr<TStringList> GetInlineTagTexts(const TzpStyleSheet *sheet) const;
    // The inline tag texts that every text run from the first to the last selected element
    // lies in (all of them when that stretch holds no text); empty without a selection.
    std::unique_ptr<TStringList> GetCommonInlineTagsOfSelection(const TzpStyleSheet *sheet) const;

    // ---- block restructuring (the markers are required) ----
    // Takes what lies between the markers out of the block around the start marker:
    // "<p>before</p>range<p>after</p>", without an empty block on either side; the markers
    // go. With trim, the element after the start and before the end marker go first.
    void SplitBlockAtMarkers(int32_t startId, int32_t endId, bool trim);
    // Puts the block pair inside the markers; with merge, the range joins an equal block
    // that ends just before it or begins just after it instead (the unused tags are freed).
    void WrapMarkedRangeMerging(int32_t startId, int32_t endId, bool merge,
                                std::unique_ptr<TzpHtmlTag> opening,
                                std::unique_ptr<TzpHtmlTag> closing);
    // Joins the block at the start marker to the end marker's position (Backspace at the
    // start of a block, Delete at its end); blocks left empty go; both markers go.
    void MergeBlockAtMarkers(int32_t startId, int32_t endId);

    // ---- output ----
    // A tag as its rendered text (a custom tag as its CustomTagText, a comment as its
    // CommentText); a character entity-encoded (numeric: "&#" and its code); the caret as the
    // caret text; objects and markers as nothing. The sheet is not used.
    static QString ElementToHtml(const TzpChunkElement *element, const TzpStyleSheet *sheet,
                                 const QString &caretText, bool numeric);
    // from (nil: first) .. to (nil: last), both included.
    QString GetHtml(TzpChunkElement *from, TzpChunkElement *to, const TzpStyleSheet *sheet,
                    const QString &caretText, bool numeric) const;
    // The characters, a no-break space written as a space.
    QString GetText() const;
    // As GetText, with every tag written as its rendered text.
    QString GetTextWithTags() const;
    // The characters with line structure: a line per block and "br", CR LF line ends, two
    // spaces of indent per block level; one trailing line end is cut.
    QString GetFormattedText() const;
    // The selected characters as stored (a no-break space stays one).
    QString GetSelectedText() const;
    // CRC-32 of the ids of the characters (4 bytes each, least significant first); changes
    // when a character is added, removed or replaced, not when tags around them change.
    uint32_t GetTextFingerprint() const;
    // A copy of the element's tag that the caller owns.
    static std::unique_ptr<TzpHtmlTag> CopyElementTag(const TzpChunkElement *tagElement);
    // Between the first opening tag of the id and the first closing tag of the id after it:
    // true with the text when only characters lie there (empty when nothing does), else false
    // and an empty text.
    bool GetTagText(uint8_t tagId, QString &text) const;
    // Replaces what lies in that pair by the characters of the text; false without the pair.
    bool SetTagText(uint8_t tagId, const QString &text);
    bool HasTagPair(uint8_t tagId) const;
    // Deletes that pair with what it holds; false without the pair.
    bool DeleteTagAndContent(uint8_t tagId);
    void InsertTagWithText(const TzpHtmlTagCallbacks &callbacks, uint8_t tagId,
                           const QString &text, TzpChunkElement *target, bool after);
    // The opening tag, the characters and the closing tag, in this order, beside the target.
    void InsertTagPairWithText(std::unique_ptr<TzpHtmlTag> opening,
                               std::unique_ptr<TzpHtmlTag> closing, const QString &text,
                               TzpChunkElement *target, bool after);

    // ---- proofing and smart-tag marks on characters ----
    static void ClearCharAnnotation(TzpChunkElement *element);
    // The flag is set and the group is above 0.
    static bool IsCharAnnotated(const TzpChunkElement *element);
    // Every character from..to (nil: head / tail), both included.
    void SetCharAnnotation(TzpChunkElement *from, TzpChunkElement *to, uint8_t flag,
                           int32_t group, void *owner);
    void ClearCharAnnotationsExceptGroup(int32_t group);
    // A character with the flag set in from (nil: head) .. to (nil: the end).
    bool RangeHasAnnotatedChars(TzpChunkElement *from, TzpChunkElement *to) const;
    bool HasAnnotatedChars() const;
    bool IsCharBeforeCaretAnnotated() const;
    QString GetAnnotatedText(int32_t group) const;
    // The first run of the group: annotated characters of other groups end it, characters
    // without a mark do not.
    bool FindAnnotatedRun(int32_t group, TzpChunkElement *&first, TzpChunkElement *&last) const;

    // The list. Public as in the element record: the layout nodes walk it directly.
    TzpChunkElement *First = nullptr;
    TzpChunkElement *Last = nullptr;

private:
    // What Focus put aside; nil when not focused.
    TzpChunkElement *SavedFirst = nullptr;
    TzpChunkElement *SavedLast = nullptr;
    TzpChunkElement *OuterPrev = nullptr;
    TzpChunkElement *OuterNext = nullptr;

    bool focusBlock(TzpChunkElement *element, bool wholeChunkOutsideBlocks);
    bool findTagPair(uint8_t tagId, TzpChunkElement *&opening, TzpChunkElement *&closing) const;
    bool findMarkerPair(int32_t startId, int32_t endId, TzpChunkElement *&start,
                        TzpChunkElement *&end) const;
    bool deletePairs(bool blanksAllowed, const TzpInlinePairEvent &event, void *context);
};

// ---- a row and column view of one table ----

struct TzpTableCellDataAccess {
    TzpChunkElement *CellTag = nullptr; // the "td" or "th" opening tag
    TzpChunkElement *CellEnd = nullptr; // its matching closing tag
    uint8_t HasCaret = 0;               // a caret lay in the cell when the index was built
};

struct TzpTableRowDataAccess {
    TzpChunkElement *RowTag = nullptr;
    TzpChunkElement *RowEnd = nullptr;
    std::vector<std::unique_ptr<TzpTableCellDataAccess>> Cells;

    int GetCellCount() const { return int(Cells.size()); }
    // Nil outside the row.
    TzpTableCellDataAccess *GetCell(int index) const;
    TzpTableCellDataAccess *GetLastCell() const;
};

// One table command's view of a table: the chunk is focused on the table from creation to
// destruction. Widths are the "width" attributes of the first row's cells (negative: percent).
// Every operation that changes rows or columns rebuilds the index. Row and column indexes
// outside the table, and the caret commands without a caret cell, do nothing.
class TzpTableDataAccess {
public:
    // Focuses the chunk on tableTag..tableEnd and indexes the rows; with ownsChunk the access
    // object frees the chunk.
    TzpTableDataAccess(TzpDataChunk *chunk, TzpChunkElement *tableTag, TzpChunkElement *tableEnd,
                       TzpStyleSheet *styleSheet, bool ownsChunk);
    ~TzpTableDataAccess();
    TzpTableDataAccess(const TzpTableDataAccess &) = delete;
    TzpTableDataAccess &operator=(const TzpTableDataAccess &) = delete;

    void BuildIndex();
    int GetRowCount() const { return int(Rows.size()); }
    TzpTableRowDataAccess *GetRow(int index) const; // nil outside the table
    int GetCaretRow() const;                        // -1 when no cell holds the caret
    int GetCaretColumn() const;

    // A copy of the row's tags with empty cells, after / before it.
    void InsertRowAfter(int rowIndex);
    void InsertRowBefore(int rowIndex);
    void InsertRowBelow();
    void InsertRowAbove();
    // An empty copy of the column's cell in every row (a row too short for the column gets it
    // at its end); percent widths are shared anew.
    void InsertColumnAfter(int columnIndex);
    void InsertColumnBefore(int columnIndex);
    void InsertColumnRight();
    void InsertColumnLeft();
    // Only with at least two rows / columns; the caret moves to a neighbour.
    void DeleteRowAt(int rowIndex);
    void DeleteRow();
    void DeleteColumnAt(int columnIndex);
    void DeleteColumn();
    void MoveCaretToCell(int column, int row);

    // The first row's cell width: (percent, zpColumnPercent), (0, zpColumnNotSet) or
    // (pixels, zpColumnPixels).
    void GetColumnWidth(int columnIndex, int32_t &width, uint8_t &widthType) const;
    // Moves the border after the column by delta pixels of a table that is tableWidth wide.
    void ResizeColumn(int columnIndex, int32_t delta, int32_t tableWidth);
    // Resizes the table (or its last column) by delta; percentages are taken of the
    // reference width.
    void ResizeTable(int32_t delta, int32_t width, int32_t referenceWidth, int32_t deduction);
    // Corrects the column by what the first row's percentages lack of 100 (or have too much).
    void NormalizePercentWidths(int columnIndex);
    void MovePercentBorder(int columnIndex, int32_t points);
    void EqualizePercentWidths();
    bool HasTableWidth() const;
    void GetClassName(QString &text) const;
    void GetInlineStyle(QString &text) const;

    TzpDataChunk *Chunk;
    TzpStyleSheet *StyleSheet;
    uint8_t OwnsChunk;
    std::vector<std::unique_ptr<TzpTableRowDataAccess>> Rows;

private:
    TzpTableCellDataAccess *firstRowCell(int index) const;
    void insertRowCopy(int rowIndex, bool after);
    void insertColumn(int columnIndex, bool after);
    void setPercent(int columnIndex, int32_t percent);
    int32_t percentOf(int columnIndex) const;
    void insertCaretAfter(TzpChunkElement *element);
    int32_t percentOfReference(int32_t delta, int32_t width, int32_t referenceWidth,
                               int32_t deduction, bool &ok) const;

    std::unique_ptr<TzpDataChunk> m_ownedChunk;
    bool m_focused = false;
};
