#pragma once
// Shared pieces of the smart-tag tests: a control whose worker runs, waiting (with a bound, so a
// fault fails instead of hanging) for the worker, and the marked words of the document.
#include "htmledit/zpHtmlEdit.h"
#include "htmledit/zpNodes.h"
#include "htmledit/zpSmartTags.h"
#include "tests/htmledit/editor/TestHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <thread>

namespace smarttags_test {

inline bool waitUntil(const std::function<bool()> &condition, int boundMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > boundMs)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The worker has nothing left to do: every block's key is processed (a pass that analysed
// nothing more) — seen as the analysed count standing still while the work is done.
inline bool waitForBlocks(TzpHTMLEditBase &edit, int count)
{
    return waitUntil([&] { return edit.SmartTags->Worker->AnalysedBlocks.load() >= count; });
}

// The runs of marked characters in document order, each as its text.
inline QStringList markedRuns(TzpHTMLEditBase &edit, int32_t group = -1)
{
    TzpDocumentLockGuard lock(edit.DocumentLock);
    QStringList runs;
    for (TzpTextNode *line : edit.TextNodes()) {
        if (!line->LineChunk)
            continue;
        QString run;
        for (TzpChunkElement *e = line->LineChunk->First; e; e = e->Next) {
            if (e->Kind != zpElementChar)
                continue;
            const bool marked = TzpDataChunk::IsCharAnnotated(e) && (group < 0 || e->AnnotationGroup == group);
            if (marked) {
                run += e->Char;
            } else if (!run.isEmpty()) {
                runs << run;
                run.clear();
            }
        }
        if (!run.isEmpty())
            runs << run;
    }
    return runs;
}

} // namespace smarttags_test
