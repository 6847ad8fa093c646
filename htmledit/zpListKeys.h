#pragma once
// Enter and Backspace where lists and block classes are concerned, and the block events around
// them: Enter in an empty list item ends the list, Backspace at the start of a list item makes
// it a paragraph (a nested one moves out one level), Enter asks OnSplitBlock before it splits
// a block, and Backspace or Delete ask OnMergeBlocks before two blocks become one.
//
// The decisions are made on a copy of the caret's surroundings before the edit; each edit is
// one message of the bracket that the root runs on the collected content of the caret's top
// block and the top blocks beside it, or of the whole document when that cannot be
// (TzpHTMLEditBase::EditTopBlocks, zpHtmlEdit.h).
#include "htmledit/zpHtmlEdit.h"

class TzpDocumentNode;

namespace zpEdit {
constexpr int32_t EndList = 310;         // the caret's empty list item leaves every list around it
constexpr int32_t ItemToParagraph = 350; // the caret's top-level item: its nested items move out
                                         // one level, then it becomes a paragraph
constexpr int32_t UnwrapListBlock = 320; // the caret's block inside a list item loses its tags
constexpr int32_t MergeBlocks = 630;     // Bool1: with the next block (Delete), else the previous;
                                         // Bool2: the first block's class becomes Text1
constexpr int32_t SetBlockClasses = 851; // after a split: Text1 the first block's class,
                                         // Text2 the caret's (second) block's class
constexpr int32_t InsertTagPair = 600;   // Text1: the tag text; the caret between the two tags
} // namespace zpEdit

namespace zpListKeys {
// Enter: true when it was handled here (an empty list item, a split refused by OnSplitBlock,
// a split whose classes OnSplitBlock chose). False: the plain split runs.
bool Enter(TzpHTMLEditBase &editor);
// Backspace (forward false) or Delete: true when it was handled here (the start of a list
// item, two blocks merging). False: the plain deletion runs.
bool BeforeDelete(TzpHTMLEditBase &editor, bool forward, bool word);
} // namespace zpListKeys

// The edits above on the root's collected content; false for another message.
bool HandleListKeyEdit(TzpDocumentNode &node, TzpDataChunk &chunk, TzpMessage &message);
// The empty pair at the caret (zpInlineFormats.cpp); false for another message.
bool HandleFormatEdit(TzpDocumentNode &node, TzpDataChunk &chunk, TzpMessage &message);
// Empty element pairs that hold the caret go (a format nobody typed in), unless one of their
// tags is the element the caret is about to be placed at.
void DropPendingFormats(TzpDataChunk &chunk, int32_t keepElementId);
// Empty element pairs that end right before the element go.
void DropEmptyPairsBefore(TzpDataChunk &chunk, TzpChunkElement *element);
