#pragma once
// TfrmSSLInfo: the borderless window under the address box's padlock that shows the certificate
// chain of a secure page. The web engine does not hand out the certificate of the page it shows,
// so the window reads it from the page's server itself, over a TLS connection of its own
// (QSslSocket, the certificate asked for but not required to be trusted: it is shown, with whether
// it verifies against the system's trust store).
// Use: Address = the page's address; show(). A click on the text closes the window.
#include "reader/CertificateText.h"

#include <QList>
#include <QWidget>

class QSslCertificate;
class QSslSocket;

class TfrmSSLInfo : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSSLInfo(QWidget *owner = nullptr);
    ~TfrmSSLInfo() override;

    QString Address;
    // Starts reading the certificate of Address (also done when the window shows).
    void FormShow();
    // The shown text (the program's small markup); empty while nothing was read.
    QString Text() const { return m_text; }
    void ShowCertificate(const QString &text);
    // Whether a server's chain (leaf first) verifies for host against the system's trust store.
    static TChainCheck CheckChain(const QList<QSslCertificate> &chain, const QString &host);

signals:
    // The read ended: with the text shown, or with an empty text when no certificate came.
    void certificateRead(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QSslSocket *m_socket = nullptr;
    QString m_text;
};
