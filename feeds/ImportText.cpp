/*
 * Reduces mail, saved pages and documents to plain text through two steps used in varying order:
 * picking out word-like runs and cutting text into sentences. Mail text leaves through OnProgress,
 * while the searches append to the shared results list. Nothing here clears that list, so repeated
 * searches on one object accumulate.
 */
#include "feeds/ImportText.h"

#include "core/FileUtils.h"
#include "core/Stringutils.h"
#include "feeds/MailFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QStringList strippedElements = {QStringLiteral("!doctype"), QStringLiteral("head"), QStringLiteral("script"),
                                      QStringLiteral("style"), QStringLiteral("--")};

QString sentenceLines(TStringutils &utils, const QString &text)
{
    TStringList sentences = utils.ExtractSentences(text);
    // The line break must be set before Text() joins the sentences with it. Text() also ends the
    // last line with one, which is cut off: "a.", "b." becomes "a.\r\nb.".
    sentences.LineBreak = QStringLiteral("\r\n");
    QString out = sentences.Text();
    if (out.endsWith(QLatin1String("\r\n")))
        out.chop(2);
    return out;
}

void writeResults(const TStringList &results, const QString &fileName)
{
    try {
        results.SaveToFile(fileName);
    } catch (const Exception &) {
        // the collected texts were handed over already; the copy on disk is a convenience
    }
}

} // namespace

// --- TImportText ---

TImportText::TImportText() : m_wordExpression(QStringLiteral(R"(([a-zA-Z]|){1,1}[a-z\.\?]{4,25})")) {}

TImportText::~TImportText() = default;

TStringutils &TImportText::utils()
{
    // Created on first use, then kept for the later calls on this object.
    if (!m_utils)
        m_utils = std::make_unique<TStringutils>();
    return *m_utils;
}

QString TImportText::ExtractWords(const QString &text)
{
    QStringList words;
    // Matches are greedy and ignore word boundaries. "This cat likes mats." gives "likes mats.":
    // "cat" is too short, and "This" fails because only three lower-case letters follow its
    // capital, whereas "this" would pass. A run of 30 lower-case letters splits into 26 and 4.
    for (auto it = m_wordExpression.globalMatch(text); it.hasNext();)
        words << it.next().captured(0).trimmed();
    return words.join(u' ');
}

QString TImportText::ReadTextFile(const QString &fileName)
{
    return sentenceLines(utils(), ExtractWords(TFileUtils::LoadFileToString(fileName)));
}

QString TImportText::ReadHtmlFile(const QString &fileName)
{
    return utils().StripHtml(TFileUtils::LoadFileToString(fileName), strippedElements);
}

void TImportText::ImportOutlookFolder()
{
    QString text;
    int counter = 0;
    totalItems = 0;
    try {
        const QList<plat::MailFolder> folders = plat::CollectMailFolders(mailFolder);
        // The total is summed before any mail is read, so that progress has a fixed maximum.
        // Folders of 300 and 400 mails give 700, capped to 500.
        for (const plat::MailFolder &folder : folders)
            totalItems += folder.count;
        if (totalItems > MaxMailItems)
            totalItems = MaxMailItems;
        for (const plat::MailFolder &folder : folders) {
            // The counter runs across folders: after 300 mails from the first, the second may add
            // 200, and further folders are not opened.
            if (counter >= MaxMailItems)
                break;
            try {
                plat::ReadMailFolder(folder, [&](const plat::MailText &mail) {
                    QString body = mail.body;
                    if (mail.bodyIsHtml)
                        body = utils().StripHtml(body, strippedElements);
                    text += u' ' + mail.subject + u' ' + body;
                    ++counter;
                    // The handler gets all the text so far, not just the last ten mails, so it
                    // should replace what it holds rather than append. With 20 mails it is called
                    // at 10, at 20, and once more with 20 after the loop.
                    if (counter % 10 == 0 && OnProgress)
                        OnProgress(this, counter, QStringLiteral("Importing outlook"), text, totalItems);
                    // Becomes false at the mail that fills the limit, which asks the folder reader
                    // to stop.
                    return counter < MaxMailItems;
                });
            } catch (const std::exception &) {
                // a folder that cannot be read is passed over
            }
        }
    } catch (const std::exception &) {
        // the text collected so far is still handed over
    }
    if (!text.isEmpty() && OnProgress)
        OnProgress(this, counter, QStringLiteral("Importing outlook"), text, totalItems);
}

// --- searches ---

TCustomSearch::TCustomSearch() = default;
TCustomSearch::~TCustomSearch() = default;

void TSearchIECache::searchOne(const QString &pattern)
{
    if (cacheFolder.isEmpty())
        return;
    const std::unique_ptr<TStringList> files = TFileUtils::FindFilesRecursive(cacheFolder, pattern);
    TStringutils utils;
    for (int i = 0; i < files->Count(); ++i) {
        const QString file = files->Strings(i);
        int index;
        // m_done outlives the single pattern, so a file matching both "*.htm*" and "*.html" is
        // read for the first one and passed over for the second.
        if (!m_done.Find(file, index)) {
            // Noted before reading, so a file that fails is not tried again under a later pattern.
            m_done.Add(file);
            QString text;
            try {
                text = sentenceLines(utils, m_import.ReadHtmlFile(file));
            } catch (const std::exception &) {
                text.clear();
            }
            // Added outside the try block: a failed file still takes its place as an empty entry.
            results.Add(text);
        }
        // The position counts from 0 and restarts for each pattern; three files report 0, 1, 2.
        // Files passed over are reported too.
        if (OnProgress)
            OnProgress(this, files->Count(), i);
    }
}

TStringList &TSearchIECache::Search(const QString &pattern)
{
    // Find does a binary search and needs the list sorted. Case matters because paths that differ
    // only in case can be different files.
    m_done.SetSorted(true);
    m_done.SetDuplicates(TDuplicates::dupIgnore);
    m_done.SetCaseSensitive(true);
    searchOne(pattern);
    // Runs after each pattern and writes the whole accumulated list, so the last write contains
    // the earlier patterns' texts as well.
    writeResults(results, QStringLiteral("alltext_html_ie_cache.txt"));
    return results;
}

int TSearchIECache::SearchAll(const TStringList &patterns)
{
    for (const QString &pattern : patterns)
        Search(pattern);
    return results.Count();
}

TStringList &TSearchHardDrive::Search(const QString &pathWithPattern)
{
    // "docs/a*.txt" splits into the folder "docs" and the filter "a*.txt". Sub-folders are not
    // entered.
    const QFileInfo info(pathWithPattern);
    const QDir dir = info.dir();
    const QStringList names = dir.entryList(QStringList{info.fileName()}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        try {
            results.Add(m_import.ReadTextFile(dir.filePath(name)));
        } catch (const std::exception &) {
            // The empty entry keeps the new results in step with the sorted file names.
            results.Add(QString());
        }
    }
    return results;
}

int TSearchHardDrive::SearchAll(const TStringList &)
{
    return 0;
}

void TSearchHardDrive::ReadFiles(const TStringList &files, const TStringList &extensions)
{
    const QString logFile = QStringLiteral("logfile.txt");
    // Decided once, before the loop; a log file created during the run does not switch logging on.
    const bool logging = QFile::exists(logFile);
    TStringList log;
    // The earlier lines are loaded first because saving rewrites the whole file; new entries
    // follow them.
    if (logging)
        log.LoadFromFile(logFile);
    if (OnProgress)
        OnProgress(this, files.Count(), 1);
    TStringutils utils;
    for (int i = 0; i < files.Count(); ++i) {
        const QString &file = files[i];
        const QString extension = QFileInfo(file).suffix().toLower();
        // The suffix is what follows the last dot: "Notes.TXT" is looked up as "txt", "a.tar.gz"
        // as "gz".
        if (extensions.IndexOf(extension) < 0) {
            log.Add(QStringLiteral("SKIPPED - ") + file);
        } else {
            QString text = TFileUtils::LoadFileToString(file);
            if (TStringutils::IsHtml(text))
                text = utils.StripHtml(text, strippedElements);
            // The reverse order of ReadTextFile: sentences are cut first, then ExtractWords joins
            // its matches with blanks, so the line breaks vanish and each result is a single line.
            text = sentenceLines(utils, text);
            log.Add(QStringLiteral("DONE - ") + file);
            results.Add(m_import.ExtractWords(text));
        }
        // Saved after each file, so that when a later file raises, the log still shows how far the
        // run came. In that case "alltext.txt" is not written.
        if (logging)
            log.SaveToFile(logFile);
        if (OnProgress)
            OnProgress(this, files.Count(), i + 1);
    }
    writeResults(results, QStringLiteral("alltext.txt"));
}
