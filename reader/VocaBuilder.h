#pragma once
// The vocabulary builder's reading: three worker threads, run one after the other, that read the
// user's own texts and feed them to a vocabulary analyser over the user's vocabulary base.
//
// Steps: 0 mail, 1 web pages, 2 documents (3, the disk, has labels but no thread).
//   TEmailThread      the sent-mail folder (an mbox file or Maildir, in place of the desktop mail
//                     program) and the "Sent" mailboxes of the Thunderbird profiles
//   TWebCacheThread   a folder of saved web pages (in place of the browser's cache)
//   TMyDocumentsThread the documents folder and its sub-folders
// Every thread is created suspended, gets its flags, analyser and events, and is then started. It
// reaches the dialog only through its progress event (synchronised with the main thread) and its
// OnTerminate. The analyser and the base belong to the running thread while it runs.
//
// Weights handed to the analyser: mail 100, documents 100, web pages 90.
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Thread.h"

#include <QString>
#include <QStringList>

#include <functional>

class TVocaBaseAnalyser;

class TAnalyseThread : public TThread {
public:
    using TProgressEvent =
        std::function<void(TAnalyseThread *sender, int step, const QString &text, int position, int maximum)>;

    TAnalyseThread(); // suspended
    ~TAnalyseThread() override;

    TProgressEvent OnProgress; // runs on the main thread
    TVocaBaseAnalyser *analyser = nullptr; // not owned

    // The values of the last report.
    int step = 0;
    int maximum = 0;
    int position = 0;
    QString text;

    // Stores the values and hands them to the progress event on the main thread.
    void Report(int aStep, int aMaximum, int aPosition, const QString &aText);
    void Report(int aStep, const QString &aText) { Report(aStep, 1, 0, aText); }

protected:
    // Hands a text to the analyser; a failure of the analyser is passed over.
    void Analyse(const QString &text, int weight);
};

class TEmailThread : public TAnalyseThread {
public:
    TEmailThread();
    ~TEmailThread() override;

    bool Thunderbird = false;
    bool Outlook = false;
    // The sent-mail folder read in place of the desktop mail program (mbox file or Maildir).
    QString mailFolder;
    // The folder holding the Thunderbird profiles.
    QString thunderbirdProfiles;
    // The clock of the time-left estimate (a day number with fraction); tests fix it.
    std::function<TDateTime()> Clock = [] { return plat::Now(); };

    TDateTime lastReport = 0;
    TDateTime startTime = 0;
    double durationSum = 0;
    int reports = 0;

    // Reports the batch with the estimated time left, then analyses its text (weight 100).
    void AnalyseBatch(int index, const QString &label, const QString &batch, int count);
    // The time left in words: "75 minutes" with whole hours, else "2 minutes", "1 minute",
    // "5 seconds", "1 second"; empty for none. days is a day number fraction.
    static QString TimeLeftText(double days);
    // The text of a message read from a mailbox: " " + subject + " " + body; the body is the plain
    // text of a message without parts (tags stripped when it is HTML), else the last "text/plain"
    // part.
    static QString MessageText(const QString &rawMessage);

protected:
    void Execute() override;

private:
    void ReadOutlook();
    void ReadThunderbird();
};

class TWebCacheThread : public TAnalyseThread {
public:
    TWebCacheThread();
    ~TWebCacheThread() override;

    bool InternetExplorer = false;
    bool Firefox = false; // only decides the "Skipped" label
    // The folder of saved web pages read in place of the browser's cache.
    QString pagesFolder;

protected:
    void Execute() override;
};

class TMyDocumentsThread : public TAnalyseThread {
public:
    TMyDocumentsThread();
    ~TMyDocumentsThread() override;

    bool MyDocuments = false;
    // The documents folder; read with its sub-folders down to depth 6.
    QString documentsFolder;

    // The files of the folder and its sub-folders (down to depth 6) with one of the extensions.
    static QStringList DocumentFiles(const QString &folder, const QStringList &extensions);

protected:
    void Execute() override;
};

namespace plat {

// The step display: for each of the four steps, whether its two labels are bold and what the
// progress label shows. ShowStepProgress applies one report.
struct VocaBuilderStep {
    bool bold = false;
    QString progress;
};
// The reported step's labels turn bold and its progress label takes the text (when not empty),
// unless the text equals the label's text without regard to case; every other step turns normal and
// a progress label that is not empty shows "Done".
void ShowStepProgress(VocaBuilderStep (&steps)[4], int step, const QString &text);

// The folders the builder reads here. Each is a guess at the usual place; a missing folder gives
// no texts.
struct VocaBuilderFolders {
    QString mailFolder;          // the first of ~/Maildir/.Sent, ~/Maildir/Sent, ~/mail/Sent, ~/Mail/Sent
    QString thunderbirdProfiles; // ~/.thunderbird/
    QString pagesFolder;         // the user's download folder, where browsers save pages
    QString documentsFolder;     // the documents folder (shell folder 5)
    QString firefoxProfiles;     // ~/.cache/mozilla/firefox/
    static VocaBuilderFolders Default();
};

// Whether the Firefox cache can be read: the first profile folder below the root whose path holds
// ".default" must hold a readable "cache/_CACHE_001_".
bool CanReadFirefoxCache(const QString &profilesRoot);

} // namespace plat
