#pragma once
// Text import for the vocabulary: the user's own texts turned into plain text for the vocabulary
// analyser. TImportText reads the user's sent mail and single files; TSearchIECache reads a folder of
// saved web pages; TSearchHardDrive reads documents on disk.
//
// Mail comes from a mail folder on disk (an mbox file or a Maildir, with its sub-folders): the
// desktop's mail-program automation does not exist here. The web pages come from a folder the
// caller names: the browser cache of plain HTML files does not exist here either.
//
// The output files "alltext.txt", "alltext_html_ie_cache.txt" and the log "logfile.txt" lie in the
// current folder.
#include "platform/rtl/StringList.h"

#include <QRegularExpression>
#include <QString>
#include <functional>
#include <memory>

class TStringutils;

class TImportText {
public:
    static constexpr int MaxMailItems = 500;

    TImportText();
    ~TImportText();

    // The sent-mail folder to read: an mbox file or a Maildir folder.
    QString mailFolder;
    // Reads at most MaxMailItems mails of the mail folder and its sub-folders: " " + subject + " " +
    // body each. Every 10 mails OnProgress gets the count, the total (at most MaxMailItems),
    // "Importing outlook" and the text so far; at the end, also after a failure, once more with the
    // whole text when there is any. A failing folder or mail is passed over.
    void ImportOutlookFolder();

    // The runs of an optional letter and 4 to 25 lower-case letters, dots or question marks,
    // trimmed and joined with single blanks.
    QString ExtractWords(const QString &text);
    // The file's words (ExtractWords), reduced to sentences one per line. Raises EFOpenError.
    QString ReadTextFile(const QString &fileName);
    // The file without "!doctype", "head", "script", "style" and comments, tags stripped.
    // Raises EFOpenError.
    QString ReadHtmlFile(const QString &fileName);

    int totalItems = 0;
    std::function<void(TImportText *sender, int done, const QString &message, const QString &text, int total)>
        OnProgress;

private:
    TStringutils &utils();

    QRegularExpression m_wordExpression;
    std::unique_ptr<TStringutils> m_utils;
};

class TCustomSearch {
public:
    TCustomSearch();
    virtual ~TCustomSearch();

    virtual TStringList &Search(const QString &pattern) = 0;
    virtual int SearchAll(const TStringList &patterns) = 0;

    TStringList results; // one text per file
    std::function<void(TCustomSearch *sender, int total, int position)> OnProgress;

protected:
    TImportText m_import;
};

// The pages of a folder of saved web pages and its sub-folders.
class TSearchIECache : public TCustomSearch {
public:
    // The folder of saved pages.
    QString cacheFolder;

    // Every file of the folder (and below) matching the pattern: its text without markup, reduced to
    // sentences one per line (an empty entry when it cannot be read). The results are written to
    // "alltext_html_ie_cache.txt".
    TStringList &Search(const QString &pattern) override;
    // Search for each pattern; each file's text once. The number of results.
    int SearchAll(const TStringList &patterns) override;

private:
    void searchOne(const QString &pattern);
    TStringList m_done; // files read by this search
};

class TSearchHardDrive : public TCustomSearch {
public:
    // The files of the path's folder matching its file-name part, each read with ReadTextFile.
    TStringList &Search(const QString &pathWithPattern) override;
    int SearchAll(const TStringList &patterns) override;
    // Reads every listed file whose extension (lower case, without the dot) is in extensions; logs
    // to "logfile.txt" when that file exists; writes the results to "alltext.txt". A failure ends
    // the run and is raised.
    void ReadFiles(const TStringList &files, const TStringList &extensions);
};
