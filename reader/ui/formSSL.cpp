/*
 * Reads a server's certificate chain over a short TLS connection and paints it as text in a small
 * frameless window. Showing the window calls FormShow, which opens the socket; once the handshake
 * is done, nameLines and CheckChain turn the chain into the text that ShowCertificate stores,
 * repaints and announces. Address has to be set before that. m_socket and m_text together tell
 * showEvent whether a read has already been started or a text supplied.
 */
#include "reader/ui/formSSL.h"

#include "alerter/MiniMarkup.h"
#include "reader/CertificateText.h"

#include <QPainter>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QUrl>

namespace {

// A part can occur several times, and each value gets its own line: two organizational units give
// two "OU=" lines, while a missing part gives none. The order follows the table, not the
// certificate.
QStringList nameLines(const QSslCertificate &certificate, bool issuer)
{
    static const std::pair<QSslCertificate::SubjectInfo, const char *> parts[] = {
        {QSslCertificate::CommonName, "CN"},         {QSslCertificate::Organization, "O"},
        {QSslCertificate::OrganizationalUnitName, "OU"}, {QSslCertificate::LocalityName, "L"},
        {QSslCertificate::StateOrProvinceName, "S"}, {QSslCertificate::CountryName, "C"},
    };
    QStringList lines;
    for (const auto &[part, label] : parts) {
        const QStringList values = issuer ? certificate.issuerInfo(part) : certificate.subjectInfo(part);
        for (const QString &value : values)
            lines << QString::fromLatin1(label) + u'=' + value;
    }
    return lines;
}

} // namespace

TChainCheck TfrmSSLInfo::CheckChain(const QList<QSslCertificate> &chain, const QString &host)
{
    TChainCheck check;
    if (chain.isEmpty())
        return check;
    // Against the system's certificate authorities (the connection itself only asked for the
    // chain, to show it whatever it is).
    const QList<QSslError> errors = QSslCertificate::verify(chain, host);
    if (errors.isEmpty()) {
        check.kind = TChainCheck::Trusted;
        return check;
    }
    // The whole error list is searched before settling for Untrusted, so a chain whose first error
    // is a host mismatch and whose second is a self-signed root is still reported as SelfSigned.
    // Only Untrusted carries a reason, the text of the first error.
    for (const QSslError &error : errors)
        if (error.error() == QSslError::SelfSignedCertificate || error.error() == QSslError::SelfSignedCertificateInChain) {
            check.kind = TChainCheck::SelfSigned;
            return check;
        }
    check.kind = TChainCheck::Untrusted;
    check.reason = errors.first().errorString();
    return check;
}

TfrmSSLInfo::TfrmSSLInfo(QWidget *owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSSLInfo"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    resize(420, 220);
}

TfrmSSLInfo::~TfrmSSLInfo() = default;

void TfrmSSLInfo::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A text set through ShowCertificate before the window appears is kept, and no connection is
    // made for it.
    if (!m_socket && m_text.isEmpty())
        FormShow();
}

void TfrmSSLInfo::FormShow()
{
    const QUrl url(Address.trimmed());
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty()) {
        emit certificateRead(QString());
        return;
    }
    // Deleting the earlier socket also drops its connections to the lambdas below, so a late
    // answer for a previous address can't arrive.
    delete m_socket;
    m_socket = new QSslSocket(this);
    // With QueryPeer a failed verification doesn't break off the handshake, so encrypted also
    // fires for self-signed or expired certificates and their chain can be shown.
    m_socket->setPeerVerifyMode(QSslSocket::QueryPeer);
    connect(m_socket, &QSslSocket::encrypted, this, [this] {
        QList<TCertificateInfo> chain;
        for (const QSslCertificate &certificate : m_socket->peerCertificateChain())
            chain.append({nameLines(certificate, false), nameLines(certificate, true), certificate.effectiveDate(),
                          certificate.expiryDate()});
        const TChainCheck check = CheckChain(m_socket->peerCertificateChain(), QUrl(Address.trimmed()).host());
        m_socket->disconnectFromHost();
        ShowCertificate(CertificateText(chain, check));
    });
    // A server closing the connection counts as an error too; once a text is stored, it is not
    // announced as a failed read.
    connect(m_socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_text.isEmpty())
            emit certificateRead(QString()); // no certificate: the text stays empty
    });
    // A port in the address wins: ":8443" connects to 8443, no port to 443.
    m_socket->connectToHostEncrypted(url.host(), quint16(url.port(443)));
}

void TfrmSSLInfo::ShowCertificate(const QString &text)
{
    // Stored before the signal goes out, so a receiver that calls Text() already gets the new
    // text.
    m_text = text;
    update();
    emit certificateRead(text);
}

void TfrmSSLInfo::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(Qt::darkGray, 2));
    // The pen is 2 wide and centred on the line; the inset of 1 keeps the frame's outer half
    // inside the window.
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
    painter.setPen(Qt::black);
    plat::PaintMiniMarkup(painter, rect().adjusted(6, 4, -6, -4), m_text, font());
}

void TfrmSSLInfo::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    close();
}
