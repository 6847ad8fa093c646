// The element id counter, alone in its program so that nothing has taken an id before it.
#include "htmldoc/zpDataChunk.h"

#include <gtest/gtest.h>

#include <set>

TEST(ElementIds, StartAtOneAndNeverRepeatAcrossChunks)
{
    TzpChunkElement *first = NewCaretElement();
    EXPECT_EQ(first->Id, 1);
    FreeChunkElement(first);

    std::set<int32_t> seen;
    int32_t previous = 1;
    for (int round = 0; round < 3; ++round) {
        TzpDataChunk chunk;
        chunk.AppendText(QStringLiteral("abc"));
        chunk.AppendCaret();
        auto clone = chunk.Clone(false); // a clone keeps the ids it copies
        for (TzpChunkElement *e = chunk.First, *k = clone->First; e; e = e->Next, k = k->Next) {
            EXPECT_GT(e->Id, previous);
            EXPECT_EQ(k->Id, e->Id);
            EXPECT_TRUE(seen.insert(e->Id).second);
            previous = e->Id;
        }
    }
    TzpChunkElement *kept = NewChunkElement(77);
    EXPECT_EQ(kept->Id, 77) << "an asked-for id is kept";
    FreeChunkElement(kept);
    EXPECT_GT(NextElementId(), previous);
}
