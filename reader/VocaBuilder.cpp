/*
 * Reads the user's mail, saved web pages and documents on worker threads and feeds the text to an
 * analyser. The Execute of each thread gathers text in its own way, then uses the inherited
 * Analyse for the text and Report for the progress. Flags, folders and the analyser must be set
 * before the thread starts, because Execute reads them without a lock. The analysing loops test
 * Terminated between items, so a stop takes effect after the current text. The free functions at
 * the end turn reports into step labels and look up the default folders.
 */
#include "reader/VocaBuilder.h"

#include "core/FileUtils.h"
#include "core/Stringutils.h"
#include "feeds/ImportText.h"
#include "feeds/MimeMessage.h"
#include "feeds/VocaBaseAnalyser.h"
#include "platform/os/SpecialFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>

// --- TAnalyseThread ---

TAnalyseThread::TAnalyseThread() : TThread(true) {}

// Stopping the thread here would be too late, since the derived members that Execute uses are gone
// by then. Each derived class therefore stops the thread in its own destructor.
TAnalyseThread::~TAnalyseThread() = default;

void TAnalyseThread::Report(int aStep, int aMaximum, int aPosition, const QString &aText)
{
    // Written on the worker thread, and also when no handler is set, so the fields hold the last
    // report either way.
    step = aStep;
    maximum = aMaximum;
    position = aPosition;
    text = aText;
    if (!OnProgress)
        return;
    // The values are captured by reference, which works only because Synchronize returns after the
    // main thread has run the call. The worker stands still meanwhile, so a slow handler slows the
    // reading.
    Synchronize([&] { OnProgress(this, aStep, aText, aPosition, aMaximum); });
}

void TAnalyseThread::Analyse(const QString &text, int weight)
{
    // Without an analyser a thread still reads and reports; its texts are simply dropped here.
    if (!analyser || text.isEmpty())
        return;
    try {
        analyser->Analyse(text, weight, 0, true);
    } catch (const std::exception &) {
        // one text that cannot be analysed does not end the step
    }
}

// --- TEmailThread ---

TEmailThread::TEmailThread()
{
    lastReport = plat::Now();
}

TEmailThread::~TEmailThread()
{
    // Execute uses this class's members: stop it before they go.
    if (Started() && !Finished()) {
        // Terminate only sets the flag that the loops test; WaitFor then blocks until Execute has
        // returned. A thread that was never started has nothing to wait for.
        Terminate();
        WaitFor();
    }
}

QString TEmailThread::TimeLeftText(double days)
{
    // Written as a negation so that NaN, which fails every comparison, gives an empty text too.
    if (!(days > 0))
        return QString();
    // The small addition keeps a whole second from being lost when the day fraction comes out
    // slightly low: 4.99999 seconds still count as 5.
    const qint64 seconds = static_cast<qint64>(std::floor(days * 86400.0 + 0.0005));
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds / 60) % 60;
    const qint64 secs = seconds % 60;
    // 4500 seconds split into 1 hour and 15 minutes and come out as 1 * 60 + 15 = 75 minutes.
    // Left-over seconds are dropped, so 150 seconds read "2 minutes".
    if (hours > 0)
        return QString::number(hours * 60 + minutes) + QStringLiteral(" minutes");
    if (minutes > 0)
        return QString::number(minutes) + (minutes == 1 ? QStringLiteral(" minute") : QStringLiteral(" minutes"));
    if (secs > 0)
        return QString::number(secs) + (secs == 1 ? QStringLiteral(" second") : QStringLiteral(" seconds"));
    return QString();
}

// Estimates the whole run from the mean interval between batches. Each interval is scaled by count
// / 10, the number of batches when a batch holds ten messages, and the time already spent is taken
// off. With 200 messages and batches 3 seconds apart the total is 3 * 20 = 60 seconds; 15 seconds
// after startTime, 45 are left.
void TEmailThread::AnalyseBatch(int index, const QString &label, const QString &batch, int count)
{
    try {
        const TDateTime now = Clock();
        durationSum += (now - lastReport) * (count / 10.0);
        ++reports;
        double left = durationSum / reports - (now - startTime);
        // A run that outlasts its estimate would give a negative rest; 0 leaves the time blank in
        // the label.
        if (left < 0)
            left = 0;
        Report(0, count, index,
               label + u'(' + QString::number(index) + u'/' + QString::number(count) + QStringLiteral(") Time left: ") +
                   TimeLeftText(left));
        // Taken after Report, so the time the main thread spends on the progress handler stays out
        // of the next interval, while the analysis that follows is counted.
        lastReport = Clock();
        Analyse(batch, 100);
    } catch (const std::exception &) {
        // a batch that fails is passed over; the next one follows
    }
}

QString TEmailThread::MessageText(const QString &rawMessage)
{
    QString subject, body;
    try {
        const plat::MimeMessage message = plat::MimeMessage::parse(rawMessage.toUtf8());
        subject = message.subject;
        if (message.parts.isEmpty()) {
            body = message.text;
            if (TStringutils::IsHtml(body)) {
                TStringutils utils;
                body = utils.StripHtmlTags(body);
            }
        } else {
            for (const plat::MimeMessage::TextPart &part : message.parts)
                if (part.contentType.compare(QLatin1String("text/plain"), Qt::CaseInsensitive) == 0)
                    body = part.text;
        }
    } catch (const std::exception &) {
        body.clear(); // a message that cannot be read gives its subject alone
    }
    // The leading blank also keeps messages apart, since ReadThunderbird appends these texts
    // directly to one another.
    return u' ' + subject + u' ' + body;
}

void TEmailThread::ReadOutlook()
{
    Report(0, QStringLiteral("Analysing outlook"));
    startTime = Clock();
    TImportText import;
    import.mailFolder = mailFolder;
    // The import hands over the text read so far; only what was added since the last batch is new.
    QString handed;
    import.OnProgress = [&](TImportText *, int done, const QString &, const QString &sofar, int total) {
        if (Terminated())
            return;
        // With "ab" handed over before and "abcd" arriving, only "cd" is analysed. A text that
        // does not continue the earlier one counts as new in full.
        const QString batch = sofar.startsWith(handed) ? sofar.mid(handed.size()) : sofar;
        handed = sofar;
        if (!batch.trimmed().isEmpty())
            AnalyseBatch(done, QStringLiteral("Importing outlook"), batch, total);
    };
    import.ImportOutlookFolder();
}

void TEmailThread::ReadThunderbird()
{
    // Starts the estimate afresh, because a ReadOutlook that ran before leaves its own sum and
    // count in these fields.
    reports = 0;
    durationSum = 0;
    lastReport = Clock();
    startTime = lastReport;
    TStringList folders;
    folders.SetSorted(true);
    // Duplicates are ignored only in a sorted list, so both settings are needed for a folder to be
    // visited once.
    folders.SetDuplicates(TDuplicates::dupIgnore);
    if (!thunderbirdProfiles.isEmpty() && QFileInfo(thunderbirdProfiles).isDir())
        TFileUtils::FindFoldersRecursive(thunderbirdProfiles, folders, 10);
    Report(0, QStringLiteral("importing thunderbird"));
    // Declared outside the file loop, so text left over from one mailbox joins the next. A file of
    // 25 messages sends batches at index 0 (one message), 10 and 20 (ten each); the last four wait
    // for the next file or the final call.
    QString batch;
    int messagesInFile = 0;
    for (int f = 0; f < folders.Count() && !Terminated(); ++f) {
        // The sent mailbox of a Thunderbird account is a file "Sent" (letter case aside).
        const QFileInfoList files = QDir(folders.Strings(f)).entryInfoList(QDir::Files);
        for (const QFileInfo &file : files) {
            if (file.fileName().compare(QLatin1String("sent"), Qt::CaseInsensitive) != 0 || Terminated())
                continue;
            TStringList messages;
            try {
                messages = TStringutils::SplitMailbox(file.filePath());
            } catch (const std::exception &) {
                continue;
            }
            messagesInFile = messages.Count();
            for (int i = 0; i < messages.Count() && !Terminated(); ++i) {
                batch += MessageText(messages.Strings(i));
                if (i % 10 == 0) {
                    AnalyseBatch(i, QStringLiteral("Analysing thunderbird"), batch, messagesInFile);
                    batch.clear();
                }
            }
        }
    }
    // Sends what the loops left over. The last file's message count serves as index and total, so
    // the label shows for instance "(25/25)"; an empty batch is reported, but Analyse drops it.
    if (!Terminated())
        AnalyseBatch(messagesInFile, QStringLiteral("Analysing thunderbird"), batch, messagesInFile);
}

void TEmailThread::Execute()
{
    if (Outlook && !Terminated())
        ReadOutlook();
    if (Thunderbird && !Terminated())
        ReadThunderbird();
}

// --- TWebCacheThread ---

TWebCacheThread::TWebCacheThread() = default;

TWebCacheThread::~TWebCacheThread()
{
    if (Started() && !Finished()) {
        Terminate();
        WaitFor();
    }
}

void TWebCacheThread::Execute()
{
    // Sent before the flag is tested, so the dialog moves on to this step even when there is
    // nothing to read.
    Report(1, 1, 1, QStringLiteral("Analyzing"));
    if (!InternetExplorer)
        return;
    TSearchIECache search;
    search.cacheFolder = pagesFolder;
    search.OnProgress = [this](TCustomSearch *, int total, int at) {
        Report(1, total, at, QStringLiteral("Analyzing"));
    };
    TStringList masks;
    masks.Add(QStringLiteral("*.htm*"));
    masks.Add(QStringLiteral("*.asp*"));
    masks.Add(QStringLiteral("*.php*"));
    Report(1, QStringLiteral("Importing Internet Explorer cache"));
    if (!pagesFolder.isEmpty() && QFileInfo(pagesFolder).isDir())
        search.SearchAll(masks);
    const int count = search.results.Count();
    for (int i = 0; i < count && !Terminated(); ++i) {
        Analyse(search.results.Strings(i), 90);
        // Each report waits for the main thread, so only texts 0, 20, 40 and so on send one.
        if (i % 20 == 0)
            Report(1, count, i, QStringLiteral("Analysing IE cache"));
    }
}

// --- TMyDocumentsThread ---

TMyDocumentsThread::TMyDocumentsThread() = default;

TMyDocumentsThread::~TMyDocumentsThread()
{
    if (Started() && !Finished()) {
        Terminate();
        WaitFor();
    }
}

// The extensions must be lower case and without a dot, because the file's suffix is lowered before
// the comparison: "Notes.TXT" matches "txt". Only the part after the last dot counts, so
// "a.txt.bak" does not match.
QStringList TMyDocumentsThread::DocumentFiles(const QString &folder, const QStringList &extensions)
{
    QStringList files;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return files;
    TStringList folders;
    folders.SetSorted(true);
    folders.SetDuplicates(TDuplicates::dupIgnore);
    // Puts the starting folder itself in the list, so that files lying directly in it are found as
    // well.
    folders.Add(QDir(folder).absolutePath() + u'/');
    TFileUtils::FindFoldersRecursive(folder, folders, 6);
    for (int f = 0; f < folders.Count(); ++f) {
        const QFileInfoList entries = QDir(folders.Strings(f)).entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo &entry : entries)
            if (extensions.contains(entry.suffix().toLower()))
                files << entry.filePath();
    }
    return files;
}

void TMyDocumentsThread::Execute()
{
    Report(2, 1, 0, QStringLiteral("Analyzing"));
    if (!MyDocuments)
        return;
    const QStringList extensions = {QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("txt"),
                                    QStringLiteral("doc")};
    TStringList files;
    for (const QString &file : DocumentFiles(documentsFolder, extensions))
        files.Add(file);
    TStringList extensionList;
    for (const QString &extension : extensions)
        extensionList.Add(extension);
    // ReadFiles gathers the texts in search.results before any is analysed, so they are all held
    // in memory together.
    TSearchHardDrive search;
    search.OnProgress = [this](TCustomSearch *, int total, int at) {
        Report(2, total, at, QStringLiteral("Analyzing"));
    };
    try {
        search.ReadFiles(files, extensionList);
    } catch (const std::exception &) {
        // the texts read before the failure are still analysed
    }
    for (int i = 0; i < search.results.Count() && !Terminated(); ++i)
        Analyse(search.results.Strings(i), 100);
}

namespace plat {

void ShowStepProgress(VocaBuilderStep (&steps)[4], int step, const QString &text)
{
    // A report for one step ends the others. A step outside 0 to 3 matches no entry, so all four
    // turn normal and every label with text reads "Done".
    for (int s = 0; s < 4; ++s) {
        VocaBuilderStep &entry = steps[s];
        if (s == step) {
            if (text.compare(entry.progress, Qt::CaseInsensitive) != 0) {
                entry.bold = true;
                if (!text.isEmpty())
                    entry.progress = text;
            }
        } else {
            entry.bold = false;
            if (!entry.progress.isEmpty())
                entry.progress = QStringLiteral("Done");
        }
    }
}

VocaBuilderFolders VocaBuilderFolders::Default()
{
    VocaBuilderFolders folders;
    const QString home = ShellFolder(CSIDL_PROFILE);
    // The order sets the preference, and mailFolder stays empty when none exists. Names are
    // appended directly, so the home path has to end in a slash.
    for (const char *candidate : {"Maildir/.Sent", "Maildir/Sent", "mail/Sent", "Mail/Sent", "mail/sent-mail"}) {
        const QString path = home + QLatin1String(candidate);
        if (QFileInfo::exists(path)) {
            folders.mailFolder = path;
            break;
        }
    }
    folders.thunderbirdProfiles = home + QStringLiteral(".thunderbird/");
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    folders.pagesFolder = downloads.isEmpty() ? QString() : downloads + u'/';
    folders.documentsFolder = TStringutils::GetSpecialFolder(CSIDL_PERSONAL);
    folders.firefoxProfiles = ShellFolder(CSIDL_LOCAL_APPDATA) + QStringLiteral("mozilla/firefox/");
    return folders;
}

bool CanReadFirefoxCache(const QString &profilesRoot)
{
    try {
        const std::unique_ptr<TStringList> folders = TFileUtils::FindFoldersRecursive(profilesRoot, -1);
        QString cacheFolder;
        for (int i = 0; i < folders->Count(); ++i) {
            if (folders->Strings(i).contains(QLatin1String(".default"))) {
                cacheFolder = folders->Strings(i) + QStringLiteral("cache/");
                break;
            }
        }
        // Loading the file is the test itself and its content is dropped. A failure arrives as an
        // exception, and one thrown by the folder search also answers false.
        TFileUtils::LoadFileToString(cacheFolder + QStringLiteral("_CACHE_001_"));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace plat
