#pragma once
// TFTPPublish: copies a local folder tree (a static site) to a folder on an FTP server, every file
// or only those written since a moment, making the remote folders as needed.
//
// A blocking class for a worker thread (the publish dialog runs it in one); Abort() may be called
// from any thread and stops the run after the file under way. Remote names use "/".
// Each file is stored under a temporary name and renamed over the old one, so a failed upload
// never leaves the site without the file. A run reports which files it could not send: the caller
// keeps the account's LastPublished unless Publish returned true, so that the next changed-only
// run sends them again.
#include "platform/net/FtpClient.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class TCustomPublish {
public:
    virtual ~TCustomPublish() = default;
};

class TRemotePublish : public TCustomPublish {
public:
    QString UserName;
    QString Password; // never in progress texts or errors
};

class TFTPPublish : public TRemotePublish {
public:
    using TProgressEvent =
        std::function<void(TFTPPublish *sender, const QString &fileName, qint64 size, int index, int count)>;

    TFTPPublish();

    // Logs in with the fields below (disconnecting first). Raises plat::EFtpError.
    void Connect();
    // Mirrors LocalFolder to RemoteFolder: every file, or with changedOnly only those last written
    // at or after since. True when every file of the list was sent; FailedFiles names the others
    // (relative to LocalFolder, "/"-separated), Stopped tells that the run ended early (Abort, or
    // the connection was lost) and LastError holds the last failure's text.
    bool Publish(bool changedOnly, TDateTime since);
    void Disconnect();
    void Abort() { m_ftp.abort(); }

    // Full file names under the folder with their sizes: a folder's own files (in name order)
    // before those of its sub-folders; with since above 0 only files written at or after it.
    static std::vector<std::pair<QString, qint64>> CollectFiles(const QString &folder, TDateTime since);
    // The folders from the top down to path: "/www/blog/2008" gives /www, /www/blog, /www/blog/2008.
    static QStringList RemoteDirs(const QString &path);

    bool Passive = true;
    bool UseTls = false; // explicit TLS (AUTH TLS) for the login and the data
    QString CaFile;      // certificates to trust in place of the system's
    std::function<void(qint64 done, qint64 total)> OnWork;
    QString LocalFolder;  // without a closing "/"
    QString RemoteFolder; // "www/blog", "/www/blog/" or empty for the login folder's top
    TProgressEvent OnProgress;
    int Port = 21;
    QString Host;

    QStringList FailedFiles;
    bool Stopped = false;
    QString LastError;

    plat::FtpClient &Client() { return m_ftp; }

private:
    plat::FtpClient m_ftp;
};
