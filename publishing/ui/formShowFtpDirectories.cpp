/*
 * Shows the folders of an FTP server as a tree, fetched one level at a time, and keeps the chosen
 * path. The connection settings go in before the show, which starts a timer that connects and
 * lists the root; a double click lists a folder below it. Each listing runs on a worker thread
 * using the one shared FTP client, and its result is queued back to the window's thread, where the
 * widgets are changed.
 */
#include "publishing/ui/formShowFtpDirectories.h"

#include "platform/ui/Prompter.h"
#include "platform/net/FtpClient.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmShowFtpDirectories::TfrmShowFtpDirectories(QWidget *parent)
    : QDialog(parent), m_ftp(std::make_unique<plat::FtpClient>())
{
    setObjectName(QStringLiteral("frmShowFtpDirectories"));
    setWindowTitle(QStringLiteral("Choose directory"));
    setWindowFlag(Qt::Tool);
    resize(320, 380);
    auto *layout = new QVBoxLayout(this);
    tvDirectories = new QTreeWidget(this);
    tvDirectories->setObjectName(QStringLiteral("tvDirectories"));
    tvDirectories->setHeaderHidden(true);
    layout->addWidget(tvDirectories, 1);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    layout->addWidget(lblStatus);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    tmrConnectFTP = new QTimer(this);
    tmrConnectFTP->setSingleShot(true);
    tmrConnectFTP->setInterval(250);
    connect(tmrConnectFTP, &QTimer::timeout, this, &TfrmShowFtpDirectories::tmrConnectFTPTimer);
    connect(tvDirectories, &QTreeWidget::itemDoubleClicked, this, &TfrmShowFtpDirectories::tvDirectoriesDblClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmShowFtpDirectories::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The worker uses both the FTP client and this dialog, so it must end before either is freed. The
// abort comes first to cut a network call short; otherwise the wait could last as long as the
// call. A result still queued is dropped with the dialog, so the thread is not deleted twice.
TfrmShowFtpDirectories::~TfrmShowFtpDirectories()
{
    if (m_worker) {
        m_ftp->abort();
        m_worker->wait();
        delete m_worker;
    }
}

void TfrmShowFtpDirectories::SetPassive(bool passive) { m_ftp->setPassive(passive); }
void TfrmShowFtpDirectories::SetUserName(const QString &user) { m_ftp->setUserName(user); }
void TfrmShowFtpDirectories::SetPassword(const QString &password) { m_ftp->setPassword(password); }
// Resets the port to 21, so SetPort has to be called after this, not before.
void TfrmShowFtpDirectories::SetHost(const QString &host) { m_ftp->setHost(host, 21); }
void TfrmShowFtpDirectories::SetPort(int port) { m_ftp->setHost(m_ftp->host(), port); }
void TfrmShowFtpDirectories::SetTls(bool tls, const QString &caFile)
{
    m_ftp->setTls(tls);
    m_ftp->setCaFile(caFile);
}

void TfrmShowFtpDirectories::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    tmrConnectFTP->start(); // the window is painted before the first network call
}

// Climbs from the node to the top, putting each name in front: "blog" under "www" gives
// "www/blog/". A null node gives an empty path, which ListFolders turns into "/".
QString TfrmShowFtpDirectories::NodePath(const QTreeWidgetItem *node)
{
    QString path;
    for (; node; node = node->parent())
        path.prepend(node->text(0) + u'/');
    return path;
}

void TfrmShowFtpDirectories::tmrConnectFTPTimer()
{
    tmrConnectFTP->stop();
    ListFolders(nullptr, true);
}

void TfrmShowFtpDirectories::tvDirectoriesDblClick()
{
    QTreeWidgetItem *node = tvDirectories->currentItem();
    // A folder that already has children is not listed again, which would add them twice.
    if (node && node->childCount() == 0)
        ListFolders(node, false);
}

void TfrmShowFtpDirectories::ListFolders(QTreeWidgetItem *node, bool connectFirst)
{
    // One listing at a time: a request made during another is dropped, not queued. m_worker is set
    // and cleared on the window's thread, so it needs no lock.
    if (m_worker)
        return;
    // Built before the thread starts, because tree items may not be read from the worker. The
    // worker just passes the node pointer along, so the node must stay in the tree until the
    // result arrives.
    const QString path = u'/' + NodePath(node);
    lblStatus->setText(connectFirst ? QStringLiteral("Connecting to ") + m_ftp->host() + QStringLiteral("...")
                                    : QStringLiteral("Listing ") + path);
    plat::FtpClient *ftp = m_ftp.get();
    m_worker = QThread::create([this, ftp, path, connectFirst, node] {
        QStringList folders;
        QString error;
        try {
            // Later listings reuse the connection and reconnect only if it was lost.
            if (connectFirst || !ftp->connected())
                ftp->connect();
            folders = ftp->listFolders(path);
        } catch (const plat::EFtpError &e) {
            // Carried back as text, since a message box must be opened on the window's thread.
            error = e.Message;
        }
        QMetaObject::invokeMethod(this, [this, node, folders, error] {
            // The worker queues this call before its own function has returned, and deleting a
            // QThread that is still running is fatal. Clearing m_worker ahead of the error check
            // lets another listing start after a failure too.
            m_worker->wait();
            delete m_worker;
            m_worker = nullptr;
            if (!error.isEmpty()) {
                lblStatus->setText(QStringLiteral("Failed"));
                plat::ShowError(error);
                return;
            }
            const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
            for (const QString &name : folders) {
                auto *item = node ? new QTreeWidgetItem(node) : new QTreeWidgetItem(tvDirectories);
                item->setText(0, name);
                item->setIcon(0, icon);
            }
            if (node)
                node->setExpanded(true);
            lblStatus->setText(QStringLiteral("%1 folders").arg(folders.size()));
        }, Qt::QueuedConnection);
    });
    m_worker->start();
}

void TfrmShowFtpDirectories::btnOkClick()
{
    QTreeWidgetItem *node = tvDirectories->currentItem();
    if (!node)
        return; // nothing chosen: the window stays
    // Choosing "blog" under "www" gives "/www/blog/". The root has no node of its own, so it
    // cannot be chosen.
    m_result = u'/' + NodePath(node);
    accept();
}
