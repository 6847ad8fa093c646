// Integer containers, the picture list and the drag-alignment table.
#include "htmldoc/zpCommonData.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// Copies the list out through GetCount and GetItem, so that one comparison checks values, order
// and number of entries.
std::vector<int32_t> itemsOf(const TzpSortedIntList &list)
{
    std::vector<int32_t> v;
    for (int i = 0; i < list.GetCount(); ++i)
        v.push_back(list.GetItem(i));
    return v;
}

std::vector<uint32_t> itemsOf(const TzpSortedLongWordList &list)
{
    std::vector<uint32_t> v;
    for (int i = 0; i < list.GetCount(); ++i)
        v.push_back(list.GetItem(i));
    return v;
}

// The values are added in the order of "added"; "expected" is the whole list afterwards, read from
// index 0.
struct SortedCase {
    bool ascending;
    bool noDuplicates;
    std::vector<int32_t> added;
    std::vector<int32_t> expected;
};

} // namespace

TEST(SortedIntList, KeepsOrderAndDuplicateRule)
{
    const SortedCase cases[] = {
        {true, true, {5, 5, 3, 3, 9, 9}, {3, 5, 9}},
        {true, false, {5, 5, 3, 3, 9, 9}, {3, 3, 5, 5, 9, 9}},
        {false, false, {1, 7, 4}, {7, 4, 1}},
        {false, true, {1, 7, 4, 7, 1, 4}, {7, 4, 1}},
        // Values landing in the middle go through the binary search.
        {true, true, {10, 50, 30, 20, 40, 30, 20, 45}, {10, 20, 30, 40, 45, 50}},
        {true, false, {0, 100, 50, 50, 25, 75, 50}, {0, 25, 50, 50, 50, 75, 100}},
        {false, true, {0, 100, 50, 25, 75, 50, 25}, {100, 75, 50, 25, 0}},
        {true, false, {-3, -10, 7, -10, 0}, {-10, -10, -3, 0, 7}},
    };
    for (const auto &c : cases) {
        // With room for 2 and a step of 1, the third value stored already makes the list grow, so
        // insertion and growth are tested together.
        TzpSortedIntList list(c.ascending, c.noDuplicates, 2, 1); // small: grows while adding
        for (int32_t v : c.added)
            list.Add(v);
        EXPECT_EQ(itemsOf(list), c.expected);
        // Where duplicates are kept, any of the equal entries may be the one found, so only a
        // valid index is asked for.
        for (int32_t v : c.expected)
            EXPECT_GE(list.IndexOf(v), 0) << v;
        EXPECT_EQ(list.IndexOf(12345), -1);
    }
}

TEST(SortedIntList, GrowsByStepAndClampsArguments)
{
    // A negative capacity counts as 0 and a step of 0 as 1; without a step of at least 1 the first
    // Add could not make room.
    TzpSortedIntList list(true, false, -5, 0); // capacity 0, step 1
    EXPECT_EQ(list.Capacity(), 0);
    list.Add(1);
    EXPECT_EQ(list.Capacity(), 1);
    TzpSortedIntList stepped(true, false, 64, 8);
    // The first 64 values fit; the 65th adds one step of 8, giving 72.
    for (int i = 0; i < 65; ++i)
        stepped.Add(i);
    EXPECT_EQ(stepped.Capacity(), 72);
}

TEST(SortedIntList, RemoveDeletesEveryOccurrence)
{
    TzpSortedIntList list(true, false, 4, 4);
    for (int v : {2, 5, 5, 5, 7})
        list.Add(v);
    list.Remove(5);
    EXPECT_EQ(itemsOf(list), (std::vector<int32_t>{2, 7}));
    list.Remove(42); // absent: nothing happens
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_FALSE(list.Contains(5));
}

TEST(SortedIntList, DeleteOutsideRaisesListError)
{
    TzpSortedIntList list(true, true, 4, 4);
    list.Add(1);
    list.Add(2);
    // The two indexes just outside a list of two entries: one before the first, one behind the
    // last.
    for (int index : {-1, 2}) {
        try {
            list.Delete(index);
            FAIL() << "no error for " << index;
        } catch (const EListError &e) {
            EXPECT_EQ(e.Message, QStringLiteral("List index out of bounds (%1)").arg(index));
        }
    }
    // The refused deletions must have left both entries in place.
    EXPECT_EQ(list.GetCount(), 2);
    list.Delete(0);
    EXPECT_EQ(itemsOf(list), (std::vector<int32_t>{2}));
}

TEST(SortedLongWordList, UnsignedOrderEqualsBehindAndCheckedAccess)
{
    TzpSortedLongWordList list(true, false, 2, 3);
    // Read as signed numbers, 0x80000000 and 0xFFFFFFFF would be negative and sort before 1; here
    // they must come last.
    for (uint32_t v : {0x80000000u, 1u, 0xFFFFFFFFu, 1u, 7u})
        list.Add(v);
    EXPECT_EQ(itemsOf(list), (std::vector<uint32_t>{1u, 1u, 7u, 0x80000000u, 0xFFFFFFFFu}));
    list.RemoveAll(1u);
    EXPECT_EQ(itemsOf(list), (std::vector<uint32_t>{7u, 0x80000000u, 0xFFFFFFFFu}));
    EXPECT_TRUE(list.Contains(0xFFFFFFFFu));
    // Three entries are left, so 3 is the first index past the end.
    EXPECT_THROW(list.GetItem(3), EListError);
    EXPECT_THROW(list.Delete(-1), EListError);

    TzpSortedLongWordList desc(false, true, 4, 4);
    for (uint32_t v : {3u, 9u, 3u, 0xF0000000u})
        desc.Add(v);
    EXPECT_EQ(itemsOf(desc), (std::vector<uint32_t>{0xF0000000u, 9u, 3u}));
}

TEST(SortedLongWordList, ClearCanShrinkToInitialCapacity)
{
    TzpSortedLongWordList list(true, true, 2, 10);
    // The third value no longer fits into 2 places, and one step of 10 makes 12, enough for the
    // remaining values too.
    for (uint32_t v = 0; v < 5; ++v)
        list.Add(v);
    EXPECT_EQ(list.Capacity(), 12);
    // Clear(false) drops the entries but keeps the 12 places; Clear(true) also goes back to the 2
    // given at construction.
    list.Clear(false);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Capacity(), 12);
    list.Clear(true);
    EXPECT_EQ(list.Capacity(), 2);
}

TEST(SortedIntPairList, SortsByKeyAndFinds)
{
    TzpSortedIntPairList pairs(1, 1);
    int32_t value = 0;
    // A failed Find overwrites the variable with -1, so a caller cannot keep a default in it and
    // should go by the returned bool.
    EXPECT_FALSE(pairs.Find(3, value));
    EXPECT_EQ(value, -1);
    pairs.Add(3, 30);
    pairs.Add(1, 10);
    pairs.Add(2, 20);
    pairs.Add(2, 21); // goes in front of the equal key
    ASSERT_EQ(pairs.GetCount(), 4);
    // The order is now 1/10, 2/21, 2/20, 3/30: the later pair with key 2 stands at index 1.
    EXPECT_EQ(pairs.KeyAt(0), 1);
    EXPECT_EQ(pairs.KeyAt(1), 2);
    EXPECT_EQ(pairs.ValueAt(1), 21);
    EXPECT_EQ(pairs.KeyAt(3), 3);
    EXPECT_TRUE(pairs.Find(3, value));
    EXPECT_EQ(value, 30);
    EXPECT_TRUE(pairs.Find(1, value));
    EXPECT_EQ(value, 10);
    EXPECT_FALSE(pairs.Find(4, value));
    EXPECT_EQ(value, -1);
}

TEST(IntStack, PushPopSnapshots)
{
    TzpIntStack stack(2, 1, 3);
    int32_t v = 99;
    // Pop on an empty stack returns false and sets the variable to 0, replacing the 99.
    EXPECT_FALSE(stack.Pop(v));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(stack.Count(), 0);

    for (int i = 1; i <= 5; ++i)
        stack.Push(i);
    // The snapshot is taken before the Pop and the Clear, so restoring it brings back all five
    // values, the popped 5 included.
    stack.SaveState(1);
    EXPECT_EQ(stack.State(1), (TzpIntStackState{1, 2, 3, 4, 5}));
    EXPECT_TRUE(stack.Pop(v));
    EXPECT_EQ(v, 5);
    stack.Clear();
    stack.RestoreState(1);
    EXPECT_EQ(stack.Count(), 5);
    EXPECT_TRUE(stack.Pop(v));
    EXPECT_EQ(v, 5);

    stack.RestoreState(2); // never saved: empties the live stack
    EXPECT_EQ(stack.Count(), 0);
    EXPECT_FALSE(stack.Pop(v));

    TzpIntStack other(16, 8, 5);
    other.Push(7);
    other.Push(8);
    stack.Assign(other);
    EXPECT_EQ(stack.Count(), 2);
    EXPECT_TRUE(stack.Pop(v));
    EXPECT_EQ(v, 8);
    // State 1 still holds the five values saved above, although the live stack was replaced by the
    // two of "other".
    EXPECT_EQ(stack.State(1).size(), 5u); // snapshots are not copied by Assign
}

TEST(WordList, AppendsRecords)
{
    TzpWordList words;
    // AddWord returns the index of the new record, which the checks below use to read it back.
    EXPECT_EQ(words.AddWord(0, 1, 4), 0);
    EXPECT_EQ(words.AddWord(2, 6, 9), 1);
    EXPECT_EQ(words[1].FragmentIndex, 2);
    EXPECT_EQ(words[1].FirstPos, 6);
    EXPECT_EQ(words[1].LastPos, 9);
}

namespace {
// Counts its own destruction in the caller's variable, which must therefore outlive the picture.
struct FakePicture {
    explicit FakePicture(int *freed) : freed(freed) {}
    ~FakePicture() { ++*freed; }
    int *freed;
};
} // namespace

TEST(GraphicList, FindsBySizeAndDeletesFirstUnused)
{
    // Declared outside the block so that it can still be read once the list is gone.
    int freed = 0;
    {
        TzpGraphicList<FakePicture> list;
        list.AddGraphic(new FakePicture(&freed), 10, 20, true);
        list.AddGraphic(new FakePicture(&freed), 30, 40, true);
        EXPECT_EQ(list.FindBySize(30, 40), list.GetItem(1));
        // Width and height are not interchangeable: 40x30 does not find the 30x40 picture.
        EXPECT_EQ(list.FindBySize(40, 30), nullptr);

        list.DeleteFirstUnused(); // all in use
        EXPECT_EQ(list.GetCount(), 2);
        EXPECT_EQ(freed, 0);

        // This takes 30x40 out of use, and 50x60 is added unused, so two pictures qualify and the
        // earlier one must go.
        list.GetItem(1)->DecUseCount();
        list.AddGraphic(new FakePicture(&freed), 50, 60, false);
        list.DeleteFirstUnused(); // the first unused in insertion order is 30x40
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(list.GetCount(), 2);
        EXPECT_EQ(list.FindBySize(30, 40), nullptr);
        // Delete goes by index alone: 10x20 is freed although its use count was never lowered.
        list.Delete(0);
        EXPECT_EQ(freed, 2);
    }
    // The end of the block destroyed the list, which freed 50x60, the last picture it held.
    EXPECT_EQ(freed, 3);

    int kept = 0;
    // A local object, which must not be deleted; the false passed to the item leaves ownership
    // here. The counter is read while the picture still lives, so 0 proves that the item did not
    // free it.
    FakePicture shared(&kept);
    { TzpGraphicListItem<FakePicture> item(&shared, 1, 1, false); }
    EXPECT_EQ(kept, 0); // not owned: not freed
}

TEST(Globals, DragAlignmentSetIndex)
{
    // Right adds 1, center 2 and left 4 to the index, so left with center gives 6. The set 8 is
    // none of the eight combinations and gives -1.
    const struct {
        TzpAllowedDragAlignments set;
        int index;
    } cases[] = {
        {0, 0},
        {adaRight, 1},
        {adaCenter, 2},
        {adaCenter | adaRight, 3},
        {adaLeft, 4},
        {adaLeft | adaRight, 5},
        {adaLeft | adaCenter, 6},
        {adaLeft | adaCenter | adaRight, 7},
        {8, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DragAlignmentSetIndex(c.set), c.index) << int(c.set);
}
