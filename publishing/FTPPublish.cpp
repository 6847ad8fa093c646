/*
 * Walks a local folder tree, works out the remote path of every file found and sends the files one
 * after another over one FTP connection. Connect has to come before Publish, which opens no
 * connection itself. During a run the remote folders already made are remembered, so that files
 * sharing a folder cost one request for it. An error with a single file is noted and the run goes
 * on, while a lost connection or an abort puts the current file and all later ones on the failed
 * list.
 */
#include "publishing/FTPPublish.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

TFTPPublish::TFTPPublish()
{
    // OnWork is looked up at the moment of the call, so a handler set or changed after
    // construction is used.
    m_ftp.OnWork = [this](qint64 done, qint64 total) {
        if (OnWork)
            OnWork(done, total);
    };
}

void TFTPPublish::Connect()
{
    m_ftp.disconnect();
    // Publish stops at its first file while the client's abort mark is set, and does not clear the
    // mark itself.
    m_ftp.clearAbort();
    m_ftp.setHost(Host, Port);
    m_ftp.setUserName(UserName);
    m_ftp.setPassword(Password);
    m_ftp.setPassive(Passive);
    m_ftp.setTls(UseTls);
    m_ftp.setCaFile(CaFile);
    m_ftp.connect();
}

void TFTPPublish::Disconnect()
{
    m_ftp.disconnect();
}

QStringList TFTPPublish::RemoteDirs(const QString &path)
{
    QStringList result;
    QString growing;
    // Empty pieces are dropped, so "www//blog/" gives just /www and /www/blog.
    const QStringList pieces = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        growing += u'/' + piece;
        result << growing;
    }
    return result;
}

std::vector<std::pair<QString, qint64>> TFTPPublish::CollectFiles(const QString &folder, TDateTime since)
{
    std::vector<std::pair<QString, qint64>> result;
    QDir dir(folder);
    if (!dir.exists())
        return result;
    // Links are left out here and below, so a link back to a parent folder cannot make the
    // recursion endless.
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &file : files) {
        if (since > 0 && plat::DateTimeFromQDateTime(file.lastModified()) < since)
            continue;
        result.emplace_back(file.absoluteFilePath(), file.size());
    }
    const QFileInfoList folders =
        dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &sub : folders) {
        auto below = CollectFiles(sub.absoluteFilePath(), since);
        result.insert(result.end(), std::make_move_iterator(below.begin()), std::make_move_iterator(below.end()));
    }
    return result;
}

bool TFTPPublish::Publish(bool changedOnly, TDateTime since)
{
    FailedFiles.clear();
    Stopped = false;
    LastError.clear();

    QString remote = RemoteFolder.trimmed();
    remote.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (remote.endsWith(QLatin1Char('/')))
        remote.chop(1);
    if (!remote.startsWith(QLatin1Char('/')))
        remote.prepend(QLatin1Char('/'));
    // For the top folder the text ends empty, so that joining gives "/index.html" and not
    // "//index.html".
    if (remote == u"/")
        remote.clear();

    const QString local = QDir(LocalFolder).absolutePath();
    const auto files = CollectFiles(local, changedOnly ? since : 0);
    const int count = int(files.size());
    QSet<QString> made; // folders made in this run are not asked for again
    for (int i = 0; i < count; ++i) {
        const QString relative = QDir(local).relativeFilePath(files[i].first);
        if (OnProgress)
            OnProgress(this, files[i].first, files[i].second, i + 1, count);
        // Tested after OnProgress, so an Abort from that handler still keeps this file from being
        // sent.
        if (m_ftp.aborted()) {
            Stopped = true;
            for (int j = i; j < count; ++j)
                FailedFiles << QDir(local).relativeFilePath(files[j].first);
            break;
        }
        const int slash = int(relative.lastIndexOf(QLatin1Char('/')));
        const QString folder = remote + (slash < 0 ? QString() : u'/' + relative.left(slash));
        try {
            QStringList missing;
            for (const QString &dir : RemoteDirs(folder))
                if (!made.contains(dir))
                    missing << dir;
            m_ftp.makeFolders(missing);
            // Reached only when makeFolders raised nothing; after a failure the next file asks for
            // the same folders again.
            for (const QString &dir : missing)
                made.insert(dir);
            m_ftp.storeFile(files[i].first, remote + u'/' + relative);
        } catch (const plat::EFtpConnectionError &e) {
            // The connection is gone (or the run was stopped): the rest is not sent now.
            LastError = e.Message;
            Stopped = true;
            for (int j = i; j < count; ++j)
                FailedFiles << QDir(local).relativeFilePath(files[j].first);
            break;
        } catch (const plat::EFtpError &e) {
            LastError = e.Message;
            FailedFiles << relative;
        }
    }
    // An empty file list, such as a changed-only run with nothing new, counts as success.
    return FailedFiles.isEmpty() && !Stopped;
}
