// The small editor units: key table, option groups, undo list, style stack, caret, scroll bars,
// line objects and smart-tag fragments, and the document skeleton.
#include "htmledit/zpCaret.h"
#include "htmledit/zpDocument.h"
#include "htmledit/zpEditorControl.h"
#include "htmledit/zpKeyCmdTable.h"
#include "htmledit/zpLineObjects.h"
#include "htmledit/zpObjectSelection.h"
#include "htmledit/zpPropertyGroups.h"
#include "htmledit/zpScrollBars.h"
#include "htmledit/zpScrollCanvas.h"
#include "htmledit/zpStyleStack.h"
#include "htmledit/zpUndo.h"
#include "htmledit/zpWindowManager.h"

#include "tests/htmldoc/support/ChunkText.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// Exercises the small units one by one, mostly from tables that put an input beside its expected
// result. Document content is written as markup, read by chunktext::Parse and compared through
// chunktext::Dump, where « and » frame the selection. The caret and scroll bar tests run against
// FakeControl, which logs each system call as a word so that the order can be checked. Apart from
// these helpers the tests share nothing, and each builds its own objects.
constexpr uint8_t vkHome = 0x24, vkLeft = 0x25, vkB = 0x42;

// A row marked as any-shift drops Shift from the pressed key before comparing, but Ctrl and Alt
// must still match. Without a match Lookup gives -1.
TEST(KeyCmdTable, AnyShiftRowsIgnoreShiftButNotCtrlOrAlt)
{
    TzpKeyCmdTable table;
    table.AddRow(ShortCut(vkLeft), 1010, true);
    // Any-shift does not make Ctrl optional: plain Home finds nothing, while Ctrl+Shift+Home gives
    // 1050.
    table.AddRow(ShortCut(vkHome, scCtrl), 1050, true);
    table.AddRow(ShortCut(vkB, scCtrl), 7, false);
    table.AddRow(ShortCut(vkB, scCtrl), 8, false); // a second row for the same key
    struct Case {
        TShortCut key;
        int32_t command;
    };
    const Case cases[] = {
        {ShortCut(vkLeft), 1010},
        {ShortCut(vkLeft, scShift), 1010},
        {ShortCut(vkLeft, scCtrl), -1},
        {ShortCut(vkLeft, scAlt | scShift), -1},
        {ShortCut(vkHome, scCtrl | scShift), 1050},
        {ShortCut(vkHome), -1},
        {ShortCut(vkB, scCtrl), 7},              // the earlier row wins
        {ShortCut(vkB, scCtrl | scShift), -1},   // exact rows need the exact shortcut
    };
    for (const Case &c : cases)
        EXPECT_EQ(table.Lookup(c.key), c.command) << std::hex << c.key;
}

TEST(KeyCmdTable, RemoveCommandTakesEveryRowOfItAndKeepsTheOrder)
{
    TzpKeyCmdTable table;
    // An empty table answers like one without a match.
    EXPECT_EQ(table.Lookup(ShortCut(vkB)), -1);
    table.AddRow(ShortCut(1), 5, false);
    table.AddRow(ShortCut(2), 9, false);
    // Command 5 stands in the first, a middle and the last row, once with the any-shift mark, so
    // the removal has to cope with each place.
    table.AddRow(ShortCut(3), 5, true);
    table.AddRow(ShortCut(4), 6, false);
    table.AddRow(ShortCut(5), 5, false);
    table.RemoveCommand(5);
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.Row(0).Command, 9);
    EXPECT_EQ(table.Row(1).Command, 6);
    // The key of a removed row is free again.
    EXPECT_EQ(table.Lookup(ShortCut(3)), -1);
}

TEST(OptionGroups, SettersCorrectValuesOutsideTheirRange)
{
    struct Case {
        const char *what;
        int given, expected;
        // A lambda without captures converts to a plain function pointer, so each row carries its
        // own setter and the read of the corrected value.
        int (*apply)(int);
    };
    // A value out of range is replaced by a fixed one, not moved to the nearest limit: an alpha of
    // 101 becomes 25 or 50, not 100, and a line length of 9 becomes 80, not 10. The rows with 0,
    // 1, 10 and 100 stand on the limits and must pass unchanged.
    const Case cases[] = {
        {"IndentationSize -1", -1, 2, [](int v) { TzpCodeGenerator g; g.SetIndentationSize(v); return g.IndentationSize; }},
        {"IndentationSize 0", 0, 0, [](int v) { TzpCodeGenerator g; g.SetIndentationSize(v); return g.IndentationSize; }},
        {"LineLength 9", 9, 80, [](int v) { TzpCodeGenerator g; g.SetLineLength(v); return g.LineLength; }},
        {"LineLength 10", 10, 10, [](int v) { TzpCodeGenerator g; g.SetLineLength(v); return g.LineLength; }},
        {"ImageDragTreshold 0", 0, 8, [](int v) { TImageDragging g; g.SetImageDragTreshold(v); return g.ImageDragTreshold; }},
        {"ImageDragTreshold 1", 1, 1, [](int v) { TImageDragging g; g.SetImageDragTreshold(v); return g.ImageDragTreshold; }},
        {"ImageDragGrayoutAlpha 101", 101, 25, [](int v) { TImageDragging g; g.SetImageDragGrayoutAlpha(v); return g.ImageDragGrayoutAlpha; }},
        {"ImageDragGrayoutAlpha 0", 0, 0, [](int v) { TImageDragging g; g.SetImageDragGrayoutAlpha(v); return g.ImageDragGrayoutAlpha; }},
        {"ImageDragTargetBarWidth -1", -1, 100, [](int v) { TImageDragging g; g.SetImageDragTargetBarWidth(v); return g.ImageDragTargetBarWidth; }},
        {"ImageResizeAlpha 100", 100, 100, [](int v) { TImageResizing g; g.SetImageResizeAlpha(v); return g.ImageResizeAlpha; }},
        {"ImageResizeAlpha 101", 101, 50, [](int v) { TImageResizing g; g.SetImageResizeAlpha(v); return g.ImageResizeAlpha; }},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.apply(c.given), c.expected) << c.what;
}

TEST(OptionGroups, NewGroupsStoreOnlyThePropertiesWithoutStoredDefault)
{
    // These two are listed although nobody changed them, as they have no default to be compared
    // with.
    EXPECT_EQ(TzpCodeGenerator().StoredProperties(),
              QStringList({"DocType", "EditingPositionComment"}));
    EXPECT_EQ(TzpEditingOptions().StoredProperties(), QStringList({"Shortcuts"}));
    EXPECT_EQ(TImageResizing().StoredProperties(), QStringList({"ImageResizeConstraints"}));
    EXPECT_EQ(TzpTables().StoredProperties(), QStringList({"VirtualBorders"}));
    EXPECT_TRUE(TzpScrollBars().StoredProperties().isEmpty());
    EXPECT_TRUE(TImageDragging().StoredProperties().isEmpty());
    EXPECT_TRUE(TzpVirtualBorders().StoredProperties().isEmpty());
    EXPECT_TRUE(TShortcuts().StoredProperties().isEmpty());

    // DocType stands between the two changed names, so the list follows the group's own order and
    // not that of the changes.
    TzpCodeGenerator changed;
    changed.SetLineLength(120);
    changed.EmptyTitles = true;
    EXPECT_EQ(changed.StoredProperties(),
              QStringList({"LineLength", "DocType", "EmptyTitles", "EditingPositionComment"}));
    const TImageResizing resizing;
    EXPECT_EQ(resizing.ImageResizeConstraints->MinWidth, 30);
    EXPECT_EQ(resizing.ImageResizeConstraints->MaxHeight, 1000);
    const TzpVirtualBorders borders;
    EXPECT_EQ(borders.Color, 0x808080);
    EXPECT_EQ(borders.Style, bstDashed);
}

// ---- undo ----

std::unique_ptr<TzpDataChunk> snapshot(const QString &text) { return chunktext::Parse(text); }

// Turns a missing chunk into "none", so that a table can expect a null result as text.
QString dump(const std::unique_ptr<TzpDataChunk> &chunk)
{
    return chunk ? chunktext::Dump(*chunk) : QStringLiteral("none");
}

TEST(UndoList, KeepsAtMostItsCapacityDroppingTheOldest)
{
    // 51 pushes, "0" to "50", into 50 places: the oldest is dropped, "1" becomes snapshot 0 and
    // the index stays on the last place, 49.
    TzpUndoList undo(50);
    for (int i = 0; i < 51; ++i)
        undo.Push(snapshot(QString::number(i)));
    EXPECT_EQ(undo.Count(), 50);
    EXPECT_EQ(undo.Index, 49);
    EXPECT_EQ(chunktext::Dump(*undo.Snapshot(0)), "1");
    // Undo starts with the newest snapshot.
    EXPECT_EQ(dump(undo.Undo()), "50");
}

// Undo gives the snapshot at Index and then steps down. Redo gives the one at Index + 2 and steps
// up by one: from -1 it reads snapshot 1, "ab", and ends at 0. With two snapshots it is therefore
// possible only at -1.
TEST(UndoList, UndoRedoWalkAndANewPushDropsTheRedoBranch)
{
    struct Step {
        char op; // P push, U undo, R redo
        const char *text;     // pushed, or what undo/redo give ("none")
        // The value of Index after the step, not before it.
        int index;
        bool canUndo, canRedo;
    };
    const Step steps[] = {
        {'U', "none", -1, false, false},
        {'P', "a", 0, true, false},
        {'P', "ab", 1, true, false},
        {'U', "ab", 0, true, false}, // Redo would need Index + 2 < 2
        {'U', "a", -1, false, true},
        {'U', "none", -1, false, true},
        {'R', "ab", 0, true, false},
        {'R', "none", 0, true, false},
        {'U', "a", -1, false, true},
        {'P', "x", 0, true, false}, // the redo branch is gone
        {'R', "none", 0, true, false},
    };
    TzpUndoList undo(50);
    // Numbers the steps for the failure text; it has nothing to do with the list's own Index.
    int index = 0;
    for (const Step &s : steps) {
        if (s.op == 'P') {
            undo.Push(snapshot(s.text));
        } else {
            auto chunk = s.op == 'U' ? undo.Undo() : undo.Redo();
            EXPECT_EQ(dump(chunk), s.text) << "step " << index;
        }
        EXPECT_EQ(undo.Index, s.index) << "step " << index;
        EXPECT_EQ(undo.CanUndo(), s.canUndo) << "step " << index;
        EXPECT_EQ(undo.CanRedo(), s.canRedo) << "step " << index;
        ++index;
    }
    // The last push came at index -1, so "a" and "ab" were both dropped before "x" went in.
    EXPECT_EQ(undo.Count(), 1);
    undo.Clear();
    EXPECT_EQ(undo.Index, -1);
    EXPECT_EQ(undo.Count(), 0);
}

TEST(UndoList, UndoGivesACopyWithTheIdsKeptAndTheSelectionCleared)
{
    TzpUndoList undo(5);
    auto chunk = snapshot("<p>«ab»</p>");
    // Read before the move, as chunk is empty afterwards.
    const int32_t firstId = chunk->First->Id;
    undo.Push(std::move(chunk));
    auto copy = undo.Undo();
    EXPECT_EQ(chunktext::Dump(*copy), "<p>ab</p>");
    // The ids are those of the snapshot, so an element can be found again in the restored text by
    // its id.
    EXPECT_EQ(copy->First->Id, firstId);
    EXPECT_EQ(chunktext::Dump(*undo.Snapshot(0)), "<p>«ab»</p>") << "the snapshot stays";
}

// ---- style stack ----

TEST(StyleStack, PushingAFontSizeStyleChangesOnlyTheCanvasFontSize)
{
    // Sheet, tree, stack: each is built on the address of the one before, so this order also makes
    // them go in the right order.
    TzpStyleSheet sheet;
    const int32_t big = sheet.AddStyle("big", true, true, "font-size: 20pt");
    const int32_t red = sheet.AddStyle("red", true, true, "color: #ff0000; font-weight: bold");
    TzpStyleContextTree tree(&sheet);
    TzpScrollCanvas canvas;
    // A reference to the canvas's own font, so every push shows in it without fetching it again.
    TzpFont &font = canvas.GetFont();
    // The fields get values that the style does not mention. A push that rewrote the whole font
    // would change them.
    font.Name = "Liberation Serif";
    font.Size = 9;
    font.Color = 0x123456;
    font.Italic = true;

    TzpStyleStack stack(&tree);
    stack.Canvas = &canvas;
    const TzpFont before = font;
    stack.Push(big);
    // One field differs from the copy taken before, and the whole font is compared, so any other
    // change fails.
    TzpFont expected = before;
    expected.Size = 20;
    EXPECT_EQ(font, expected);
    EXPECT_EQ(stack.GetIntValue(zpCss::FontSize), 20);

    stack.Push(red);
    // The colour is kept with red in the lowest byte, so #ff0000 reads as 0x0000FF.
    EXPECT_EQ(font.Color, 0x0000FF);
    EXPECT_TRUE(font.Bold);
    // The second style says nothing about the size, so that of the style below it stays in force.
    EXPECT_EQ(font.Size, 20);
    int32_t popped = -1;
    // The result tells whether something was popped; the id comes through the argument.
    EXPECT_TRUE(stack.Pop(popped));
    EXPECT_EQ(popped, red);
    TzpStyleIDArray ids;
    stack.GetStyleIds(ids);
    EXPECT_EQ(ids, TzpStyleIDArray{big});
}

TEST(StyleStack, ACacheIsDroppedWhenTheContextTreeIsCleared)
{
    TzpStyleSheet sheet;
    const int32_t styled = sheet.AddStyle("s", true, true, "font-size: 14px");
    TzpStyleContextTree tree(&sheet);
    TzpStyleStack stack(&tree);
    stack.Push(styled);
    EXPECT_EQ(stack.GetIntValue(zpCss::FontSize), 14);
    // Makes sure the cache was filled. Otherwise the lookup after the clear would prove nothing.
    ASSERT_NE(stack.CachedAttributes, nullptr);
    // The style changes and the tree is cleared: the stack looks its values up again (the list
    // it held is gone with the tree).
    sheet.GetStyle(styled)->SetDeclarations("font-size: 20px");
    // The clear has to follow the change, since it is what makes the stack drop its cached list
    // and read the new 20.
    tree.Clear();
    EXPECT_EQ(stack.GetIntValue(zpCss::FontSize), 20) << "looked up again";
    // The state is kept under the number 1 and survives Discard, which empties the stack, so
    // RestoreStyleState with the same number brings the style back.
    stack.SaveState(1);
    stack.Discard();
    EXPECT_EQ(stack.Count(), 0);
    stack.RestoreStyleState(1);
    EXPECT_EQ(stack.Count(), 1);
}

// ---- caret ----

class FakeControl : public IzpEditorControl {
public:
    int32_t GetClientWidth() const override { return 300; }
    int32_t GetClientHeight() const override { return 200; }
    bool IsControlVisible() const override { return visible; }
    bool HasFocus() const override { return focused; }
    // The call is logged also when it is refused, and canCreate decides the answer.
    bool CreateSystemCaret(int32_t w, int32_t h) override
    {
        calls << QStringLiteral("create %1x%2").arg(w).arg(h);
        return canCreate;
    }
    void SetSystemCaretPos(int32_t x, int32_t y) override { calls << QStringLiteral("pos %1,%2").arg(x).arg(y); }
    void ShowSystemCaret() override { calls << "show"; }
    void DestroySystemCaret() override { calls << "destroy"; }
    void EnableScrollBarArrows(uint8_t kind, bool enable) override
    {
        calls << QStringLiteral("arrows %1 %2").arg(kind).arg(enable);
    }
    void ScrollToBottom() override { calls << "bottom"; }
    void ShowSmartTagMenu(const TzpSmartTagMenuRequest &r) override { calls << "menu " + r.Text; }
    // All true from the start, so a new control lets the caret show and a test switches off only
    // what it is about.
    bool visible = true, focused = true, canCreate = true;
    QStringList calls;
};

struct CaretSetup {
    CaretSetup()
    {
        canvas.SetSize(300, 200);
        auto root = std::make_unique<TzpWindow>(nullptr);
        // Not at (0, 0), so a position that forgot the root's offset gives different numbers.
        root->SetBounds(5, 5, 100, 100);
        manager.SetRoot(std::move(root));
    }
    // Control and canvas come before the manager, which holds the canvas's address and therefore
    // has to go first.
    FakeControl control;
    TzpScrollCanvas canvas;
    TzpWindowManager manager{&canvas};
};

TEST(Caret, PositionIsRootRelativeAndTheSystemCaretSitsInClientCoordinates)
{
    CaretSetup s;
    TzpCaret caret(&s.control, &s.canvas, &s.manager, false);
    s.canvas.SetOrigin(0, 100);
    caret.SetPosition(10, 20);
    // The root's offset is added: 5 + 10 = 15, and 5 + 20 = 25 for the row.
    EXPECT_EQ(caret.AbsX, 15);
    EXPECT_EQ(caret.AbsY, 25);
    caret.SetVisible(true);
    // The caret has to exist before it can be placed and shown. The row is 25 - 100 = -75, because
    // the view starts at row 100. The size 2x15 is the initial one, as none was set.
    EXPECT_EQ(s.control.calls.join(' '), "create 2x15 pos 15,-75 show");
    EXPECT_EQ(caret.GetClientPosition(), (TPoint{15, -75}));

    s.control.calls.clear();
    s.manager.GetRoot()->SetPosition(8, 5); // the root moved
    // The caret does not notice that the root moved. This call works the position out again, 8 +
    // 10 = 18, and only a difference leads to a new system caret.
    caret.UpdatePosition();
    EXPECT_EQ(caret.AbsX, 18);
    EXPECT_EQ(s.control.calls.join(' '), "destroy create 2x15 pos 18,-75 show");
    s.control.calls.clear();
    caret.UpdatePosition(); // nothing moved
    EXPECT_TRUE(s.control.calls.isEmpty());
}

TEST(Caret, ShowsOnlyOnAVisibleFocusedEditableControl)
{
    struct Case {
        const char *what;
        bool visible, focused, designing, suppressed, canCreate;
        bool shown;
    };
    // The first row meets every condition and each further row breaks exactly one, so a failure
    // names the condition at fault.
    const Case cases[] = {
        {"all well", true, true, false, false, true, true},
        {"not focused", true, false, false, false, true, false},
        {"hidden control", false, true, false, false, true, false},
        {"form designer", true, true, true, false, true, false},
        {"read-only", true, true, false, true, true, false},
        {"caret refused", true, true, false, false, false, false},
    };
    for (const Case &c : cases) {
        CaretSetup s;
        s.control.visible = c.visible;
        s.control.focused = c.focused;
        // The answers of the control have to be set before SetVisible, which asks for them.
        s.control.canCreate = c.canCreate;
        TzpCaret caret(&s.control, &s.canvas, &s.manager, c.designing);
        caret.SetSuppressed(c.suppressed);
        caret.SetPosition(1, 1);
        caret.SetVisible(true);
        EXPECT_EQ(caret.IsShown(), c.shown) << c.what;
        // 5 + 1: the position is worked out even when no system caret may be shown.
        EXPECT_EQ(caret.AbsX, 6) << c.what << ": the position changes in any case";
    }
}

TEST(Caret, SuppressingHidesAndReleasingShowsAgain)
{
    CaretSetup s;
    TzpCaret caret(&s.control, &s.canvas, &s.manager, false);
    caret.SetVisible(true);
    ASSERT_TRUE(caret.IsShown());
    caret.SetSuppressed(true);
    EXPECT_FALSE(caret.IsShown());
    // Asking for the caret does not lift the suppression. Once that ends, the caret appears
    // without another SetVisible.
    caret.SetVisible(true);
    EXPECT_FALSE(caret.IsShown());
    caret.SetSuppressed(false);
    EXPECT_TRUE(caret.IsShown());
    // A caret on show is created anew when its size changes, as a system caret gets its size on
    // creation.
    caret.SetSize(1, 20);
    EXPECT_TRUE(s.control.calls.contains("create 1x20"));
}

TEST(SelectableObject, TellsItsOwnerWhenItGoesAway)
{
    struct Owner {
        void Gone(TzpSelectableObject *object) { gone = object; }
        TzpSelectableObject *gone = nullptr;
    } owner;
    // Kept outside the block to compare with afterwards. The object is gone by then, so the
    // address must not be followed.
    TzpSelectableObject *address = nullptr;
    {
        TzpSelectableObject object;
        address = &object;
        // Called from the destructor at the end of the block, so the owner must outlive the
        // object.
        object.OnDestroy = TzpSelectableObjectEvent::Of<&Owner::Gone>(&owner);
    }
    EXPECT_EQ(owner.gone, address);
}

// ---- scroll bars ----

TEST(ScrollBars, TheBaseAnswersNothingTheControlBarPassesThrough)
{
    // With no control behind it the base has no range or position to give, and -1 says so; 0 would
    // be a real position.
    TzpScrollBar base(zpScrollVertical);
    EXPECT_EQ(base.GetRange(), -1);
    EXPECT_EQ(base.GetPosition(), -1);
    EXPECT_FALSE(base.GetVisible());

    // Stores what it is given, so the values read through the wrapper below show that both
    // directions pass through.
    struct Bar : IzpControlScrollBar {
        int GetPosition() const override { return position; }
        void SetPosition(int p) override { position = p; }
        int GetRange() const override { return range; }
        void SetRange(int r) override { range = r; }
        bool GetTracking() const override { return tracking; }
        void SetTracking(bool t) override { tracking = t; }
        bool GetVisible() const override { return visible; }
        void SetVisible(bool v) override { visible = v; }
        int position = 0, range = 0;
        bool tracking = false, visible = false;
    } bar;
    FakeControl control;
    TzpVCLScrollBar vertical(zpScrollVertical, &bar, &control);
    vertical.SetRange(900);
    vertical.SetPosition(40);
    vertical.SetTracking(true);
    vertical.SetVisible(true);
    EXPECT_EQ(vertical.GetRange(), 900);
    EXPECT_EQ(vertical.GetPosition(), 40);
    EXPECT_TRUE(vertical.GetTracking() && vertical.GetVisible());
    // This one goes to the control and not to the bar: it turns the arrows off. The log has the
    // kind first and then false as 0.
    vertical.SetEnabled(false);
    EXPECT_EQ(control.calls.join(' '), "arrows 0 0");
}

// ---- line objects ----

TEST(LineObjects, GrowsWhenFullAndOwnedNodesAreFreedOnce)
{
    // Raises a counter of the test when destroyed. A node freed twice or never gives a wrong
    // count.
    struct Counted : TzpWindow {
        explicit Counted(int *freed) : TzpWindow(nullptr), freed(freed) {}
        ~Counted() override { ++*freed; }
        int *freed;
    };
    int freed = 0;
    {
        // True makes the list the owner of the nodes added to it. It starts with room for 32
        // boxes.
        TzpLineObjects boxes(true);
        EXPECT_EQ(boxes.Capacity, 32);
        // Fills the list exactly; a full list does not grow until the next box arrives.
        for (int i = 0; i < 32; ++i)
            boxes.AddText(-1, -1, 6, 13, false, 3, nullptr);
        EXPECT_EQ(boxes.Capacity, 32);
        boxes.AddObject(-1, -1, 20, 20, new Counted(&freed)); // the list owns its nodes
        EXPECT_EQ(boxes.Capacity, 64); // doubled: long lines grow a few times only
        boxes.AddObject(-1, -1, 20, 20, new Counted(&freed));
        boxes.AddObject(-1, -1, 20, 20, new Counted(&freed));
        EXPECT_EQ(boxes.ObjectCount, 3);
        // Boxes 0..31 are text and 32 is the first object, so this takes the second one. It is
        // freed at once, and 35 - 1 = 34 boxes stay.
        boxes.RemoveAt(33);
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(boxes.Count, 34);
        // Gives back the unused room, so that the capacity equals the count.
        boxes.Trim();
        EXPECT_EQ(boxes.Capacity, 34);
        boxes.Clear();
        // Clear frees the two nodes still held, which makes three with the one removed before.
        EXPECT_EQ(freed, 3);
        EXPECT_EQ(boxes.Capacity, 0);
        // The list stays usable after Clear and has to grow from a capacity of 0.
        boxes.AddObject(-1, -1, 20, 20, new Counted(&freed));
    }
    EXPECT_EQ(freed, 4) << "destroying the list frees what it still owns";
}

// The fifth argument marks the start of a run. Here "a" is a run of its own and "bc" a second one,
// so removing the last word takes two boxes and leaves "a".
TEST(LineObjects, RemoveLastWordTakesTheTrailingRunWithItsStart)
{
    TzpLineObjects boxes(false);
    boxes.AddText(0, 0, 6, 13, true, 3, nullptr);  // a
    boxes.AddText(6, 0, 6, 13, true, 3, nullptr);  // b
    boxes.AddText(12, 0, 6, 13, false, 3, nullptr); // c
    // The run that starts at 1 goes on through box 2, which has no start mark, while the start at
    // box 1 ends the run of box 0.
    EXPECT_EQ(boxes.RunEndFrom(1), 2);
    EXPECT_EQ(boxes.RunEndFrom(0), 0);
    boxes.RemoveLastWord();
    EXPECT_EQ(boxes.TextCount, 1);
    EXPECT_EQ(boxes.GetBox(0).X, 0);
}

TEST(LineObjects, GeometryOfPlacedCharacterBoxes)
{
    TzpLineObjects boxes(false);
    int32_t top = 0, bottom = 0;
    // Without characters the top is the largest number and the bottom -1, so the first box to be
    // compared replaces both.
    boxes.VerticalExtent(top, bottom);
    EXPECT_EQ(top, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(bottom, -1);
    EXPECT_EQ(boxes.MaxDescent(), 0);

    boxes.AddText(10, 5, 6, 13, true, 3, nullptr);
    // Starts at row 0 and is 25 high. If objects counted, the extent below would be 0..24 instead
    // of 2..17.
    boxes.AddObject(16, 0, 20, 25, nullptr);
    boxes.AddText(40, 2, 8, 16, false, 4, nullptr);
    boxes.VerticalExtent(top, bottom);
    EXPECT_EQ(top, 2);
    // Inclusive, and both characters end there: 5 + 13 - 1 and 2 + 16 - 1.
    EXPECT_EQ(bottom, 17);
    EXPECT_EQ(boxes.MaxTextHeight(), 16);
    EXPECT_EQ(boxes.MaxDescent(), 4);
    int32_t left = 0, right = 0;
    // The numbers count characters and skip the object, so 1 is the box at 40. Its last column is
    // 40 + 8 - 1 = 47.
    boxes.TextSpan(0, 1, left, right);
    EXPECT_EQ(left, 10);
    EXPECT_EQ(right, 47);
    // 15 is the last column of the first character, 10 + 6 - 1, so the gap of 25 includes the
    // place of the object.
    EXPECT_EQ(boxes.GapAfterText(0), 40 - 15);
    // Here the numbers are box indexes, object included: 2 is the character that was number 1
    // above.
    EXPECT_EQ(boxes.SpanWidth(0, 2), 48 - 10);
    // 14, the last row of the box above its descent.
    EXPECT_EQ(boxes.BaselineY(0), 5 + 13 - 3 - 1);
    // 2 + 6 + 1 = 9 for the second character, measured over its height without the descent.
    EXPECT_EQ(boxes.StrikeY(1), 2 + (16 - 4) / 2 + 1);
    // Turns a character number into a box index: character 1 is box 2, as the object lies between.
    EXPECT_EQ(boxes.IndexOfKind(zpBoxChar, 1), 2);
    // No object follows box 2, and -1 says so.
    EXPECT_EQ(boxes.NextOfKind(zpBoxObject, 2), -1);
    EXPECT_EQ(boxes.RunEndFrom(1), 2) << "the object ends no run, the character after it joins";
    boxes.ShiftTextX(0, 2, 3);
    EXPECT_EQ(boxes.GetBox(0).X, 13);
    EXPECT_EQ(boxes.GetBox(1).X, 16) << "objects do not move";
    EXPECT_EQ(boxes.GetBox(2).X, 43);
}

TEST(SmartTagFragments, OneFragmentPerRunOfOneGroup)
{
    struct Case {
        const char *what;
        std::vector<int> groups; // 0: not annotated
        std::vector<std::pair<int, int>> expected; // (group, boxes covered as left..right)
    };
    // An unannotated character ends a fragment, so group 2 gives two of them in the first row. A
    // group that comes back after another one starts a new fragment too, as group 1 does in the
    // second row.
    const Case cases[] = {
        {"1 1 2 0 2", {1, 1, 2, 0, 2}, {{1, 0}, {2, 0}, {2, 0}}},
        {"a single character between groups", {1, 3, 1}, {{1, 0}, {3, 0}, {1, 0}}},
        {"nothing annotated", {0, 0}, {}},
    };
    for (const Case &c : cases) {
        auto chunk = chunktext::Parse(QString(int(c.groups.size()), QLatin1Char('x')));
        TzpLineObjects boxes(false);
        int x = 0, i = 0;
        for (TzpChunkElement *e = chunk->First; e; e = e->Next, ++i) {
            // Group 0 stands for a character that is left without an annotation.
            if (c.groups[size_t(i)] > 0)
                chunk->SetCharAnnotation(e, e, 1, c.groups[size_t(i)], nullptr);
            boxes.AddText(x, 0, 6, 13, false, 3, e);
            x += 6;
        }
        TzpSmartTagFragments fragments(boxes);
        // Asserted, because the loop below reads the expected list at the same indexes.
        ASSERT_EQ(fragments.Count(), int(c.expected.size())) << c.what;
        for (int f = 0; f < fragments.Count(); ++f)
            EXPECT_EQ(fragments.GetFragment(f)->AnnotationGroup, c.expected[size_t(f)].first) << c.what;
        // The index just past the end gives null. With nothing annotated this is already index 0.
        EXPECT_EQ(fragments.GetFragment(fragments.Count()), nullptr);
    }
    // The rectangle of "1 1": boxes at 0 and 6, 6 wide, 13 high.
    auto chunk = chunktext::Parse("xx");
    // Null for both ends annotates the whole chunk: both characters end up in the one fragment.
    chunk->SetCharAnnotation(nullptr, nullptr, 1, 1, nullptr);
    TzpLineObjects boxes(false);
    // The boxes start at different rows, 2 and 0, so the rectangle has to take its top from one
    // and its bottom from the other.
    boxes.AddText(0, 2, 6, 13, false, 3, chunk->First);
    boxes.AddText(6, 0, 6, 13, false, 3, chunk->Last);
    TzpSmartTagFragments fragments(boxes);
    ASSERT_EQ(fragments.Count(), 1);
    const TzpSmartTagFragment *f = fragments.GetFragment(0);
    // The edges are inclusive: right is 6 + 6 - 1 = 11 and bottom 2 + 13 - 1 = 14.
    EXPECT_EQ((TRect{f->Left, f->Top, f->Right, f->Bottom}), (TRect{0, 0, 11, 14}));
}

// ---- document skeleton ----

struct DocumentSetup {
    // Each document gets the address of this sheet, so the setup has to outlive the documents it
    // makes.
    TzpStyleSheet sheet;
    // Null stands for a document made without content, which still gets a full skeleton. Content
    // that is given passes into the document's ownership.
    std::unique_ptr<TzpDocument> make(const char *content)
    {
        return std::make_unique<TzpDocument>(content ? chunktext::Parse(content) : nullptr,
                                             TzpHtmlTagCallbacks{}, &sheet);
    }
};

TEST(Document, TheSkeletonIsCompletedAroundWhatTheContentHolds)
{
    struct Case {
        const char *content;
        const char *expected;
    };
    // Only missing parts are added, so no tag appears twice. A head that comes without html and
    // body stays where it is and ends up inside the new body, and no second head is made.
    const Case cases[] = {
        {nullptr, "<html><head></head><body></body></html>"},
        {"<p>x</p>", "<html><head></head><body><p>x</p></body></html>"},
        {"<head><title>t</title></head><p>x</p>",
         "<html><body><head><title>t</title></head><p>x</p></body></html>"},
        {"<body><p>x</p></body>", "<html><head></head><body><p>x</p></body></html>"},
        {"<html><body>x</body></html>", "<html><head></head><body>x</body></html>"},
    };
    DocumentSetup s;
    for (const Case &c : cases)
        EXPECT_EQ(chunktext::Dump(*s.make(c.content)->Content), c.expected) << (c.content ? c.content : "none");
}

TEST(Document, ExtractBodyMovesTheBodysContentOut)
{
    struct Case {
        const char *content;
        const char *body;
        const char *left;
    };
    // The last row has no end tags: the body then reaches to the end of the content. The missing
    // head is added, the missing end tags are not.
    const Case cases[] = {
        {"<p>x</p>", "<p>x</p>", "<html><head></head><body></body></html>"},
        {"<html><head></head><body></body></html>", "", "<html><head></head><body></body></html>"},
        {"<html><body>a<br />b", "a<br />b", "<html><head></head><body>"},
    };
    DocumentSetup s;
    for (const Case &c : cases) {
        auto document = s.make(c.content);
        auto body = document->ExtractBody();
        // An empty body gives an empty chunk and not null, so the caller can use the result
        // without a check.
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(chunktext::Dump(*body), c.body) << c.content;
        EXPECT_EQ(chunktext::Dump(*document->Content), c.left) << c.content;
    }
}

TEST(Document, TitleIsSetReplacedOrRemoved)
{
    struct Case {
        const char *content;
        const char *title;
        bool keepEmpty;
        const char *start;
    };
    // An empty title removes the element, unless KeepEmptyTitle is set; then an empty one is
    // written, even where there was none before.
    const Case cases[] = {
        {"<p>x</p>", "New", false, "<html><head><title>New</title></head>"},
        {"<head><title>Old</title></head><p>x</p>", "New", false, "<html><body><head><title>New</title></head>"},
        {"<head><title>Old</title></head><p>x</p>", "", false, "<html><body><head></head>"},
        {"<p>x</p>", "", true, "<html><head><title></title></head>"},
        {"<p>x</p>", "", false, "<html><head></head>"},
    };
    DocumentSetup s;
    for (const Case &c : cases) {
        auto document = s.make(c.content);
        // Set before SetTitle, which reads it to decide what to do with an empty title.
        document->KeepEmptyTitle = c.keepEmpty;
        document->SetTitle(c.title);
        const QString content = chunktext::Dump(*document->Content);
        // Only the start is compared, as the rest of the document is not what the title changes.
        EXPECT_TRUE(content.startsWith(c.start)) << c.content << " -> " << qPrintable(content);
    }
}

TEST(Document, MetaTagsStandInListOrderAtTheStartOfTheHead)
{
    DocumentSetup s;
    // Holds an old meta tag and a link, to show which of them the meta list replaces.
    auto document = s.make("<html><head><meta name=\"old\"><link rel=\"x\"></head><body></body></html>");
    TzpMarkupTagList tags;
    tags.Add(std::make_unique<TzpMarkupTag>("<meta name=\"A\">"));
    tags.Add(std::make_unique<TzpMarkupTag>("<meta name=\"B\" />"));
    // The old meta tag goes and the new ones take the start of the head in list order, before the
    // link. Each keeps its own way of closing the tag.
    document->SetMetaTags(tags);
    EXPECT_EQ(chunktext::Dump(*document->Content),
              "<html><head><meta name=\"A\"><meta name=\"B\" /><link rel=\"x\"></head><body></body></html>");
    // An empty list is a real value: it removes the links and puts nothing in their place, while
    // the meta tags stay.
    TzpMarkupTagList links;
    document->SetLinkTags(links);
    EXPECT_EQ(chunktext::Dump(*document->Content),
              "<html><head><meta name=\"A\"><meta name=\"B\" /></head><body></body></html>");
}

TEST(Document, StyleTextIsReadInsertedReplacedAndRemoved)
{
    DocumentSetup s;
    auto document = s.make("<p>x</p>");
    // Filled beforehand, so the check below proves that the text is emptied when there is no
    // style.
    QString text = "stale";
    EXPECT_FALSE(document->GetStyleText(text));
    EXPECT_TRUE(text.isEmpty());
    // Gives the head an element, so the comparison shows that the style goes in after the title.
    document->SetTitle("T");
    document->SetStyleText("p b");
    EXPECT_EQ(chunktext::Dump(*document->Content),
              "<html><head><title>T</title><style type=\"text/css\">p b</style></head><body><p>x</p></body></html>");
    EXPECT_TRUE(document->GetStyleText(text));
    EXPECT_EQ(text, "p b");
    // Replaces the text of the style that is there; a later read must not find "p b" any more.
    document->SetStyleText("i u");
    EXPECT_TRUE(document->GetStyleText(text));
    EXPECT_EQ(text, "i u");
    // Empty text removes the style, so the next read fails as it did at the start.
    document->SetStyleText("");
    EXPECT_FALSE(document->GetStyleText(text));

    // A style element that holds nothing but a comment counts as having no text.
    auto withComment = s.make("<head><style><!-- c --></style></head><p>x</p>");
    EXPECT_FALSE(withComment->GetStyleText(text));
    EXPECT_TRUE(text.isEmpty());
}

TEST(Document, HeadAndTailHtmlFrameTheBody)
{
    DocumentSetup s;
    auto document = s.make("<p>x</p>");
    // Empties the body first, so head and tail meet and nothing of the content can show up in
    // either.
    document->ExtractBody();
    QString head, tail;
    document->GetHeadHtml(nullptr, head);
    document->GetTailHtml(nullptr, tail);
    // The cut lies between the body tags, so head, body content and tail put together give the
    // document again.
    EXPECT_EQ(head, "<html><head></head><body>");
    EXPECT_EQ(tail, "</body></html>");
}

} // namespace
