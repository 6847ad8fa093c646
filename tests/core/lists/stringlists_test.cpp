/*
 * Checks a string list with selectable case sensitivity and the wrapper that guards such a list
 * with a lock. The first tests fix order, lookup and the refusal of duplicates in one thread. The
 * later ones share a wrapper between threads, which either call its methods, each locking for
 * itself, or hold the lock over several steps on the inner list. Whatever must be atomic across
 * steps has to use the second way.
 */
#include "core/ThreadSafeStringList.h"
#include "core/qxStringList.h"

#include "tests/core/QtPrint.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

namespace {
QString q(const char *s) { return QString::fromUtf8(s); }
} // namespace

TEST(qxStringList, CaseSensitiveSearchAndSort)
{
    TqxStringList sensitive(true);
    sensitive.SetSorted(true);
    TqxStringList insensitive(false);
    insensitive.SetSorted(true);
    // Both lists are already sorted when they get their first line, so the same calls differ only
    // in regard to case.
    for (TqxStringList *list : {&sensitive, &insensitive})
        list->Add(q("Apple"));

    int index = -1;
    EXPECT_TRUE(sensitive.Find(q("Apple"), index));
    EXPECT_FALSE(sensitive.Find(q("apple"), index));
    EXPECT_EQ(sensitive.IndexOf(q("apple")), -1);
    EXPECT_TRUE(insensitive.Find(q("apple"), index));
    EXPECT_EQ(insensitive.IndexOf(q("APPLE")), 0);

    // With regard to case "apple" is another line; without, it is a duplicate.
    sensitive.Add(q("apple"));
    sensitive.Add(q("Banana"));
    // Case-sensitive order goes by character code: "B" (66) comes before "a" (97), so "apple" ends
    // up last.
    EXPECT_EQ(sensitive.ToQStringList(), (QStringList{"Apple", "Banana", "apple"}));
    EXPECT_THROW(insensitive.Add(q("apple")), EStringListError);

    TqxStringList unsorted(true);
    for (const char *s : {"b", "B", "a", "A"})
        unsorted.Add(q(s));
    unsorted.Sort();
    EXPECT_EQ(unsorted.ToQStringList(), (QStringList{"A", "B", "a", "b"}));
}

TEST(qxStringList, DuplicatesAreRefusedByDefault)
{
    TqxStringList list;
    list.SetSorted(true);
    list.Add(q("x"));
    EXPECT_THROW(list.Add(q("x")), EStringListError);
    EXPECT_EQ(list.Count(), 1);
}

TEST(ThreadSafeStringList, LockedOperations)
{
    int one = 1, two = 2;
    // With these arguments the list sorts, searches without regard to case and refuses duplicates.
    TThreadSafeStringList list(true, false, false);
    list.AddObject(q("beta"), &two);
    list.AddObject(q("Alpha"), &one);
    EXPECT_EQ(list.Count(), 2);

    // Starting at 99 shows that Find writes the index in both outcomes: the position on a hit, -1
    // on a miss.
    int index = 99;
    EXPECT_TRUE(list.Find(q("alpha"), index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(list.Find(q("gamma"), index));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(list.ObjectOf(q("BETA")), &two);
    EXPECT_EQ(list.ObjectOf(q("gamma")), nullptr);
    EXPECT_EQ(list.GetObject(0), &one);
    EXPECT_THROW(list.GetObject(5), EStringListError);
    EXPECT_THROW(list.AddObject(q("beta"), nullptr), EStringListError); // duplicates refused
    {
        // The guard's own scope gives the lock back before the list's methods are called again.
        TThreadSafeStringList::Locked inner(list);
        EXPECT_EQ(inner->ToQStringList(), (QStringList{"Alpha", "beta"}));
    }
    list.Clear();
    EXPECT_EQ(list.Count(), 0);

    // These arguments accept duplicates, so "x", "x" and "X" all stay.
    TThreadSafeStringList accepting(false, true, true);
    accepting.AddObject(q("x"), nullptr);
    accepting.AddObject(q("x"), nullptr);
    accepting.AddObject(q("X"), nullptr);
    EXPECT_EQ(accepting.Count(), 3);
    EXPECT_FALSE(accepting.Find(q("y"), index));
}

// Several threads add, search and read one list at the same time; run under ThreadSanitizer too.
TEST(ThreadSafeStringList, ConcurrentWritersAndReaders)
{
    TThreadSafeStringList list(true, false, false);
    constexpr int kWriters = 4;
    constexpr int kWords = 500;
    std::atomic<bool> writing{true};
    std::atomic<int> readerChecks{0};

    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (writing.load()) {
                int index;
                list.Find(q("w0-0"), index);
                list.ObjectOf(q("w1-1"));
                // Taken under a separate lock, so writers may add lines before the next one. As
                // nothing is removed, the count seen later can only be equal or higher.
                const int count = list.Count();
                // The lock must be given back by hand at the end of the round. The checks in
                // between are of the kind that records a failure and goes on; one that returned
                // early would leave the list locked and block the writers. Equal neighbours count
                // as unsorted, so a duplicate is reported too.
                TqxStringList *inner = list.LockList();
                // Under the lock the list is sorted and its count is stable.
                for (int i = 1; i < inner->Count(); ++i)
                    if (inner->CompareStrings(inner->Strings(i - 1), inner->Strings(i)) >= 0)
                        ADD_FAILURE() << "unsorted at " << i;
                EXPECT_GE(inner->Count(), count);
                list.UnlockList();
                readerChecks.fetch_add(1);
            }
        });
    }
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < kWords; ++i) {
                const QString word = QStringLiteral("w%1-%2").arg(w).arg(i);
                int index;
                // Find and AddObject lock separately, which is enough here because no other thread
                // adds a word with this writer's number. The added 1 keeps the very first object
                // from being null.
                if (!list.Find(word, index))
                    list.AddObject(word, reinterpret_cast<void *>(quintptr(w * kWords + i + 1)));
                // Every writer also tries a word the others add: exactly one of them gets it in.
                const QString shared = QStringLiteral("shared-%1").arg(i);
                // Search and insertion share one lock. With a gap between them two writers could
                // both miss the word, and the second Add would throw inside its thread and end the
                // program.
                TThreadSafeStringList::Locked inner(list);
                if (inner->IndexOf(shared) < 0)
                    inner->Add(shared);
            }
        });
    }
    for (auto &t : writers)
        t.join();
    // The flag may fall only after the writers are done, and must fall before the readers are
    // joined, or they would loop forever.
    writing.store(false);
    for (auto &t : readers)
        t.join();

    // 4 * 500 own words plus 500 shared ones make 2500.
    EXPECT_EQ(list.Count(), kWriters * kWords + kWords);
    EXPECT_EQ(list.ObjectOf(q("w3-499")), reinterpret_cast<void *>(quintptr(3 * kWords + 499 + 1)));
    EXPECT_GT(readerChecks.load(), 0);
}

TEST(ThreadSafeStringList, DestructionWaitsForTheThreadHoldingTheLock)
{
    auto list = std::make_unique<TThreadSafeStringList>(false, false, true);
    TThreadSafeStringList *shared = list.get();
    std::atomic<bool> locked{false};
    std::atomic<bool> released{false};
    std::thread holder([&] {
        TqxStringList *inner = shared->LockList();
        locked.store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        inner->Add(q("last word")); // the inner list is still alive while the lock is held
        released.store(true);
        shared->UnlockList();
    });
    // Without this wait the list could be destroyed before the holder has taken the lock.
    while (!locked.load())
        std::this_thread::yield();
    list.reset(); // blocks until the holder unlocks
    // The holder sets this flag before it unlocks, so a destructor that really waited must find it
    // true.
    EXPECT_TRUE(released.load());
    holder.join();
}
