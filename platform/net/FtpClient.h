#pragma once
// A blocking FTP client for worker threads, over libcurl: log in, make folders, store a file
// (under a temporary name, then renamed over the old one), list a folder's sub-folders.
//
// One object serves one thread at a time; only abort() may be called from another thread.
// libcurl keeps the control connection open between commands; disconnect() closes it.
//
// Remote paths are absolute on the server, "/"-separated ("/www/blog/2008/03/entry.htm").
// TLS: with setTls(true) the client asks for AUTH TLS at once and protects the control and the
// data connections (explicit TLS); the certificate and the host name are always verified,
// against the system's certificates or the file given with setCaFile(). Active mode is for plain
// connections: with TLS the data connections are passive.
// The password is never part of an error text.
#include "platform/rtl/Exception.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace plat {

// Every failure: no connection, refused login, a refused command, TLS. CurlCode is libcurl's
// result code, for diagnostics only.
class EFtpError : public Exception {
public:
    EFtpError(const QString &message, int curlCode) : Exception(message), CurlCode(curlCode) {}
    int CurlCode;
};

// The connection could not be made or was lost, the login was refused, or abort() stopped it:
// further commands cannot succeed either.
class EFtpConnectionError : public EFtpError {
public:
    using EFtpError::EFtpError;
};

class FtpClient {
public:
    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient &) = delete;
    FtpClient &operator=(const FtpClient &) = delete;

    void setHost(const QString &host, int port = 21);
    QString host() const { return m_host; }
    int port() const { return m_port; }
    void setUserName(const QString &user) { m_user = user; }
    void setPassword(const QString &password) { m_password = password; }
    void setPassive(bool passive) { m_passive = passive; }
    void setTls(bool tls) { m_tls = tls; }
    void setCaFile(const QString &path) { m_caFile = path; }
    // Time-outs in milliseconds: connecting, and the longest pause without data.
    void setConnectTimeout(int ms) { m_connectTimeoutMs = ms; }
    void setReadTimeout(int ms) { m_readTimeoutMs = ms; }
    // The longest one command may take, in milliseconds (0 = none); an upload gets in addition the
    // time its file needs at the low-speed limit. A command that moves fewer than bytesPerSecond
    // for seconds in a row ends too. Both raise EFtpConnectionError.
    void setDeadline(int ms) { m_deadlineMs = ms; }
    void setLowSpeedLimit(int bytesPerSecond, int seconds)
    {
        m_lowSpeedBytes = bytesPerSecond;
        m_lowSpeedSeconds = seconds;
    }
    // Largest folder listing or retrieved file kept in memory; a larger one raises EFtpError.
    static constexpr qint64 DefaultMaxDownload = 8LL * 1024 * 1024;
    void setMaxDownload(qint64 bytes) { m_maxDownload = bytes; }

    // Connects and logs in (closing an earlier connection first). Raises EFtpConnectionError.
    void connect();
    bool connected() const { return m_connected; }
    void disconnect();
    // The folder the server put the user in after the login (its answer to PWD).
    QString entryPath() const { return m_entryPath; }

    // MKD for each path in turn; a refused one (the folder is there already) is passed over.
    // Raises only for a lost connection.
    void makeFolders(const QStringList &paths);
    // Sends the local file to remotePath: stored as remotePath + ".qbpart", then renamed over
    // remotePath, so that a failed upload leaves the old file in place. Raises EFtpError.
    void storeFile(const QString &localPath, const QString &remotePath);
    // The names of the sub-folders of a remote folder ("/" for the top), from its listing.
    QStringList listFolders(const QString &remotePath);
    // Reads a remote file (for checks).
    QByteArray retrieve(const QString &remotePath);

    // Bytes moved so far of the running transfer and its size (0 when unknown).
    std::function<void(qint64 done, qint64 total)> OnWork;

    void abort() { m_abort.store(true); }
    void clearAbort() { m_abort.store(false); }
    bool aborted() const { return m_abort.load(); }

    static QString TempSuffix() { return QStringLiteral(".qbpart"); }
    // Folder names of a LIST answer: Unix-style lines whose mode starts with "d", and DOS-style
    // lines with "<DIR>"; "." and ".." are left out.
    static QStringList ParseFolderListing(const QByteArray &listing);

private:
    struct Result;
    // One libcurl run against a path: rc and the text of the error, with the password removed.
    Result perform(const QString &remotePath, const std::function<void(void *curl)> &setup);
    // Runs the transfer set up on the easy handle to its end; libcurl's result code.
    int run(void *curl);
    QString url(const QString &remotePath) const;
    QString clean(const QString &text) const;
    [[noreturn]] void raise(const Result &r, const QString &what);

    void *m_curl = nullptr;
    void *m_multi = nullptr;
    QString m_host;
    int m_port = 21;
    QString m_user, m_password, m_caFile;
    bool m_passive = true;
    bool m_tls = false;
    bool m_connected = false;
    int m_connectTimeoutMs = 30000;
    int m_readTimeoutMs = 60000;
    int m_deadlineMs = 120000;
    int m_lowSpeedBytes = 64, m_lowSpeedSeconds = 30;
    qint64 m_maxDownload = DefaultMaxDownload;
    qint64 m_uploadSize = 0; // of the file being stored, for its deadline
    QString m_entryPath;
    QString m_localAddress;
    std::atomic<bool> m_abort{false};
};

} // namespace plat
