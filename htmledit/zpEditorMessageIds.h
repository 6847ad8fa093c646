/*
 * Gives each editor message a distinct number, grouped by topic under zpMsg. The constants are
 * plain int32_t values and not an enum, so the compiler neither stops two names from sharing a
 * number nor rejects an integer that is no message; check a new value against the whole list.
 * Groups follow topic, and the numbers do not rise throughout: 97 comes after 100, and 4000 comes
 * before 1220. Compare a message with the names, not with a range of numbers.
 */
#pragma once
// The identifiers of the editor's messages, in one place for the control, the window manager and
// the layout nodes. The payload each one carries is described where it is handled.
#include <cstdint>

namespace zpMsg {

// ---- caret, focus and selection ----
constexpr int32_t InvalidateParentBlock = 10;   // Ctrl+T
constexpr int32_t TakeCaret = 20;               // place the caret at the first text
// Separate from TakeCaret (20), so a handler can tell a window regaining the focus from a caret
// being placed anew.
constexpr int32_t CaretRefresh = 30;            // the text window with the caret takes the focus
constexpr int32_t CaretFromNextLineRight = 40;
constexpr int32_t CaretFromNextLineLeft = 50;
constexpr int32_t CaretFromNextLineWordLeft = 60;
constexpr int32_t CaretAtX = 70;                // vertical move to the desired caret x
// Has its own number beside CaretAtX (70), so a handler can tell the probe from the move itself.
constexpr int32_t ProbeCaretAtX = 75;
constexpr int32_t DropCaret = 100;
// The one value out of order within its group: 97 stands between 100 and 110.
constexpr int32_t GoToAnchor = 97;
constexpr int32_t FocusLost = 110;
constexpr int32_t FindFirstSelected = 140;
constexpr int32_t FindLastSelected = 150;
constexpr int32_t FindFirstText = 160;
constexpr int32_t FindLastText = 170;
constexpr int32_t FindLineOfElement = 175;
constexpr int32_t SelectAll = 180;
constexpr int32_t SelectBlock = 190;             // Ctrl+Shift+B
constexpr int32_t SelectLine = 200;              // Ctrl+L
constexpr int32_t SelectWord = 210;
constexpr int32_t SelectedText = 220;
constexpr int32_t SelectImage = 230;
constexpr int32_t BlockBounds = 240;
constexpr int32_t MergeWithPreviousBlock = 270;
constexpr int32_t MarkBlockEnds = 290;

// ---- block structure (edits) ----
constexpr int32_t NewBlockAtMarker = 300;
constexpr int32_t SplitBlocksAtMarker = 310;
constexpr int32_t SplitBlockAtMarkers = 320;
constexpr int32_t IndentListItem = 330;
constexpr int32_t OutdentListItem = 340;
constexpr int32_t ListItemToParagraph = 350;
constexpr int32_t BlockToParagraph = 360;
constexpr int32_t NextBlock = 370;
// Just one above NextBlock (370), where most neighbours are ten apart, so rounding or grouping by
// tens would mix the two up.
constexpr int32_t WhichLine = 371;
constexpr int32_t IsBlockEmpty = 380;
constexpr int32_t BlockOpeningTag = 390;
constexpr int32_t MarkerBeforeBlockEnd = 400;
constexpr int32_t MarkCaretBlock = 410;
constexpr int32_t MarkerBesideElement = 415;
constexpr int32_t MarkCaretList = 420;
constexpr int32_t MarkBlockAroundMarker = 430;
constexpr int32_t SetBackgroundColor = 435;

// ---- queries to the focus node ----
constexpr int32_t QueryCaretBlock = 440;
constexpr int32_t QueryAlignment = 450;
constexpr int32_t QueryInLink = 460;
constexpr int32_t QueryListKind = 470;
// The values from here to 477 sit in the gap between 470 and 480, which leaves few free numbers
// before the smart tags begin.
constexpr int32_t QueryTopLevelListItem = 472;
constexpr int32_t QueryBlockHoldsList = 473;
constexpr int32_t QueryEnclosingTable = 475;
constexpr int32_t QueryWidestCharacter = 477;

// ---- smart tags ----
constexpr int32_t SmartTagText = 480;
constexpr int32_t Annotate = 490;
constexpr int32_t ClearAnnotations = 500;
constexpr int32_t AnnotatedText = 510;
constexpr int32_t AnnotationRun = 520;

// ---- the edit bracket ----
constexpr int32_t EditBegins = 530;
// Counterpart of EditBegins (530); the messages of this group run from 530 to 565.
constexpr int32_t EditEnds = 540;
constexpr int32_t CollectContent = 550;
constexpr int32_t LayOutAgain = 560;
constexpr int32_t ForgetStyleIds = 565;

// ---- insertion and deletion ----
constexpr int32_t InsertTextAtCaret = 570;
constexpr int32_t InsertTagBeforeCaret = 590;
constexpr int32_t InsertTagAtMarker = 600;
// 605, 606 and 607 fill the gap between 600 and 610. They differ in what is inserted and where, so
// a handler must match the exact value.
constexpr int32_t InsertChunkAfterMarker = 605;
constexpr int32_t InsertElementBeside = 606;
constexpr int32_t InsertChunkBeforeCaret = 607;
constexpr int32_t DeleteSelection = 610;
constexpr int32_t MoveMarkedRange = 620;
constexpr int32_t MoveBlockContent = 630;
constexpr int32_t DeleteMarkedRange = 640;
constexpr int32_t DeleteEmptyBlockAtMarker = 650;
constexpr int32_t DeleteWord = 660;
constexpr int32_t Backspace = 670;
constexpr int32_t DeleteForward = 680;
constexpr int32_t MarkerBeforeCaret = 690;
constexpr int32_t MarkerAfterCaret = 700;
constexpr int32_t MarkerIntoParagraph = 710;
constexpr int32_t WrapMarkerInList = 720;
constexpr int32_t WrapMarkerInListItem = 730;
constexpr int32_t MakeBlock = 740;
constexpr int32_t WrapMarkedRangeInBlock = 750;
constexpr int32_t WrapMarkerInTag = 760;
constexpr int32_t CopyOuterInlineTags = 770;
constexpr int32_t DeleteMarker = 780;
// Not the same as DeleteMarker (780): the caret and a marker are removed by separate messages.
constexpr int32_t DeleteCaret = 785;
constexpr int32_t RemoveSpanAtCaret = 790;
constexpr int32_t RemoveInlineTagAtMarker = 795;
constexpr int32_t DeleteCustomPairBeforeCaret = 800;

// ---- formatting ----
constexpr int32_t WrapSelection = 810;
constexpr int32_t ApplyCssToSelection = 820;
constexpr int32_t WrapRunsInSpan = 825;
constexpr int32_t RemoveTagFromSelection = 830;
constexpr int32_t RemoveInlineTags = 835;
constexpr int32_t DeleteImageElement = 840;
constexpr int32_t SetCaretBlockClass = 850;
// 850 and 851 tell apart the two ways to name the block, by the caret or by a marker.
constexpr int32_t SetBlockClassAtMarker = 851;
constexpr int32_t SetTableClass = 853;
constexpr int32_t SetTableStyle = 857;
constexpr int32_t AlignCaretBlock = 860;
constexpr int32_t AlignSelectedBlocks = 865;
constexpr int32_t AlignBlockAtMarker = 870;
constexpr int32_t RenameListAtMarker = 880;
constexpr int32_t RenameSelectedLists = 885;
constexpr int32_t MarkSelection = 890;
constexpr int32_t MarkAroundElement = 900;
constexpr int32_t LineBreakAtCaret = 920;
constexpr int32_t CaretToMarker = 930;
// A separate number from CaretToMarker (930), so the replacing form is chosen by the message
// itself.
constexpr int32_t CaretToMarkerReplace = 940;
constexpr int32_t SetCustomTagTexts = 950;
constexpr int32_t ReplaceImageTag = 953;
constexpr int32_t ReplaceTag = 955;
constexpr int32_t SelectTagPair = 957;
constexpr int32_t DocumentChanged = 960;

// ---- node kind queries ----
constexpr int32_t IsBlockNode = 980;
constexpr int32_t IsTextNode = 990;
constexpr int32_t IsListItemNode = 1000;
constexpr int32_t IsListNode = 1010;
constexpr int32_t IsTableNode = 1015;
// 1015 and 1016 keep the table and its cell apart, as 1000 and 1010 do for the list item and its
// list.
constexpr int32_t IsTableCellNode = 1016;
constexpr int32_t IsOrderedList = 1020;

// ---- keys ----
constexpr int32_t KeyEnter = 1030;
constexpr int32_t KeyUp = 1090;
constexpr int32_t KeyDown = 1100;
constexpr int32_t KeyBackspace = 1130;
constexpr int32_t KeyDelete = 1140;
constexpr int32_t TypedText = 1150;
// Far from the other keys, which run from 1030 to 1150. A test for 1030 up to 4000 would also take
// in the mouse messages at 1220 to 1250. KeyEnter does not cover this key, so a handler for both
// must name both.
constexpr int32_t KeyShiftEnter = 4000;

// ---- mouse ----
constexpr int32_t MouseDown = 1220;
constexpr int32_t MouseUp = 1230;
constexpr int32_t MouseMove = 1240;
constexpr int32_t MouseLeave = 1250;

// ---- images ----
constexpr int32_t ImageDropOnBlock = 4503;

// ---- tables ----
constexpr int32_t TableInsertRowBelow = 4600;
// The side is part of the message: 4600 is below and 4610 above, just as 4620 is right and 4630
// left.
constexpr int32_t TableInsertRowAbove = 4610;
constexpr int32_t TableInsertColumnRight = 4620;
constexpr int32_t TableInsertColumnLeft = 4630;
constexpr int32_t TableDeleteRow = 4640;
constexpr int32_t TableDeleteColumn = 4650;
constexpr int32_t TableCaretToCell = 4660;
constexpr int32_t TableDelete = 4670;
constexpr int32_t TableResizeColumn = 4680;
// Ends the table group, which runs from 4600 to 4690 in steps of ten with no other group's value
// in between.
constexpr int32_t TableResize = 4690;

// ---- hints ----
constexpr int32_t HintDue = 5000;

} // namespace zpMsg
