#pragma once
// TfrmShowFtpDirectories: "Choose directory", the chooser of an FTP blog's root folder. It lists
// the server's folders from the top ("/") once the window is painted, and a folder's sub-folders
// when it is double-clicked; every network call runs on a worker thread, so the window keeps
// painting. OK gives the chosen folder as an absolute "/"-path ending in "/" ("/site/www/").
// The password is never shown: the status line carries the client's progress, errors go through
// the prompter without it.
#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QThread;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
namespace plat {
class FtpClient;
}

class TfrmShowFtpDirectories : public QDialog {
    Q_OBJECT

public:
    explicit TfrmShowFtpDirectories(QWidget *parent = nullptr);
    ~TfrmShowFtpDirectories() override;

    void SetPassive(bool passive);
    void SetUserName(const QString &user);
    void SetPassword(const QString &password);
    void SetHost(const QString &host);
    void SetPort(int port);
    void SetTls(bool tls, const QString &caFile = QString());

    // The chosen folder, after OK.
    QString GetDirectory() const { return m_result; }
    // The folder path of a node: the texts from the top down, each followed by "/".
    static QString NodePath(const QTreeWidgetItem *node);
    bool Busy() const { return m_worker != nullptr; }

    void tmrConnectFTPTimer();
    void tvDirectoriesDblClick();
    void btnOkClick();

    QTreeWidget *tvDirectories = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QTimer *tmrConnectFTP = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ListFolders(QTreeWidgetItem *node, bool connectFirst);

    std::unique_ptr<plat::FtpClient> m_ftp;
    QThread *m_worker = nullptr;
    QString m_result;
};
