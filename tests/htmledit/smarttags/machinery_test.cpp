// The smart-tag machinery with handlers of the tests' own: words, keys, the two threads, and
// what an edit during an analysis does to the marks.
#include "SmartTagsFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace smarttags_test;

namespace {

// Records each analysed block's text; marks the first word of every block it is asked to, so
// that a delivered result can be seen on the characters.
class RecordingHandler : public TzpSmartTagHandler {
public:
    explicit RecordingHandler(int32_t id = 7) { Id = id; }
    struct FirstWord : TzpSmartTagResult {
        int Fragment = 0, First = 0, Last = 0;
    };
    void AnalyseBlock(TzpSmartTagAnalysisBlock &block) override
    {
        {
            std::lock_guard guard(lock);
            texts << block.Text;
        }
        entered = true;
        // Held here until the test lets go (or the analysis is cancelled).
        while (hold && !block.IsCancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (block.Words.Count() > 0 && markFirstWord) {
            auto result = std::make_unique<FirstWord>();
            result->HandlerId = Id;
            result->Fragment = block.Words[0].FragmentIndex;
            result->First = block.Words[0].FirstPos;
            result->Last = block.Words[0].LastPos;
            block.QueueResult(std::move(result));
        }
    }
    void DeliverResult(TzpSmartTagAnalysisBlock &block, TzpSmartTagResult &result) override
    {
        auto &word = static_cast<FirstWord &>(result);
        TzpChunkElement *from = nullptr, *to = nullptr;
        if (block.CharRange(word.Fragment, word.First, word.Last, from, to))
            block.FragmentNodes[size_t(word.Fragment)]->LineChunk->SetCharAnnotation(from, to, 1, 2, this);
        ++delivered;
    }
    void Execute(const TzpSmartTagInfo &info, const TPoint &, const TRect &) override { executed << info.Text; }

    QStringList Texts()
    {
        std::lock_guard guard(lock);
        return texts;
    }

    std::mutex lock;
    QStringList texts;
    QStringList executed;
    std::atomic<bool> hold{false};
    std::atomic<bool> entered{false};
    std::atomic<int> delivered{0};
    bool markFirstWord = true;
};

// A result whose end is counted: it goes with its block.
struct CountedResult : TzpSmartTagResult {
    explicit CountedResult(std::atomic<int> &freed) : Freed(freed) {}
    ~CountedResult() override { ++Freed; }
    std::atomic<int> &Freed;
};

class HoldingHandler : public TzpSmartTagHandler {
public:
    explicit HoldingHandler(std::atomic<int> &freed) : Freed(freed) { Id = 9; }
    void AnalyseBlock(TzpSmartTagAnalysisBlock &block) override
    {
        block.QueueResult(std::make_unique<CountedResult>(Freed));
        entered = true;
        while (!block.IsCancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void DeliverResult(TzpSmartTagAnalysisBlock &, TzpSmartTagResult &) override {}
    void Execute(const TzpSmartTagInfo &, const TPoint &, const TRect &) override {}
    std::atomic<int> &Freed;
    std::atomic<bool> entered{false};
};

std::unique_ptr<TzpSmartTagAnalysisBlock> splitOne(const QStringList &fragments)
{
    auto block = std::make_unique<TzpSmartTagAnalysisBlock>(nullptr);
    for (const QString &f : fragments)
        block->AddFragment(nullptr, f, 0, std::vector<TzpChunkElement *>(size_t(f.size()), nullptr));
    block->SplitWords();
    return block;
}

} // namespace

TEST(SmartTagWords, SplitAtSeparatorsNeverAcrossFragments)
{
    struct Case {
        QStringList fragments;
        std::vector<std::tuple<int, int, int>> words; // fragment, first, last (1-based)
    };
    const std::vector<Case> cases = {
        {{"foo-bar, baz"}, {{0, 1, 3}, {0, 5, 7}, {0, 10, 12}}},
        {{"  (a) [b]{c}"}, {{0, 4, 4}, {0, 8, 8}, {0, 11, 11}}},
        {{"don't stop"}, {{0, 1, 5}, {0, 7, 10}}},
        {{"end", "start"}, {{0, 1, 3}, {1, 1, 5}}},
        {{"a\tb#c/d\\e!f?g;h:i.j\"k<l>m_n"}, {{0, 1, 1}, {0, 3, 3}, {0, 5, 5}, {0, 7, 7}, {0, 9, 9},
                                            {0, 11, 11}, {0, 13, 13}, {0, 15, 15}, {0, 17, 17},
                                            {0, 19, 19}, {0, 21, 21}, {0, 23, 23}, {0, 25, 25},
                                            {0, 27, 27}}},
        {{"...", ""}, {}},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TzpSmartTagAnalysisBlock> owned = splitOne(c.fragments);
        TzpSmartTagAnalysisBlock &block = *owned;
        ASSERT_EQ(block.Words.Count(), int(c.words.size())) << c.fragments.join('|').toStdString();
        for (int i = 0; i < block.Words.Count(); ++i) {
            EXPECT_EQ(block.Words[i].FragmentIndex, std::get<0>(c.words[size_t(i)]));
            EXPECT_EQ(block.Words[i].FirstPos, std::get<1>(c.words[size_t(i)]));
            EXPECT_EQ(block.Words[i].LastPos, std::get<2>(c.words[size_t(i)]));
        }
    }
    int separators = 0;
    for (char16_t c = 0; c < 0x250; ++c)
        separators += TzpSmartTagAnalysisBlock::IsSeparator(QChar(c)) ? 1 : 0;
    EXPECT_EQ(separators, 22);
}

TEST(SmartTagHandlers, FoundByIdInRegistrationOrder)
{
    TzpSmartTagHandlerList list(true);
    auto *a = new RecordingHandler(3);
    auto *b = new RecordingHandler(5);
    auto *c = new RecordingHandler(3);
    list.Add(a);
    list.Add(b);
    list.Add(c);
    EXPECT_EQ(list.FindById(3), a);
    EXPECT_EQ(list.IndexOfId(5), 1);
    EXPECT_EQ(list.IndexOfId(4), -1);
    EXPECT_EQ(list.FindById(4), nullptr);
    EXPECT_TRUE(list.Contains(c));
    EXPECT_FALSE(list.Contains(&list));
}

class SmartTagWorker : public ::testing::Test {
protected:
    void SetUp() override
    {
        handler = new RecordingHandler();
        fixture.Edit->SmartTags->AddHandler(handler);
    }
    void load(const QString &html)
    {
        const int before = fixture.Edit->SmartTags->Worker->AnalysedBlocks.load();
        fixture.Load(html);
        (void)before;
    }
    int analysed() { return fixture.Edit->SmartTags->Worker->AnalysedBlocks.load(); }

    EditorFixture fixture;
    RecordingHandler *handler = nullptr; // owned by the worker
};

TEST_F(SmartTagWorker, EveryBlockOnceThenOnlyTheTypedOne)
{
    ASSERT_TRUE(fixture.Edit->SmartTags->Active());
    const int start = analysed();
    load(QStringLiteral("<p>alpha one</p><p>beta two</p><h1>gamma three</h1>"));
    ASSERT_TRUE(waitForBlocks(*fixture.Edit, start + 3));
    EXPECT_TRUE(waitUntil([&] { return markedRuns(*fixture.Edit).size() == 3; }));
    EXPECT_EQ(markedRuns(*fixture.Edit), (QStringList{"alpha", "beta", "gamma"}));
    // The walk that analysed blocks asks for a repaint.
    const int repaints = fixture.Host.Repaints;
    EXPECT_TRUE(waitUntil([&] {
        fixture.Edit->SmartTags->Poll();
        return fixture.Host.Repaints > repaints;
    }));

    const int settled = analysed();
    const QStringList seen = handler->Texts();
    // Typing at the start of the first block changes its key: that block alone is analysed.
    fixture.Edit->InsertTextAtCaret(QStringLiteral("x"));
    ASSERT_TRUE(waitForBlocks(*fixture.Edit, settled + 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(analysed(), settled + 1);
    const QStringList now = handler->Texts();
    ASSERT_EQ(now.size(), seen.size() + 1);
    EXPECT_EQ(now.back(), QStringLiteral("xalpha one"));
    EXPECT_TRUE(waitUntil([&] { return markedRuns(*fixture.Edit).value(0) == QLatin1String("xalpha"); }));
}

TEST_F(SmartTagWorker, BlocksWithEqualKeysAreAnalysedOnce)
{
    // Empty blocks have the same (zero) key: the second is skipped as processed.
    const int start = analysed();
    load(QStringLiteral("<p>words here</p><p></p><p></p>"));
    ASSERT_TRUE(waitForBlocks(*fixture.Edit, start + 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(analysed(), start + 2);
}

TEST_F(SmartTagWorker, AnEditDuringTheAnalysisNeverTakesItsResults)
{
    load(QStringLiteral("<p>alpha beta</p>"));
    ASSERT_TRUE(waitUntil([&] { return markedRuns(*fixture.Edit) == QStringList{"alpha"}; }));
    // The next analysis is held in the handler while the main thread types into the block.
    handler->entered = false;
    handler->hold = true;
    fixture.Edit->InsertTextAtCaret(QStringLiteral("zz"));
    ASSERT_TRUE(waitUntil([&] { return handler->entered.load(); }));
    const int delivered = handler->delivered.load();
    // This edit interrupts the worker: the held block (its first word at 1..7 of "zzalpha
    // beta") must never be delivered onto the text of "zzqqalpha beta".
    fixture.Edit->InsertTextAtCaret(QStringLiteral("qq"));
    handler->hold = false;
    ASSERT_TRUE(waitUntil([&] { return markedRuns(*fixture.Edit) == QStringList{"zzqqalpha"}; }))
        << markedRuns(*fixture.Edit).join('|').toStdString();
    EXPECT_EQ(handler->delivered.load(), delivered + 1);
    EXPECT_EQ(handler->Texts().back(), QStringLiteral("zzqqalpha beta"));
}

TEST_F(SmartTagWorker, MarksMoveWithTheirCharacters)
{
    load(QStringLiteral("<p>alpha beta</p><p>gamma</p>"));
    ASSERT_TRUE(waitUntil([&] { return markedRuns(*fixture.Edit).size() == 2; }));
    // With the worker stopped, text typed before a mark and a new line before the block shift
    // the marks; they stay on their words.
    fixture.Edit->SmartTags->Worker->Stop();
    fixture.Edit->InsertTextAtCaret(QStringLiteral("new "));
    fixture.Edit->ExecuteEditorCommand(zpCmd::Enter, false);
    EXPECT_EQ(fixture.Body(), QStringLiteral("<p>new</p><p>alpha beta</p><p>gamma</p>"));
    EXPECT_EQ(markedRuns(*fixture.Edit), (QStringList{"alpha", "gamma"}));
}

TEST_F(SmartTagWorker, RightClickOnAMarkRunsItsHandler)
{
    load(QStringLiteral("<p>alpha beta</p>"));
    ASSERT_TRUE(waitUntil([&] { return markedRuns(*fixture.Edit) == QStringList{"alpha"}; }));
    TzpTextNode *line = nullptr;
    {
        TzpDocumentLockGuard lock(fixture.Edit->DocumentLock);
        line = fixture.Edit->TextNodes().front();
    }
    const TzpLineBox *box = line->Boxes.TextBox(1); // the "l" of alpha
    const int32_t x = line->AbsoluteLeft() + box->X + 1, y = line->AbsoluteTop() + box->Y + 1;
    TzpSmartTagMark mark;
    ASSERT_TRUE(fixture.Edit->SmartTags->MarkAt(x, y, mark));
    EXPECT_EQ(mark.Text, QStringLiteral("alpha"));
    EXPECT_EQ(mark.Owner, handler);
    EXPECT_TRUE(fixture.Edit->SmartTags->ExecuteAt(x, y));
    EXPECT_EQ(handler->executed, QStringList{"alpha"});
    // Over "beta" there is no mark.
    const TzpLineBox *beta = line->Boxes.TextBox(6);
    EXPECT_FALSE(fixture.Edit->SmartTags->ExecuteAt(line->AbsoluteLeft() + beta->X + 1, y));
    // The mark is replaced as one undoable edit.
    ASSERT_TRUE(fixture.Edit->SmartTags->ReplaceMark(mark, QStringLiteral("omega")));
    EXPECT_EQ(fixture.Body(), QStringLiteral("<p>omega beta</p>"));
    // Once the characters are gone the same mark replaces nothing.
    EXPECT_FALSE(fixture.Edit->SmartTags->ReplaceMark(mark, QStringLiteral("delta")));
    fixture.Edit->Undo();
    EXPECT_EQ(fixture.Body(), QStringLiteral("<p>alpha beta</p>"));
}

TEST(SmartTagLifetime, DisabledBeforeLoadingKeepsTheWorkerSuspended)
{
    TestHost host;
    TzpHTMLEditBase edit(&host, std::make_unique<FixedMetricCanvas>());
    auto *handler = new RecordingHandler();
    edit.SmartTags->AddHandler(handler);
    edit.SmartTags->SetEnabled(false);
    edit.Loaded();
    edit.LoadHtml(QStringLiteral("<p>alpha</p>"), true, false);
    edit.InsertTextAtCaret(QStringLiteral("x"));
    EXPECT_FALSE(edit.SmartTags->Active());
    EXPECT_FALSE(edit.SmartTags->Worker->Started());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(handler->Texts().isEmpty());
}

TEST(SmartTagLifetime, DestroyingTheEditorDuringAnAnalysisFreesTheBlock)
{
    std::atomic<int> freed{0};
    HoldingHandler *handler = nullptr;
    {
        TestHost host;
        TzpHTMLEditBase edit(&host, std::make_unique<FixedMetricCanvas>());
        handler = new HoldingHandler(freed);
        edit.SmartTags->AddHandler(handler);
        edit.Loaded();
        edit.LoadHtml(QStringLiteral("<p>alpha</p>"), true, false);
        ASSERT_TRUE(waitUntil([&] { return handler->entered.load(); }));
    }
    // Both threads ended (the destructor returned) and the held block went with its result.
    EXPECT_EQ(freed.load(), 1);
}
