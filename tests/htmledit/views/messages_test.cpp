// Editor messages: the editing flag, clones, the handled count, mouse buttons and the queue.
#include "htmledit/zpMessage.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// Builds messages, button states and queues directly and reads their fields back, with no window
// manager and no real window behind the pointers. The message tests show what the id decides, what
// a clone copies, shares or marks, and how the handled state changes. The queue tests show three
// ways in, Push, PushCopy and PushBorrowed, which differ in who owns the message, and Pop as the
// way out.
TEST(Message, EditingIdsAreFlaggedAndClonesAreMarked)
{
    struct Case {
        int id;
        bool editing;
    };
    for (const Case c : {Case{570, true}, Case{4690, true}, Case{1240, false}, Case{960, false},
                         Case{110, false}}) {
        TzpMessage message(zpRouteDirect, c.id, nullptr);
        // Flag 1 marks an editing message and follows from the id alone; flag 0 marks a clone.
        EXPECT_EQ(message.Flags->GetFlag(1), c.editing) << c.id;
        EXPECT_FALSE(message.Flags->GetFlag(0)) << c.id;
        auto clone = message.Clone();
        EXPECT_TRUE(clone->Flags->GetFlag(0)) << c.id;
        EXPECT_EQ(clone->Flags->GetFlag(1), c.editing) << c.id;
        // IsEditing has to agree with flag 1 on the clone as well, not only on the source.
        EXPECT_EQ(clone->IsEditing(), c.editing) << c.id;
    }
}

TEST(Message, CloneToAnotherTargetKeepsEveryOtherField)
{
    // Made-up addresses that are only compared. Neither MarkHandled nor Clone may follow them, or
    // the test would crash.
    auto *a = reinterpret_cast<TzpWindow *>(0x10);
    auto *b = reinterpret_cast<TzpWindow *>(0x20);
    auto *n = reinterpret_cast<TzpWindow *>(0x30);
    TzpMessage source(zpRoutePosition, 1220, a);
    source.MarkHandled(n);
    source.Node = n;
    source.Node2 = a;
    source.SourceWindow = b;
    source.Position = {3, 4};
    source.Buttons->SetButton(mbRight);
    source.Shift = ssCtrl | ssLeft;
    source.Text1 = "one";
    source.Text2 = "two";
    source.Text3 = "three";
    source.Text4 = "four";
    int object = 0;
    source.Object = &object;
    // A mixed pattern over the six flags, so that a flag copied into its neighbour shows up below.
    source.Bool1 = source.Bool3 = source.Bool6 = true;
    source.CatchIndex = 5;
    source.Int1 = 11;
    source.Int2 = 12;
    source.Int3 = 13;
    source.Int4 = 14;
    source.ElementId = 77;
    source.AlignValue = 3;
    // The opposite of the initial value, otherwise a clone that forgot this field would pass.
    source.FreeAfterDispatch = false;
    source.TagId = 19;
    // Parameters are numbered from 1 to 10, not from 0.
    for (int i = 1; i <= 10; ++i)
        source.SetParam(i, i * 100);
    source.ToRoot = true;
    source.Interface = std::make_shared<int>(9);

    // Only the target is replaced; everything else comes from the source.
    auto clone = source.Clone(b);
    EXPECT_EQ(clone->Target, b);
    EXPECT_EQ(clone->Routing, zpRoutePosition);
    EXPECT_EQ(clone->Id, 1220);
    EXPECT_TRUE(clone->Handled);
    EXPECT_EQ(clone->HandledBy, n);
    // The handled state is copied too, so the clone of a handled message starts out as handled.
    EXPECT_EQ(clone->HandledCount, 1);
    EXPECT_EQ(clone->Node, n);
    EXPECT_EQ(clone->Node2, a);
    EXPECT_EQ(clone->SourceWindow, b);
    EXPECT_EQ(clone->Position, (TPoint{3, 4}));
    // The buttons are a deep copy: changing them in one message leaves the other alone.
    EXPECT_NE(clone->Buttons.get(), source.Buttons.get());
    EXPECT_TRUE(clone->Buttons->Right);
    EXPECT_FALSE(clone->Buttons->Left);
    EXPECT_EQ(clone->Shift, ssCtrl | ssLeft);
    EXPECT_EQ(clone->Text1 + clone->Text2 + clone->Text3 + clone->Text4, "onetwothreefour");
    // Only the address is copied, so both messages point at the same object.
    EXPECT_EQ(clone->Object, &object);
    EXPECT_TRUE(clone->Bool1 && clone->Bool3 && clone->Bool6);
    EXPECT_FALSE(clone->Bool2 || clone->Bool4 || clone->Bool5);
    EXPECT_EQ(clone->CatchIndex, 5);
    // 11 + 12 + 13 + 14.
    EXPECT_EQ(clone->Int1 + clone->Int2 + clone->Int3 + clone->Int4, 50);
    EXPECT_EQ(clone->ElementId, 77);
    EXPECT_EQ(clone->AlignValue, 3);
    EXPECT_FALSE(clone->FreeAfterDispatch);
    EXPECT_EQ(clone->TagId, 19);
    EXPECT_EQ(clone->GetParam(1), 100);
    EXPECT_EQ(clone->GetParam(10), 1000);
    EXPECT_TRUE(clone->ToRoot);
    EXPECT_EQ(clone->Interface.get(), source.Interface.get());
    // Source and clone share one object, so the count is 2 until the clone goes.
    EXPECT_EQ(source.Interface.use_count(), 2);
    clone.reset();
    EXPECT_EQ(source.Interface.use_count(), 1) << "a destroyed message releases its interface";

    // Without an argument the clone keeps the target of its source.
    auto sameTarget = source.Clone();
    EXPECT_EQ(sameTarget->Target, a);
}

TEST(Message, HandledCountAndReset)
{
    TzpMessage message(zpRouteDirect, 30, nullptr);
    EXPECT_FALSE(message.IsHandled());
    auto *w = reinterpret_cast<TzpWindow *>(0x40);
    // A null window still counts as handling. The second call raises the count to 2 and replaces
    // HandledBy.
    message.MarkHandled(nullptr);
    message.MarkHandled(w);
    EXPECT_EQ(message.HandledCount, 2);
    EXPECT_EQ(message.HandledBy, w);
    EXPECT_TRUE(message.Handled);
    message.ResetHandled();
    EXPECT_FALSE(message.IsHandled());
    EXPECT_FALSE(message.Handled);
    EXPECT_EQ(message.HandledBy, nullptr);
}

TEST(Message, MouseStateQueries)
{
    struct Case {
        TShiftState shift;
        bool buttonDown;
    };
    // Modifier keys alone are no pressed button, but the double-click flag counts as one.
    for (const Case c : {Case{0, false}, Case{ssShift | ssCtrl | ssAlt, false}, Case{ssLeft, true},
                         Case{ssRight, true}, Case{ssMiddle, true}, Case{ssDouble, true}}) {
        TzpMessage message(zpRoutePosition, 1240, nullptr);
        message.Shift = c.shift;
        EXPECT_EQ(message.IsMouseButtonDown(), c.buttonDown) << int(c.shift);
    }
    TzpMessage positional(zpRoutePosition, 1220, nullptr);
    EXPECT_FALSE(positional.IsCatchAreaHit());
    // 0 is a valid area index, so a hit cannot be tested as "not zero".
    positional.CatchIndex = 0;
    EXPECT_TRUE(positional.IsCatchAreaHit());
    TzpMessage direct(zpRouteDirect, 1220, nullptr);
    // The same index on a directly routed message is no hit: the query looks at the routing as
    // well.
    direct.CatchIndex = 0;
    EXPECT_FALSE(direct.IsCatchAreaHit());
}

TEST(MouseButtons, GetButtonPrefersLeftThenRightThenMiddle)
{
    struct Case {
        bool left, middle, right;
        int expected;
    };
    // The results are 0 for left, 1 for right and 2 for middle. With no button down the answer is
    // 0 too, so 0 alone does not prove that the left one is pressed.
    for (const Case c : {Case{false, false, false, 0}, Case{true, true, true, 0},
                         Case{false, true, true, 1}, Case{false, true, false, 2},
                         Case{false, false, true, 1}}) {
        // The constructor takes left, middle, right, which is neither the order of preference nor
        // that of the numbers.
        TzpMouseButtons buttons(c.left, c.middle, c.right);
        EXPECT_EQ(buttons.GetButton(), c.expected) << c.left << c.middle << c.right;
    }
}

TEST(MouseButtons, SetButtonSetsExactlyOneAndClearsTheFurtherButtons)
{
    struct Case {
        int button;
        bool left, middle, right;
    };
    // Each row starts with left and middle down. The unknown number 7 leaves those as they are,
    // but the extra buttons are cleared all the same.
    for (const Case c : {Case{mbLeft, true, false, false}, Case{mbRight, false, false, true},
                         Case{mbMiddle, false, true, false}, Case{7, true, true, false}}) {
        TzpMouseButtons buttons(true, true, false);
        buttons.Extra1 = buttons.Extra2 = true;
        buttons.SetButton(c.button);
        EXPECT_EQ(buttons.Left, c.left) << c.button;
        EXPECT_EQ(buttons.Middle, c.middle) << c.button;
        EXPECT_EQ(buttons.Right, c.right) << c.button;
        EXPECT_FALSE(buttons.Extra1 || buttons.Extra2) << c.button;
    }
    TzpMouseButtons extra;
    extra.Extra2 = true;
    EXPECT_TRUE(extra.Clone()->Extra2);
}

TEST(MessageQueue, FirstInFirstOutAndPopForgetsTheLastPosted)
{
    TzpMessageQueue queue;
    queue.Push(std::make_unique<TzpMessage>(zpRouteDirect, 1, nullptr));
    queue.Push(std::make_unique<TzpMessage>(zpRouteDirect, 2, nullptr));
    TzpMessage original(zpRouteDirect, 3, nullptr);
    // The queue gets a clone and returns its address. Whatever delivery does to the clone is not
    // seen in the original.
    TzpMessage *copy = queue.PushCopy(original);
    EXPECT_NE(copy, &original);
    EXPECT_EQ(queue.GetLastPosted(), copy);
    EXPECT_TRUE(copy->IsClone());
    EXPECT_EQ(queue.Count(), 3);

    auto first = queue.Pop();
    EXPECT_EQ(first.Message->Id, 1);
    EXPECT_EQ(queue.GetLastPosted(), nullptr) << "cleared although two remain";
    EXPECT_EQ(queue.Pop().Message->Id, 2);
    EXPECT_EQ(queue.Pop().Message->Id, 3);
    // An empty queue answers with a null message instead of failing.
    EXPECT_EQ(queue.Pop().Message, nullptr);
}

TEST(MessageQueue, ABorrowedMessageStaysItsSendersAndIsNotFreedAlongTheWay)
{
    TzpMessageQueue queue;
    TzpMessage mine(zpRouteDirect, 440, nullptr);
    EXPECT_TRUE(mine.FreeAfterDispatch);
    queue.PushBorrowed(mine);
    // Borrowing switches the flag off, so that nobody who handles the message on its way frees the
    // sender's object.
    EXPECT_FALSE(mine.FreeAfterDispatch);
    auto entry = queue.Pop();
    EXPECT_EQ(entry.Message, &mine);
    // Nothing is owned by the entry, so dropping it leaves the message alone.
    EXPECT_EQ(entry.Owned, nullptr);
}

TEST(NotifyDocumentChange, IsADirectMessage960AndItsCloneKeepsTheKind)
{
    TzpNotifyDocumentChangeMsg message(dcSplitCurrentBlock, nullptr);
    EXPECT_EQ(message.Routing, zpRouteDirect);
    EXPECT_EQ(message.Id, 960);
    auto clone = message.Clone();
    // Clone returns the base type. The cast gives null if the copy had been cut down to a plain
    // message, which would lose ChangeKind.
    auto *typed = dynamic_cast<TzpNotifyDocumentChangeMsg *>(clone.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->ChangeKind, dcSplitCurrentBlock);
}

} // namespace
