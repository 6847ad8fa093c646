// Formatting and deletion applied at random: after every operation each inline tag has its
// matching tag, all tags nest properly, and the characters keep their order.
#include "ChunkCases.h"

#include "htmldoc/zpLookupLists.h"

#include <random>
#include <set>

namespace {

// Empty when every tag nests properly and every inline tag has its match, else what is wrong.
QString CheckNesting(const TzpDataChunk &c)
{
    // The opening tags not yet closed, innermost last. A closing tag must fit the last one.
    std::vector<const TzpChunkElement *> open;
    for (const TzpChunkElement *e = c.First; e; e = e->Next) {
        // FindMatchingTag counts tags of one id only, so a b and an i pair that overlap each find
        // their match. That fault shows only on the stack: the closing b arrives while i is on
        // top.
        if (TzpDataChunk::IsInlineTag(e) && !c.FindMatchingTag(const_cast<TzpChunkElement *>(e), nullptr))
            return QStringLiteral("no match for ") + chunktext::Describe(c, e);
        const uint8_t kind = TzpDataChunk::TagKindOf(e);
        if (kind == zpTagOpening) {
            open.push_back(e);
        } else if (kind == zpTagClosing) {
            // The empty test has to come first, since back() on an empty vector is undefined. It
            // also catches a closing tag that was never opened.
            if (open.empty() || TzpDataChunk::TagIdOf(open.back()) != TzpDataChunk::TagIdOf(e))
                return QStringLiteral("badly nested ") + chunktext::Describe(c, e);
            open.pop_back();
        }
    }
    return open.empty() ? QString() : QStringLiteral("unclosed ") + chunktext::Describe(c, open.back());
}

// Empty when the characters stand in the order they were made in and none is unknown.
QString CheckCharacters(const TzpDataChunk &c, const std::set<int32_t> &known)
{
    // Starting from 0 also demands that the first id is positive.
    int32_t previous = 0;
    for (const TzpChunkElement *e = c.First; e; e = e->Next) {
        if (e->Kind != zpElementChar)
            continue;
        if (!known.count(e->Id))
            return QStringLiteral("unknown character ") + chunktext::Describe(c, e);
        // Ids must rise strictly, so a character standing twice is caught as well. Gaps are fine,
        // because operations may delete: 3, 5, 9 may become 3, 9 but not 5, 3.
        if (e->Id <= previous)
            return QStringLiteral("out of order ") + chunktext::Describe(c, e);
        previous = e->Id;
    }
    return QString();
}

// Ids are only added, so the set also holds those of characters deleted since.
void Learn(const TzpDataChunk &c, std::set<int32_t> &known)
{
    for (const TzpChunkElement *e = c.First; e; e = e->Next)
        if (e->Kind == zpElementChar)
            known.insert(e->Id);
}

int CountChars(const TzpDataChunk &c)
{
    int n = 0;
    // The comparison adds 1 or 0; spaces are characters too and count.
    for (const TzpChunkElement *e = c.First; e; e = e->Next)
        n += e->Kind == zpElementChar;
    return n;
}

} // namespace

TEST(RandomFormatting, TenThousandOperationsKeepTagsMatchedAndCharactersInOrder)
{
    // Declared before the chunk and therefore destroyed after it.
    chunktext::StyleOwner owner;
    const TzpHtmlTagCallbacks callbacks = owner.Callbacks();
    // A fixed seed gives the same sequence on each run, so a reported round can be reached again.
    std::mt19937 rng(1903);
    // Gives 0 to n - 1. The plain remainder is used because the results of the standard
    // distributions differ between libraries. n must not be 0, hence the checks for empty vectors
    // below.
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };

    auto c = owner.Parse("<p>The quick brown fox</p><div>jumps <b>over</b> the</div>"
                         "<p>lazy <i>dog|</i> and <u>cat</u></p><ul><li>one</li><li>two words</li></ul>");
    std::set<int32_t> known;
    Learn(*c, known);

    const char *tags[] = {"<b>", "<i>", "<u>", "<span style=\"color:red\">",
                          "<span style=\"color:blue;font-weight:bold\">", "<a href=\"x\">", "<s>", "<em>"};
    const char *words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta"};
    // One counter for each case of the switch; its size and the pick(9) below must change
    // together.
    int operations[9] = {};
    int mostInlineTags = 0;

    for (int round = 0; round < 10000; ++round) {
        // New text when most of it was deleted; its characters come after all others.
        if (CountChars(*c) < 40) {
            // Six words with their spaces make 30 to 48 characters, so one paragraph may not reach
            // 40 and the next round may add another. A document that lost all its blocks also gets
            // a new one here, before a block is chosen.
            QString text = QStringLiteral("<p>");
            for (int w = 0; w < 6; ++w)
                text += QString::fromLatin1(words[pick(6)]) + u' ';
            auto more = owner.Parse((text + QStringLiteral("</p>")).toUtf8().constData());
            // Learned before the insertion, as the inserted characters are expected to keep the
            // ids they have in this chunk.
            Learn(*more, known);
            c->InsertChunk(*more, nullptr, true);
        }

        // Markers 1 and 2 around a stretch of one text block.
        std::vector<TzpChunkElement *> blocks;
        for (TzpChunkElement *e = c->First; e; e = e->Next)
            if (TzpDataChunk::IsBlockOpenTag(e) && TzpDataChunk::IsTextBlockId(TzpDataChunk::TagIdOf(e)))
                blocks.push_back(e);
        ASSERT_FALSE(blocks.empty());
        TzpChunkElement *block = blocks[size_t(pick(int(blocks.size())))];
        TzpChunkElement *blockEnd = c->FindMatchingTag(block, nullptr);
        ASSERT_TRUE(blockEnd);
        std::vector<TzpChunkElement *> inside;
        for (TzpChunkElement *e = block->Next; e != blockEnd; e = e->Next)
            inside.push_back(e);
        if (inside.empty()) {
            // With nothing inside, marker 2 goes right after marker 1, which gives an empty range
            // within the block.
            c->InsertMarker(2, c->InsertMarker(1, block, true), true);
        } else {
            int i = pick(int(inside.size())), j = pick(int(inside.size()));
            if (i > j)
                std::swap(i, j);
            // The range takes in both picked elements: with i = 2 and j = 5, marker 1 goes before
            // element 2 and marker 2 after element 5. Equal picks enclose a single element. Either
            // may be a tag, so a range can begin or end halfway through an inline pair.
            c->InsertMarker(1, inside[size_t(i)], false);
            c->InsertMarker(2, inside[size_t(j)], true);
        }

        // Taken with the markers in place, so that a failure message shows the exact input of the
        // operation.
        const QString before = chunktext::Dump(*c);
        const QString tag = QString::fromUtf8(tags[pick(8)]);
        const int op = pick(9);
        ++operations[op];
        switch (op) {
        case 0: c->WrapMarkedRangeInTag(callbacks, 1, 2, tag, &owner.sheet, owner.Resolver()); break;
        case 1: c->ApplyStyleToMarkedRange(callbacks, 1, 2, tag, &owner.sheet, owner.Resolver()); break;
        case 2: c->RemoveTagFromMarkedRange(1, 2, &owner.sheet, tag); break;
        case 3: c->SplitInlineTagsBetweenMarkers(1, 2); break;
        case 4: // deleting a stretch: its inline elements are split at its ends first
            c->SplitInlineTagsBetweenMarkers(1, 2);
            c->DeleteBetweenMarkers(1, 2, false);
            break;
        case 5: { // deleting a selection anywhere
            // Collected anew over the whole document, markers included, so the selection may cross
            // block borders, unlike the marked range.
            std::vector<TzpChunkElement *> all;
            for (TzpChunkElement *e = c->First; e; e = e->Next)
                all.push_back(e);
            int i = pick(int(all.size())), j = pick(int(all.size()));
            if (i > j)
                std::swap(i, j);
            c->SetSelectedRange(true, all[size_t(i)]->Id, all[size_t(j)]->Id, true, {});
            c->DeleteSelection(callbacks);
            break;
        }
        case 6: c->DeleteEmptyInlinePairs({}, nullptr); break;
        case 7: c->UnwrapBlankInlinePairs(); break;
        default: c->DeleteBlankInlinePairs({}, nullptr); break;
        }
        // Clears whatever the operation left of the markers, so that the next round can use 1 and
        // 2 again.
        c->DeleteMarkersInRange(1, 2);

        QString dump;
        // Dump throws on broken links, so the list is proved sound before the checks below walk
        // it.
        ASSERT_NO_THROW(dump = chunktext::Dump(*c)) << "round " << round << " op " << op;
        const QString nesting = CheckNesting(*c);
        ASSERT_TRUE(nesting.isEmpty()) << "round " << round << " op " << op << ": " << nesting.toStdString()
                                       << " in " << dump.toStdString()
                                       << " from " << before.toStdString() << " with " << tag.toStdString();
        int inlineTags = 0;
        for (const TzpChunkElement *e = c->First; e; e = e->Next)
            inlineTags += TzpDataChunk::IsInlineTag(e);
        // Opening and closing tags each count, so one bold pair adds 2.
        mostInlineTags = std::max(mostInlineTags, inlineTags);
        const QString order = CheckCharacters(*c, known);
        ASSERT_TRUE(order.isEmpty()) << "round " << round << " op " << op << ": " << order.toStdString()
                                     << " in " << dump.toStdString();
    }
    // Nine kinds share 10000 rounds, about 1111 each, which leaves 900 well below the expected
    // share.
    for (int n : operations)
        EXPECT_GT(n, 900) << "every kind of operation ran";
    EXPECT_GT(mostInlineTags, 30) << "the formatting nested deeply enough to matter";
}
