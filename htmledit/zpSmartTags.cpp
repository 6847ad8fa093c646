/*
 * Turns the editor's text into marked words and lets the user act on the marks. The worker thread
 * holds the document mutex while it walks the blocks; a block whose key is not yet recorded is
 * copied, passed to the analysis thread through the Ready, Go and Done events, taken back and
 * delivered, and then its key is recorded. An edit, a load or a new handler removes keys and wakes
 * the worker. The Changed flag carries news of a finished walk to a main-thread timer, which
 * repaints. Hit testing, clearing and painting regroup marked characters into runs through one
 * shared helper.
 */
#include "htmledit/zpSmartTags.h"

#include "htmldoc/zpLookupLists.h"
#include "htmledit/zpHtmlEdit.h"
#include "htmledit/zpNodes.h"
#include "htmledit/zpScrollCanvas.h"

#include <chrono>

// ---- handler list -----------------------------------------------------------------------------

TzpSmartTagHandlerList::~TzpSmartTagHandlerList()
{
    // Handlers are freed here when the list was made as their owner. The worker's list is, so a
    // handler given to it must not be deleted elsewhere.
    if (m_owns)
        for (TzpSmartTagHandler *handler : m_handlers)
            delete handler;
}

void TzpSmartTagHandlerList::Add(TzpSmartTagHandler *handler)
{
    // A null handler is dropped here, which lets the loops over the list dereference every entry
    // without a test.
    if (handler)
        m_handlers.push_back(handler);
}

TzpSmartTagHandler *TzpSmartTagHandlerList::FindById(int32_t id) const
{
    const int index = IndexOfId(id);
    return index < 0 ? nullptr : m_handlers[size_t(index)];
}

// If two handlers share an id, the one added first is found, and results naming that id go to it
// alone.
int TzpSmartTagHandlerList::IndexOfId(int32_t id) const
{
    for (size_t i = 0; i < m_handlers.size(); ++i)
        if (m_handlers[i]->Id == id)
            return int(i);
    return -1;
}

// The pointer is compared and never dereferenced, so a caller may ask about an owner before
// knowing whether it is a handler.
bool TzpSmartTagHandlerList::Contains(const void *handler) const
{
    for (TzpSmartTagHandler *h : m_handlers)
        if (h == handler)
            return true;
    return false;
}

// ---- analysis block ---------------------------------------------------------------------------

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == QChar(0xA0); }

} // namespace

// The text fields and Key are reset first, so a null node or one without text lines ends with
// empty text and Key 0. Words are not split here; that waits until the worker has found the key to
// be new.
void TzpSmartTagAnalysisBlock::Collect(TzpDocumentNode *node)
{
    Node = node;
    Text.clear();
    Fragments.clear();
    FragmentNodes.clear();
    FragmentChars.clear();
    Key = 0;
    if (!node)
        return;
    // Direct text-node children alone count. Nested blocks are collected on their own when
    // walkNode reaches them.
    for (TzpWindow *child : node->Children.Items()) {
        auto *doc = dynamic_cast<TzpDocumentNode *>(child);
        if (!doc || !doc->IsTextNode())
            continue;
        auto *line = static_cast<TzpTextNode *>(doc);
        if (!line->LineChunk)
            continue;
        QString text;
        std::vector<TzpChunkElement *> chars;
        bool endsWithBreak = false;
        for (TzpChunkElement *e = line->LineChunk->First; e; e = e->Next) {
            if (e->Kind == zpElementChar) {
                // A no-break space (also the layout's placeholder) separates words like a blank.
                const QChar c = (e->Placeholder || e->Char == QChar(0xA0)) ? QChar(u' ') : e->Char;
                // Skipped blanks go into neither text nor chars, so a line of two blanks and "ab"
                // gives "ab", with chars[0] the element of the "a".
                if (text.isEmpty() && isBlank(c))
                    continue; // leading blanks
                text += c;
                // chars grows in step with text: entry p is the element of text[p]. CharRange
                // depends on this pairing.
                chars.push_back(e);
                endsWithBreak = false;
            } else if (TzpDataChunk::IsTag(e)) {
                // A break counts while no kept character or other tag follows it in the line.
                endsWithBreak = TzpDataChunk::TagIdOf(e) == zpTag::Br;
            }
        }
        // Without this blank, "ab", a break and "cd" on the next line would read "abcd" in the
        // joined Text. Its null element keeps chars as long as the text.
        if (endsWithBreak) {
            text += u' ';
            chars.push_back(nullptr);
        }
        AddFragment(line, text, line->LineChunk->GetTextFingerprint(), std::move(chars));
    }
}

// One index names the same line in Fragments, FragmentNodes and FragmentChars, so a line without
// characters still adds an empty fragment.
void TzpSmartTagAnalysisBlock::AddFragment(TzpTextNode *node, const QString &text,
                                           uint32_t fingerprint, std::vector<TzpChunkElement *> chars)
{
    Text += text;
    Fragments << text;
    FragmentNodes.push_back(node);
    FragmentChars.push_back(std::move(chars));
    Key += fingerprint; // wraps at 32 bits
}

bool TzpSmartTagAnalysisBlock::IsSeparator(QChar c)
{
    // An apostrophe is not listed, so "don't" is one word, while "well-known" becomes two. The
    // no-break space needs no entry because Collect has already turned it into a blank.
    switch (c.unicode()) {
    case u'<': case u'>': case u'(': case u')': case u'[': case u']': case u'{': case u'}':
    case u'"': case u',': case u';': case u'.': case u':': case u'-': case u'_': case u'!':
    case u'?': case u'#': case u'/': case u'\\': case u' ': case u'\t':
        return true;
    default:
        return false;
    }
}

void TzpSmartTagAnalysisBlock::PrepareWords()
{
    // The block's old marks stay until its new results are delivered: an analysis that is
    // interrupted leaves them as they were instead of a block without marks.
    SplitWords();
}

void TzpSmartTagAnalysisBlock::SplitWords()
{
    Words = TzpWordList();
    for (int i = 0; i < Fragments.size(); ++i) {
        const QString &fragment = Fragments[i];
        int start = -1;
        // p runs one past the end so that a word reaching the end of the fragment is closed too.
        // For "ab, cd" the first word closes at p = 2 and is stored as 1..2, the second closes at
        // p = 6 and is stored as 5..6: positions are 1-based and inclusive.
        for (int p = 0; p <= fragment.size(); ++p) {
            const bool separator = p == fragment.size() || IsSeparator(fragment[p]);
            if (!separator && start < 0)
                start = p;
            if (separator && start >= 0) {
                Words.AddWord(i, start + 1, p);
                start = -1;
            }
        }
    }
}

QString TzpSmartTagAnalysisBlock::WordText(const TzpWordRecord &word) const
{
    // A record with an unknown fragment gives an empty string. Otherwise positions 5..6 become
    // mid(4, 2).
    if (word.FragmentIndex < 0 || word.FragmentIndex >= Fragments.size())
        return QString();
    return Fragments[word.FragmentIndex].mid(word.FirstPos - 1, word.LastPos - word.FirstPos + 1);
}

bool TzpSmartTagAnalysisBlock::CharRange(int fragment, int first, int last, TzpChunkElement *&from,
                                         TzpChunkElement *&to) const
{
    // Both outputs are cleared first, so they are null after a range that fails the bounds checks.
    from = to = nullptr;
    if (fragment < 0 || fragment >= int(FragmentChars.size()))
        return false;
    const auto &chars = FragmentChars[size_t(fragment)];
    if (first < 1 || last < first || last > int(chars.size()))
        return false;
    from = chars[size_t(first - 1)];
    to = chars[size_t(last - 1)];
    // Testing the two ends is enough for collected text: Collect puts a null element only at the
    // last position of a fragment.
    return from && to;
}

// No lock is taken: handlers queue on the analysis thread, and the worker does not touch the block
// between Start and Done.
void TzpSmartTagAnalysisBlock::QueueResult(std::unique_ptr<TzpSmartTagResult> result)
{
    if (result)
        Results.push_back(std::move(result));
}

void TzpSmartTagAnalysisBlock::DeliverResults(TzpSmartTagHandlerList &handlers)
{
    // Old marks must go before the results are handed out; in the other order this loop would wipe
    // marks the handlers have just set.
    for (TzpTextNode *line : FragmentNodes)
        if (line && line->LineChunk)
            line->LineChunk->ClearCharAnnotationsExceptGroup(Value);
    // Each result leaves the queue before its handler is called, so one queued during delivery is
    // still handled by this loop. The result is freed after the call, so a handler must not keep
    // the reference. A result naming an unknown id is dropped.
    while (!Results.empty()) {
        std::unique_ptr<TzpSmartTagResult> item = std::move(Results.front());
        Results.pop_front();
        if (TzpSmartTagHandler *handler = handlers.FindById(item->HandlerId))
            handler->DeliverResult(*this, *item);
    }
}

// ---- analysis thread --------------------------------------------------------------------------

TzpSmartTagBlockAnalysisThread::TzpSmartTagBlockAnalysisThread(TzpSmartTagHandlerList &handlers)
    : m_handlers(handlers)
{
    // The thread starts in the constructor's body, when the events, the lock and the flags it uses
    // have been built.
    m_thread = std::thread([this] { execute(); });
}

TzpSmartTagBlockAnalysisThread::~TzpSmartTagBlockAnalysisThread()
{
    Stop();
    WaitFor();
}

// Call this only after Ready has been seen. Done and CancelEvent are cleared before Go is set: a
// leftover Done would make the worker take the block back unanalysed, and a leftover cancel would
// drop it.
void TzpSmartTagBlockAnalysisThread::Start(std::unique_ptr<TzpSmartTagAnalysisBlock> block)
{
    Done.ResetEvent();
    CancelEvent.ResetEvent();
    {
        std::lock_guard guard(m_blockLock);
        m_block = std::move(block);
    }
    // Ready is cleared before Go is set. In the other order a quick analysis could set Ready again
    // first, and this reset would wipe it, leaving the worker waiting for a thread that is idle.
    Ready.ResetEvent();
    Go.SetEvent();
}

// The flag reaches a handler that is running, through IsCancelled; the event reaches the loop
// between handlers. The block is not freed here because a handler may still be reading it.
void TzpSmartTagBlockAnalysisThread::Cancel()
{
    {
        std::lock_guard guard(m_blockLock);
        if (m_block)
            m_block->Cancelled = true;
    }
    CancelEvent.SetEvent();
    Go.ResetEvent();
}

// The flag is set before the events so that the woken thread finds it in its loop condition. This
// does not wait: a handler that is running has to return before WaitFor can join.
void TzpSmartTagBlockAnalysisThread::Stop()
{
    m_terminated = true;
    StopEvent.SetEvent();
    Cancel();
}

void TzpSmartTagBlockAnalysisThread::WaitFor()
{
    if (m_thread.joinable())
        m_thread.join();
}

// Gives null when the thread has already dropped the block. Otherwise ownership passes to the
// caller and m_block is left null.
std::unique_ptr<TzpSmartTagAnalysisBlock> TzpSmartTagBlockAnalysisThread::TakeBlock()
{
    std::lock_guard guard(m_blockLock);
    return std::move(m_block);
}

void TzpSmartTagBlockAnalysisThread::execute()
{
    while (!m_terminated) {
        try {
            // Ready is set here, after the last block is finished or dropped, so a new block is
            // not handed over while handlers still run on the old one.
            CancelEvent.ResetEvent();
            Ready.SetEvent();
            TzpKernelObject *fired = WaitForAnyOfThree(&Go, &CancelEvent, &StopEvent);
            if (fired == &Go) {
                Go.ResetEvent();
                TzpSmartTagAnalysisBlock *block = nullptr;
                {
                    // The lock covers reading the pointer, not the analysis. Held longer, it would
                    // make Cancel wait for the handlers to finish.
                    std::lock_guard guard(m_blockLock);
                    block = m_block.get();
                }
                bool cancelled = false;
                // The block stays ours until Done: the worker touches it again only after that.
                for (int i = 0; block && i < m_handlers.Count(); ++i) {
                    if (CancelEvent.WaitFor(0)) {
                        cancelled = true;
                        break;
                    }
                    TzpSmartTagHandler *handler = m_handlers.GetHandler(i);
                    if (handler->Enabled)
                        handler->AnalyseBlock(*block);
                }
                // The second test catches a cancel that came during the last handler. A Done set
                // just before a cancel does no harm to the next block, since Start clears it.
                if (!cancelled && !CancelEvent.WaitFor(0))
                    Done.SetEvent();
            }
            if (CancelEvent.WaitFor(0)) {
                std::lock_guard guard(m_blockLock);
                m_block.reset();
            }
        } catch (...) {
            // A failing handler costs its block only.
            std::lock_guard guard(m_blockLock);
            m_block.reset();
        }
    }
}

// ---- worker -----------------------------------------------------------------------------------

TzpSmartTagThread::TzpSmartTagThread(TzpHTMLEditBase *editor) : m_editor(editor)
{
    m_analysis = std::make_unique<TzpSmartTagBlockAnalysisThread>(Handlers);
}

TzpSmartTagThread::~TzpSmartTagThread()
{
    // The worker is joined first because it may be waiting on the analysis thread's events.
    // Handlers is destroyed after this body, when no thread reads it any more.
    Stop();
    if (m_thread.joinable())
        m_thread.join();
    m_analysis->Stop();
    m_analysis->WaitFor();
    m_analysis.reset();
}

void TzpSmartTagThread::Resume()
{
    // Repeated calls start one thread, and none is started after Stop.
    if (!m_thread.joinable() && !m_terminated)
        m_thread = std::thread([this] { execute(); });
}

void TzpSmartTagThread::Stop()
{
    m_terminated = true;
    m_stop.SetEvent();
}

void TzpSmartTagThread::ResetProcessed()
{
    {
        std::lock_guard guard(m_keysLock);
        m_processed.Clear(false);
    }
    m_work.SetEvent();
}

// Going through Collect makes the result equal to the key analyseBlock records for the same text,
// which InvalidateCurrentBlock needs to remove the right entry.
uint32_t TzpSmartTagThread::ComputeKey(TzpHTMLEditBase *editor, TzpDocumentNode *node)
{
    TzpSmartTagAnalysisBlock block(editor);
    block.Collect(node);
    return block.Key;
}

void TzpSmartTagThread::InvalidateCurrentBlock()
{
    TzpTextNode *line = m_editor ? m_editor->CaretTextNode() : nullptr;
    auto *block = line ? dynamic_cast<TzpDocumentNode *>(line->Parent) : nullptr;
    if (!block)
        return;
    // The key is that of the text as it stands now. If a letter is typed and removed again, the
    // restored text may still have its key on record and would be skipped without this removal.
    const uint32_t key = ComputeKey(m_editor, block);
    {
        std::lock_guard guard(m_keysLock);
        m_processed.RemoveAll(key);
    }
    m_work.SetEvent();
}

QImage TzpSmartTagThread::GetHandlerIcon(int32_t id) const
{
    TzpSmartTagHandler *handler = Handlers.FindById(id);
    return handler ? handler->Icon : QImage();
}

bool TzpSmartTagThread::ExecuteSmartTag(void *owner, const QString &text, const TRect &markRect,
                                        const TPoint &point)
{
    // The owner arrives as a bare pointer from a character's mark, so it must be found in the list
    // before it is cast and called.
    if (!Handlers.Contains(owner))
        return false;
    auto *handler = static_cast<TzpSmartTagHandler *>(owner);
    handler->Execute(TzpSmartTagInfo{text, owner}, point, markRect);
    return true;
}

// Both waits have a zero timeout, so this only polls. Testing m_stop as well lets a shutdown end a
// long walk early.
bool TzpSmartTagThread::interrupted()
{
    return m_editor->DocumentLock.YieldRequest.WaitFor(0) || m_stop.WaitFor(0);
}

void TzpSmartTagThread::execute()
{
    Running = true;
    TzpDocumentAccess &access = m_editor->DocumentLock;
    access.SetOwnerThread(std::this_thread::get_id());
    try {
        while (!m_terminated) {
            TzpKernelObject *fired = WaitForEither(&access.Mutex, &m_stop);
            // A wait that ends with the mutex has also acquired it, so it must be released even
            // when the thread is only leaving.
            if (m_terminated) {
                if (fired == &access.Mutex)
                    access.Mutex.Release();
                break;
            }
            if (fired != &access.Mutex)
                continue;
            bool wasInterrupted = true;
            try {
                wasInterrupted = walkDocument();
            } catch (...) {
                // Without this release the exception would end the worker with the document still
                // locked against the main thread.
                access.Mutex.Release();
                throw;
            }
            access.Mutex.Release();
            // After a full walk the worker sleeps until there is work or a stop. After an
            // interruption it starts again from the root once the request is withdrawn; blocks
            // already delivered are passed over by their keys.
            if (!wasInterrupted) {
                WaitForEither(&m_work, &m_stop);
            } else {
                // The main thread asked for the document: let it have it before walking again.
                while (!m_terminated && access.YieldRequest.WaitFor(0))
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    } catch (...) {
        // The worker ends silently; the editor goes on without marks.
    }
    access.SetOwnerThread(std::thread::id());
}

bool TzpSmartTagThread::walkDocument()
{
    TzpBodyNode *root = m_editor->GetRootWindow();
    // Without a root the walk counts as complete, so the worker waits for work instead of trying
    // again at once.
    if (!root)
        return false;
    bool changed = false;
    const bool wasInterrupted = walkNode(root, changed);
    if (changed && !wasInterrupted)
        Changed = true;
    return wasInterrupted;
}

// A node is analysed before its children. One that is not a block is skipped with everything below
// it.
bool TzpSmartTagThread::walkNode(TzpWindow *window, bool &changed)
{
    auto *node = dynamic_cast<TzpDocumentNode *>(window);
    if (!node || !node->IsBlockNode())
        return false;
    // A node without a parent is not analysed itself, only descended into.
    if (node->Parent && analyseBlock(node))
        changed = true;
    // analyseBlock returns false both for a known block and for one it gave up; this test tells
    // the two apart.
    if (interrupted())
        return true;
    for (TzpWindow *child : node->Children.Items()) {
        if (interrupted())
            return true;
        if (walkNode(child, changed))
            return true;
    }
    return interrupted();
}

// Returns true only when results were delivered and the key recorded.
bool TzpSmartTagThread::analyseBlock(TzpDocumentNode *node)
{
    auto block = std::make_unique<TzpSmartTagAnalysisBlock>(m_editor);
    block->Collect(node);
    // The key is copied out because the block is moved away before the key can be recorded.
    const uint32_t key = block->Key;
    {
        std::lock_guard guard(m_keysLock);
        if (m_processed.Contains(key))
            return false;
    }
    // The analysis thread may still be inside a handler with a cancelled block. Waiting for the
    // yield request as well keeps the main thread from having to sit that out.
    TzpKernelObject *fired =
        WaitForAnyOfThree(&m_analysis->Ready, &m_editor->DocumentLock.YieldRequest, &m_stop);
    if (fired != &m_analysis->Ready)
        return false;
    block->PrepareWords();
    m_analysis->Start(std::move(block));
    fired = WaitForAnyOfThree(&m_analysis->Done, &m_editor->DocumentLock.YieldRequest, &m_stop);
    if (fired == &m_analysis->Done) {
        m_analysis->Done.ResetEvent();
        std::unique_ptr<TzpSmartTagAnalysisBlock> analysed = m_analysis->TakeBlock();
        if (!analysed)
            return false;
        analysed->DeliverResults(Handlers);
        {
            std::lock_guard guard(m_keysLock);
            // The key is recorded after delivery, so a block that was cancelled, or whose delivery
            // threw, is tried again on a later walk.
            m_processed.Add(key);
        }
        ++AnalysedBlocks;
        return true;
    }
    m_analysis->Cancel();
    return false;
}

// ---- the property group -----------------------------------------------------------------------

TzpSmartTags::TzpSmartTags(TzpHTMLEditBase *editor) : Editor(editor)
{
    Worker = std::make_unique<TzpSmartTagThread>(editor);
    m_timer.setInterval(100);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
}

TzpSmartTags::~TzpSmartTags() { Shutdown(); }

void TzpSmartTags::Shutdown()
{
    // The timer stops before the worker goes. A second call finds both already gone and does
    // nothing, which lets the destructor call this after the editor has.
    m_timer.stop();
    Worker.reset(); // stops and joins both threads
}

void TzpSmartTags::AddHandler(TzpSmartTagHandler *handler)
{
    if (!Worker) {
        // The handler is taken over even after Shutdown, so the caller never has to free it.
        delete handler;
        return;
    }
    // Handlers join before the worker runs, or while the main thread holds the document (the
    // worker reads the list only while it does).
    TzpDocumentLockGuard lock(Editor->DocumentLock);
    Worker->Handlers.Add(handler);
    // Blocks already on record were analysed without the new handler and would otherwise be
    // skipped.
    Worker->ResetProcessed();
}

void TzpSmartTags::EditorLoaded()
{
    if (!m_enabled || !Worker)
        return;
    Worker->Resume();
    m_timer.start();
}

void TzpSmartTags::DocumentLoaded()
{
    // Keys left from the previous text would make equal text in the new document pass as already
    // analysed.
    if (Active())
        Worker->ResetProcessed();
}

void TzpSmartTags::TextChanged()
{
    if (Active())
        Worker->InvalidateCurrentBlock();
}

void TzpSmartTags::Poll()
{
    // Reading and clearing in one atomic step keeps a Changed that the worker sets just afterwards
    // for the next tick.
    if (!Worker || !Worker->Changed.exchange(false))
        return;
    try {
        TzpDocumentLockGuard lock(Editor->DocumentLock);
        Editor->RequestRepaint();
        Editor->ProcessPendingUpdates();
    } catch (const EzpDocumentLockTimeout &) {
        Worker->Changed = true; // the next tick repaints
    }
}

namespace {

// The boxes of a run of marked characters around box i of the line: the word the box belongs
// to, as far as its characters carry the same mark.
void runAround(const TzpLineObjects &boxes, int i, int &first, int &last)
{
    auto sameMark = [&](int a, int b) {
        const TzpChunkElement *x = boxes.GetBox(a).Element, *y = boxes.GetBox(b).Element;
        return boxes.GetBox(b).Kind == zpBoxChar && x && y && TzpDataChunk::IsCharAnnotated(y) &&
               x->AnnotationOwner == y->AnnotationOwner && x->AnnotationGroup == y->AnnotationGroup;
    };
    first = last = i;
    // A box with RunStart belongs to the run on its right: going left it is included and ends the
    // search, going right it stops the search before it. With equal marks on boxes 0 to 4 and
    // RunStart on 0 and 3, box 1 gives 0..2.
    while (first > 0 && !boxes.GetBox(first).RunStart && sameMark(i, first - 1))
        --first;
    while (last + 1 < boxes.Count && !boxes.GetBox(last + 1).RunStart && sameMark(i, last + 1))
        ++last;
}

} // namespace

bool TzpSmartTags::MarkAt(int32_t x, int32_t y, TzpSmartTagMark &mark)
{
    TzpDocumentLockGuard lock(Editor->DocumentLock);
    for (TzpTextNode *line : Editor->TextNodes()) {
        const int32_t ax = line->AbsoluteLeft(), ay = line->AbsoluteTop();
        // Bounds are half-open: a line at 10 with height 20 covers rows 10 to 29.
        if (y < ay || y >= ay + line->Height || x < ax || x >= ax + line->Width)
            continue;
        const TzpLineObjects &boxes = line->Boxes;
        for (int i = 0; i < boxes.Count; ++i) {
            const TzpLineBox &box = boxes.GetBox(i);
            if (box.Kind != zpBoxChar || !box.Element || !TzpDataChunk::IsCharAnnotated(box.Element))
                continue;
            if (x < ax + box.X || x >= ax + box.X + box.Width)
                continue;
            int first = i, last = i;
            runAround(boxes, i, first, last);
            mark = TzpSmartTagMark{};
            mark.Owner = box.Element->AnnotationOwner;
            mark.Group = box.Element->AnnotationGroup;
            // Element needs no null test here: box i was tested above, and sameMark admits no box
            // without an element.
            for (int k = first; k <= last; ++k)
                mark.Text += boxes.GetBox(k).Element->Char;
            // Ids are kept rather than pointers, so ReplaceMark can look the characters up again
            // after the document has changed.
            mark.FirstId = boxes.GetBox(first).Element->Id;
            mark.LastId = boxes.GetBox(last).Element->Id;
            int32_t top = ay + boxes.GetBox(first).Y, bottom = top;
            // Boxes of a run may differ in height, so top and bottom take in all of them. The
            // edges are inclusive: ax 10, X 5 and width 4 give a right edge of 18.
            for (int k = first; k <= last; ++k) {
                top = std::min(top, ay + boxes.GetBox(k).Y);
                bottom = std::max(bottom, ay + boxes.GetBox(k).Y + boxes.GetBox(k).Height - 1);
            }
            mark.Rect = TRect{ax + boxes.GetBox(first).X, top,
                              ax + boxes.GetBox(last).X + boxes.GetBox(last).Width - 1, bottom};
            return true;
        }
    }
    return false;
}

bool TzpSmartTags::ExecuteAt(int32_t x, int32_t y)
{
    TzpSmartTagMark mark;
    if (!Worker || !MarkAt(x, y, mark))
        return false;
    // The mark is stored before the action runs, so the handler can read it through LastMark.
    // MarkAt's lock has been released by then.
    m_lastMark = mark;
    return Worker->ExecuteSmartTag(mark.Owner, mark.Text, mark.Rect, TPoint{x, y});
}

bool TzpSmartTags::ReplaceMark(const TzpSmartTagMark &mark, const QString &replacement)
{
    TzpDocumentLockGuard lock(Editor->DocumentLock);
    if (Editor->ReadOnly)
        return false;
    // The mark's characters must still be there and still spell the marked text.
    QString text;
    // Text is gathered from FirstId to LastId, across lines if need be. If either id is gone, or
    // the last comes before the first, complete stays false and nothing is replaced.
    bool inside = false, complete = false;
    for (TzpTextNode *line : Editor->TextNodes()) {
        for (TzpChunkElement *e = line->LineChunk ? line->LineChunk->First : nullptr; e && !complete; e = e->Next) {
            if (e->Kind != zpElementChar)
                continue;
            if (e->Id == mark.FirstId)
                inside = true;
            if (inside)
                text += e->Char;
            if (inside && e->Id == mark.LastId)
                complete = true;
        }
        if (complete)
            break;
    }
    // The comparison also catches edits between the two ends: a mark on "teh" that has become
    // "texh" is refused.
    if (!complete || text != mark.Text)
        return false;
    zpTextRange::Select(*Editor, mark.FirstId, mark.LastId);
    // This takes the document lock again under the guard above, so the lock must allow nesting on
    // one thread.
    zpTextRange::ReplaceSelection(*Editor, replacement);
    return true;
}

void TzpSmartTags::ClearMarksOfWord(int32_t group, const QString &word)
{
    TzpDocumentLockGuard lock(Editor->DocumentLock);
    for (TzpTextNode *line : Editor->TextNodes()) {
        const TzpLineObjects &boxes = line->Boxes;
        for (int i = 0; i < boxes.Count; ++i) {
            const TzpLineBox &box = boxes.GetBox(i);
            if (box.Kind != zpBoxChar || !box.Element || !TzpDataChunk::IsCharAnnotated(box.Element) ||
                box.Element->AnnotationGroup != group)
                continue;
            // The run is measured before any mark is cleared, because runAround compares the marks
            // themselves.
            int first = i, last = i;
            runAround(boxes, i, first, last);
            QString text;
            for (int k = first; k <= last; ++k)
                text += boxes.GetBox(k).Element->Char;
            // The match is exact, including case, and covers the whole run: clearing "test" leaves
            // "Test" and "tests" marked.
            if (text == word)
                for (int k = first; k <= last; ++k)
                    TzpDataChunk::ClearCharAnnotation(boxes.GetBox(k).Element);
            i = last;
        }
    }
    Editor->RequestRepaint();
    Editor->ProcessPendingUpdates();
}

// ---- painting ---------------------------------------------------------------------------------

void PaintSmartTagMarks(TzpAbstractCanvas &canvas, const TzpTextNode &node, int32_t absLeft,
                        int32_t absTop)
{
    const TzpLineObjects &boxes = node.Boxes;
    // The pen is shared with the rest of the painting, so its colour and style are saved here and
    // put back at the end.
    const TColor saved = canvas.GetPen().Color;
    const TPenStyle savedStyle = canvas.GetPen().Style;
    canvas.GetPen().Color = TColor(0x0000FF); // red
    canvas.GetPen().Style = psSolid;
    for (int i = 0; i < boxes.Count; ++i) {
        const TzpLineBox &box = boxes.GetBox(i);
        if (box.Kind != zpBoxChar || !box.Element || !TzpDataChunk::IsCharAnnotated(box.Element))
            continue;
        int first = i, last = i;
        runAround(boxes, i, first, last);
        const int32_t left = absLeft + boxes.GetBox(first).X;
        const int32_t right = absLeft + boxes.GetBox(last).X + boxes.GetBox(last).Width;
        int32_t bottom = 0;
        for (int k = first; k <= last; ++k)
            bottom = std::max(bottom, boxes.GetBox(k).Y + boxes.GetBox(k).Height);
        // A wave two pixels high in the descent, just under the baseline.
        const int32_t low = std::min(absTop + bottom, absTop + node.Height) - 1;
        const int32_t high = low - 2;
        canvas.MoveTo(left, low);
        // Each step goes two pixels right and changes level. With left 0, right 5, low 20 and high
        // 18 the line runs from (0,20) to (2,18), (4,20) and (5,18); the last step is cut short at
        // the right edge.
        for (int32_t x = left; x < right;) {
            const int32_t next = std::min(x + 2, right);
            canvas.LineTo(next, ((x - left) / 2) % 2 == 0 ? high : low);
            x = next;
        }
        // Continuing after the run draws it once instead of once per character.
        i = last;
    }
    canvas.GetPen().Color = saved;
    canvas.GetPen().Style = savedStyle;
}

// ---- text ranges ------------------------------------------------------------------------------

namespace zpTextRange {

void PlaceCaretBefore(TzpHTMLEditBase &editor, int32_t id)
{
    TzpMessage place(zpRouteDirect, zpEdit::PlaceCaret, nullptr);
    place.ElementId = id;
    place.Bool1 = false;
    place.Bool2 = false;
    editor.EditDocument(place, false, false);
}

// The first call drops any earlier selection and sets the fixed end; the second extends from there
// past the last character, so both end characters are included. Equal ids select one character.
void Select(TzpHTMLEditBase &editor, int32_t firstId, int32_t lastId)
{
    PlaceCaretBefore(editor, firstId);
    TzpMessage extend(zpRouteDirect, zpEdit::PlaceCaret, nullptr);
    extend.ElementId = lastId;
    extend.Bool1 = true; // extend the selection
    extend.Bool2 = true; // after the character
    editor.EditDocument(extend, false, false);
}

void ReplaceSelection(TzpHTMLEditBase &editor, const QString &text)
{
    TzpDocumentLockGuard lock(editor.DocumentLock);
    // Without a selection nothing is inserted, so the text cannot land at a bare caret.
    if (editor.ReadOnly || !editor.HasSelection())
        return;
    if (text.isEmpty()) {
        TzpMessage erase(zpRouteDirect, zpEdit::DeleteSelection, nullptr);
        editor.EditDocument(erase, true);
        return;
    }
    // With a selection the typed text takes a snapshot of its own: one undo step.
    editor.InsertTextAtCaret(text);
}

} // namespace zpTextRange
