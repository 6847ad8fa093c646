#include "feeds/SaveNewItemsThread.h"

#include "core/FileUtils.h"
#include "core/Stringutils.h"
#include "core/ThreadSafeStringList.h"
#include "core/sqlite/SQLite.h"
#include "core/model/qxRSSItem.h"
#include "core/store/clsSQLite.h"
#include "feeds/UpdateAnalysis.h"
#include "feeds/qxFollowLinks.h"

#include <QFile>
#include <QScopeGuard>

namespace {

// The sentences of a plain text, one a line.
QString sentencesOf(TStringutils &strings, const QString &text)
{
    if (text.trimmed().isEmpty())
        return QString();
    const TStringList sentences = strings.ExtractSentences(text);
    QStringList lines;
    for (int i = 0; i < sentences.Count(); ++i)
        lines << sentences[i];
    return lines.join(QStringLiteral("\r\n")).trimmed();
}

} // namespace

TSaveNewItemsThread::TSaveNewItemsThread(const QString &databasePath, int scoreWeight, IUpdateAnalyser *textAnalyser,
                                         TThreadSafeStringList *newItems)
    : TProgressThread(true), scoreWeight(scoreWeight), m_databasePath(databasePath), m_textAnalyser(textAnalyser),
      m_newItems(newItems)
{
}

TSaveNewItemsThread::~TSaveNewItemsThread()
{
    if (Started() && !Finished()) {
        Terminate();
        WaitFor();
    }
    if (m_checkpoint.joinable())
        m_checkpoint.join();
    m_learner.reset();
    m_store.reset();
    if (!m_vocaBaseFile.isEmpty())
        QFile::remove(m_vocaBaseFile);
}

namespace {

// Pages of the "-wal" file (4 KB each) after which a commit of the saving thread checkpoints: past
// what an update of some 20,000 articles writes, so such an update checkpoints once, at its end
// (a checkpoint in between waits for the disk as long, and copies again the index pages the
// later commits change), while the file of a far larger save still stays bounded.
constexpr int CheckpointPages = 32768;

} // namespace

int TSaveNewItemsThread::StepFor(int count) { return qBound(10, count / 100, 50); }

void TSaveNewItemsThread::Execute()
{
    if (analyseText && m_textAnalyser) {
        m_vocaBaseFile = TFileUtils::CreateTempFileName(QStringLiteral(".txt"));
        m_learner = m_textAnalyser->NewLearner(m_vocaBaseFile);
    }
    ReportProgress(QStringLiteral("About to save"), 1, 0);

    const int n = m_newItems->Count();
    if (n == 0) {
        // Nothing new (every feed unchanged): no store to open, no transaction to commit, no
        // checkpoint; the update's vocabulary base is handed over as always.
        savedCount = 0;
        if (OnVocaBase)
            OnVocaBase(analyseText && m_learner ? m_learner->VocaBase() : nullptr);
        return;
    }
    TqxFollowLinks links;
    TStringutils strings;
    auto store = std::make_unique<TqxSQLite>(m_databasePath);
    // A checkpoint copies the "-wal" file into the database and waits for the disk twice: here
    // once per 128 MB of saved articles rather than per SQLite's 4 MB, and once at the end (below),
    // so that no other connection's next commit pays for this save.
    TSQLite &connection = store->Connection();
    TqxSQLite &articles = *store;
    connection.SetAutoCheckpoint(CheckpointPages);
    m_store = std::move(store);
    m_store->BeginTransaction();
    const int step = StepFor(n);
    int saved = 0;
    // The table is asked which of the next articles it holds once for up to 50 of them, not once
    // for each; again after each commit (which ends those answers), from the article at hand.
    int prefetchedUntil = 0;
    auto prefetchFrom = [&](int first) {
        QStringList guids;
        int k = first;
        for (; k < n && guids.size() < TqxSQLite::PrefetchGuids; ++k)
            guids << static_cast<TqxRSSItem *>(m_newItems->GetObject(k))->guid;
        articles.PrefetchItemGuids(guids);
        prefetchedUntil = k;
    };
    for (int i = 0; i < n; ++i) {
        try {
            QString text;
            if (saved % step == 0)
                ReportProgress(QStringLiteral("Processing... (%1 of %2)").arg(i).arg(n), n, i);
            if (i >= prefetchedUntil)
                prefetchFrom(i);
            auto *item = static_cast<TqxRSSItem *>(m_newItems->GetObject(i));
            if (m_store->ItemExists(item->guid))
                continue;
            // The run holds its articles' long texts packed: back for the save and the analysis,
            // dropped again afterwards (this thread does not change them).
            item->UnpackTexts();
            const auto repack = qScopeGuard([item] { item->DropUnpackedTexts(); });
            ++saved;
            if (saved % step == 0) {
                ReportProgress(QStringLiteral("Saving... (%1 of %2)").arg(i).arg(n), n, i);
                m_store->CommitTransaction();
                m_store->BeginTransaction();
                prefetchFrom(i); // SaveItem asks again for this one after a commit
            }
            if (analyseText) {
                if (item->description.size() < 100 && followPermalink) {
                    if (item->url.right(3).compare(QLatin1String("mp3"), Qt::CaseInsensitive) != 0) {
                        ReportProgress(QStringLiteral("Downloading... ") + item->url, n, i);
                        item->permalinksource = links.GetPage(item->url, true);
                        item->permalinksource = sentencesOf(strings, strings.StripHtmlTags(item->permalinksource));
                        text = item->title + QLatin1Char(' ') + item->description + QLatin1Char(' ')
                               + item->permalinksource;
                        ReportProgress(QStringLiteral("Processing... (%1 of %2)").arg(i).arg(n), n, i);
                    }
                } else {
                    text = item->description;
                }
            }
            m_store->SaveItem(item, publishDateFlag);
            if (!text.isEmpty() && m_learner)
                m_learner->AnalyseText(text, scoreWeight);
        } catch (...) {
            // one article that fails is skipped; the transaction goes on
        }
    }
    m_store->CommitTransaction();
    // The checkpoint runs beside what follows the save (the scoring reads the new articles from
    // the "-wal" file meanwhile), on a thread of its own joined when this thread object goes. The
    // connection stays open until then: closing it could be the last close of the file, which
    // takes the file for itself while it folds the "-wal" file in.
    m_checkpoint = std::thread([&connection] {
        try {
            connection.CheckpointPassive();
        } catch (...) {
            // not done now, the next commit of any connection checkpoints
        }
    });
    savedCount = saved;
    if (OnVocaBase)
        OnVocaBase(analyseText && m_learner ? m_learner->VocaBase() : nullptr);
}
