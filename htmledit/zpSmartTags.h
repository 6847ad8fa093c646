#pragma once
// Smart tags: marks that recognisers (handlers) put on words of the editor's text. A worker
// thread walks the document block by block while the main thread leaves it alone, collects each
// changed block's text and words, and hands the block to a second thread that runs the enabled
// handlers on a copy of the text; results come back to the worker, which delivers them (marks
// on the characters) while it still holds the document, and the editor repaints.
//
// The worker reads the document only while it holds the document mutex and gives it up at the
// next node boundary when the main thread asks for it. A block whose analysis was interrupted is
// dropped unseen: its results are never delivered, so an edit made meanwhile cannot be marked
// with results computed for the text before it. Marks live on the character elements, so they
// move with their characters when the text around them changes.
#include "htmldoc/zpCommonData.h"
#include "htmldoc/zpGeometry.h"
#include "htmledit/zpThreads.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TzpHTMLEditBase;
class TzpDocumentNode;
class TzpTextNode;
class TzpAbstractCanvas;
class TzpWindow;
struct TzpChunkElement;
class TzpSmartTagAnalysisBlock;

// What a handler's action receives: the marked text and the mark's owner.
struct TzpSmartTagInfo {
    QString Text;
    void *Interface = nullptr;
};

// A result a handler queues during analysis; it names the handler that receives it.
struct TzpSmartTagResult {
    virtual ~TzpSmartTagResult() = default;
    int32_t HandlerId = 0;
};

class TzpSmartTagHandler {
public:
    virtual ~TzpSmartTagHandler() = default;
    // Runs on the analysis thread: reads the block's copied text and words, may queue results.
    // It must not touch the document.
    virtual void AnalyseBlock(TzpSmartTagAnalysisBlock &block) = 0;
    // Runs on the worker while it holds the document, for each result naming this handler.
    virtual void DeliverResult(TzpSmartTagAnalysisBlock &block, TzpSmartTagResult &result) = 0;
    // Runs on the main thread when the user right-clicks a mark of this handler.
    virtual void Execute(const TzpSmartTagInfo &info, const TPoint &point, const TRect &markRect) = 0;

    int32_t Id = 0;
    QImage Icon;
    std::atomic<bool> Enabled{true};
};

class TzpSmartTagHandlerList {
public:
    explicit TzpSmartTagHandlerList(bool ownsHandlers) : m_owns(ownsHandlers) {}
    ~TzpSmartTagHandlerList();
    TzpSmartTagHandlerList(const TzpSmartTagHandlerList &) = delete;
    TzpSmartTagHandlerList &operator=(const TzpSmartTagHandlerList &) = delete;

    // Registration; the list takes the handler over when it owns its handlers.
    void Add(TzpSmartTagHandler *handler);
    int Count() const { return int(m_handlers.size()); }
    TzpSmartTagHandler *GetHandler(int index) const { return m_handlers[size_t(index)]; }
    TzpSmartTagHandler *FindById(int32_t id) const;
    int IndexOfId(int32_t id) const;
    bool Contains(const void *handler) const;

private:
    std::vector<TzpSmartTagHandler *> m_handlers;
    bool m_owns;
};

// One block's text, as the worker collected it, for the handlers.
class TzpSmartTagAnalysisBlock {
public:
    explicit TzpSmartTagAnalysisBlock(TzpHTMLEditBase *editor) : Editor(editor) {}
    ~TzpSmartTagAnalysisBlock() = default;
    TzpSmartTagAnalysisBlock(const TzpSmartTagAnalysisBlock &) = delete;
    TzpSmartTagAnalysisBlock &operator=(const TzpSmartTagAnalysisBlock &) = delete;

    // Takes the text of the node's own lines (its text-node children), one fragment each.
    void Collect(TzpDocumentNode *node);
    // A line's text (leading blanks removed, a blank after a line break) with the character
    // element of each position (none for an added blank), and the line's text fingerprint.
    void AddFragment(TzpTextNode *node, const QString &text, uint32_t fingerprint,
                     std::vector<TzpChunkElement *> chars);
    // Splits the words before the analysis.
    void PrepareWords();
    // Splits the fragments into words (maximal runs of non-separators, never across fragments).
    void SplitWords();
    // Clears the block's marks other than those of group Value, then hands each result to its
    // handler.
    void DeliverResults(TzpSmartTagHandlerList &handlers);
    void QueueResult(std::unique_ptr<TzpSmartTagResult> result);
    static bool IsSeparator(QChar c);

    // A word's text.
    QString WordText(const TzpWordRecord &word) const;
    // The characters at a fragment's 1-based positions first..last; false when one is missing.
    bool CharRange(int fragment, int first, int last, TzpChunkElement *&from,
                   TzpChunkElement *&to) const;
    // Whether the block's analysis has been cancelled (a handler may stop early).
    bool IsCancelled() const { return Cancelled.load(); }

    TzpHTMLEditBase *Editor;
    TzpDocumentNode *Node = nullptr;
    uint32_t Key = 0; // the sum of the lines' fingerprints, wrapping
    QString Text;
    QStringList Fragments;
    std::vector<TzpTextNode *> FragmentNodes;
    std::vector<std::vector<TzpChunkElement *>> FragmentChars;
    int32_t Value = 0;
    TzpWordList Words;
    std::deque<std::unique_ptr<TzpSmartTagResult>> Results;
    std::atomic<bool> Cancelled{false};
};

// The thread that runs the handlers on one block at a time.
class TzpSmartTagBlockAnalysisThread {
public:
    // Starts at once.
    explicit TzpSmartTagBlockAnalysisThread(TzpSmartTagHandlerList &handlers);
    ~TzpSmartTagBlockAnalysisThread();
    TzpSmartTagBlockAnalysisThread(const TzpSmartTagBlockAnalysisThread &) = delete;
    TzpSmartTagBlockAnalysisThread &operator=(const TzpSmartTagBlockAnalysisThread &) = delete;

    void Start(std::unique_ptr<TzpSmartTagAnalysisBlock> block);
    // The block goes on belonging to this thread, which frees it.
    void Cancel();
    void Stop();
    void WaitFor();
    // The analysed block back, after Done.
    std::unique_ptr<TzpSmartTagAnalysisBlock> TakeBlock();

    TzpEvent StopEvent{true}, Ready{true}, Go{true}, CancelEvent{true}, Done{true};

private:
    void execute();

    TzpSmartTagHandlerList &m_handlers;
    std::mutex m_blockLock;
    std::unique_ptr<TzpSmartTagAnalysisBlock> m_block;
    std::atomic<bool> m_terminated{false};
    std::thread m_thread;
};

// The worker, one per editor.
class TzpSmartTagThread {
public:
    // Made suspended: Resume starts it.
    explicit TzpSmartTagThread(TzpHTMLEditBase *editor);
    ~TzpSmartTagThread();
    TzpSmartTagThread(const TzpSmartTagThread &) = delete;
    TzpSmartTagThread &operator=(const TzpSmartTagThread &) = delete;

    void Resume();
    bool Started() const { return m_thread.joinable(); }
    void Stop();
    // Forgets every analysed block: the whole document is analysed again.
    void ResetProcessed();
    // Main thread, holding the document: the block at the caret is analysed again.
    void InvalidateCurrentBlock();
    static uint32_t ComputeKey(TzpHTMLEditBase *editor, TzpDocumentNode *node);
    QImage GetHandlerIcon(int32_t id) const;
    // Main thread: runs the action of the mark's handler; false when the mark's owner is no
    // handler of this worker.
    bool ExecuteSmartTag(void *owner, const QString &text, const TRect &markRect, const TPoint &point);

    TzpSmartTagHandlerList Handlers{true};
    // Set after a walk that analysed a block; the editor's timer repaints and clears it.
    std::atomic<bool> Changed{false};
    std::atomic<bool> Running{false};
    // Blocks analysed and delivered since the start (for tests and diagnostics).
    std::atomic<int> AnalysedBlocks{0};

private:
    void execute();
    // True when interrupted.
    bool walkDocument();
    bool walkNode(TzpWindow *node, bool &changed);
    bool analyseBlock(TzpDocumentNode *node);
    bool interrupted();

    TzpHTMLEditBase *m_editor;
    std::mutex m_keysLock;
    TzpSortedLongWordList m_processed{true, true, 50, 8};
    TzpEvent m_work{false};
    TzpEvent m_stop{true};
    std::atomic<bool> m_terminated{false};
    std::unique_ptr<TzpSmartTagBlockAnalysisThread> m_analysis;
    std::thread m_thread;
};

// A mark under the mouse: its run of characters and where it is.
struct TzpSmartTagMark {
    void *Owner = nullptr;
    int32_t Group = 0;
    QString Text;
    int32_t FirstId = 0, LastId = 0; // element ids of its first and last character
    TRect Rect{};                    // document coordinates, inclusive
};

// The editor's smart-tag property group and the machinery behind it.
class TzpSmartTags : public QObject {
public:
    explicit TzpSmartTags(TzpHTMLEditBase *editor);
    ~TzpSmartTags() override;

    bool Enabled() const { return m_enabled; }
    // Before the editor is loaded only: a disabled group never starts the worker.
    void SetEnabled(bool value) { m_enabled = value; }
    bool Active() const { return m_enabled && Worker && Worker->Started(); }
    // Registers a handler (the worker owns it).
    void AddHandler(TzpSmartTagHandler *handler);

    // Called by the editor.
    void EditorLoaded();
    void DocumentLoaded();
    void TextChanged();
    void Shutdown();
    // The repaint after a walk that changed marks (the 100 ms timer calls it; tests may too).
    void Poll();

    // The mark under a document point, on the main thread; false when there is none.
    bool MarkAt(int32_t x, int32_t y, TzpSmartTagMark &mark);
    // A right-click at a document point: runs the action of the mark there.
    bool ExecuteAt(int32_t x, int32_t y);
    // The mark whose action ran last.
    const TzpSmartTagMark &LastMark() const { return m_lastMark; }
    // Main thread: replaces the characters of the mark by the text as one undoable edit; false
    // when the mark's characters are gone or changed.
    bool ReplaceMark(const TzpSmartTagMark &mark, const QString &replacement);
    // Main thread: takes the marks of the group off every run whose text is the word.
    void ClearMarksOfWord(int32_t group, const QString &word);

    TzpHTMLEditBase *Editor;
    std::unique_ptr<TzpSmartTagThread> Worker;

private:
    bool m_enabled = true;
    QTimer m_timer;
    TzpSmartTagMark m_lastMark;
};

// Wavy lines under the marked runs of a laid-out line (the text node calls it when it paints).
void PaintSmartTagMarks(TzpAbstractCanvas &canvas, const TzpTextNode &node, int32_t absLeft,
                        int32_t absTop);

// Selecting and replacing characters of the document by their element ids, as the spell
// checker of the control and the smart tags' actions do it.
namespace zpTextRange {
// Selects the characters first..last (element ids, in document order).
void Select(TzpHTMLEditBase &editor, int32_t firstId, int32_t lastId);
// Puts the caret before the character (no selection).
void PlaceCaretBefore(TzpHTMLEditBase &editor, int32_t id);
// Replaces the selection by the text (deletes it for an empty text) as one undoable edit.
void ReplaceSelection(TzpHTMLEditBase &editor, const QString &text);
} // namespace zpTextRange
