// The certificate window reads the chain of a TLS server on 127.0.0.1.
#include "alerter/MiniMarkup.h"
#include "reader/ui/formSSL.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PumpUntil.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace {
// A self-signed certificate for 127.0.0.1 with an organisation, written as PEM files.
void writeCertificate(const QString &certPath, const QString &keyPath)
{
    EVP_PKEY *key = EVP_RSA_gen(2048);
    X509 *cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 7);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Test <b>Lab</b>"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    FILE *f = fopen(certPath.toLocal8Bit().constData(), "wb");
    PEM_write_X509(f, cert);
    fclose(f);
    f = fopen(keyPath.toLocal8Bit().constData(), "wb");
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    fclose(f);
    X509_free(cert);
    EVP_PKEY_free(key);
}
} // namespace

TEST(CertificateWindow, ShowsTheServersCertificateAndClosesOnAClick)
{
    QTemporaryDir dir;
    writeCertificate(dir.filePath("cert.pem"), dir.filePath("key.pem"));
    qbtest::HttpTestServer server(dir.filePath("cert.pem"), dir.filePath("key.pem"));
    server.serve("/", qbtest::HttpResponse::ok("hello"));
    server.start();

    TfrmSSLInfo window;
    QSignalSpy read(&window, &TfrmSSLInfo::certificateRead);
    window.Address = server.url("/secure/page.html");
    window.show();
    ASSERT_TRUE(qbtest::PumpUntil([&] { return read.count() > 0; }, 20000));
    const QString text = window.Text();
    EXPECT_TRUE(text.contains("<b>subject</b><ind x=\"120\">CN=127.0.0.1<br>")) << text.toStdString();
    EXPECT_TRUE(text.contains("<b>Expiry date</b>"));
    // A self-signed chain is said to be one, before anything else.
    EXPECT_TRUE(text.startsWith("<br><ind x=\"10\"><b>Chain</b><ind x=\"120\"><b>self-signed</b>")) << text.toStdString();
    EXPECT_FALSE(text.contains("verified"));
    // The organisation's markup is shown as the text it is: no bold "Lab", neither as subject nor
    // as issuer.
    QString shown;
    for (const plat::MarkupRun &run : plat::ParseMiniMarkup(text)) {
        if (run.kind == plat::MarkupRun::Kind::Text)
            shown += run.text;
        if (run.kind == plat::MarkupRun::Kind::Text && run.bold)
            EXPECT_FALSE(run.text.contains("Lab")) << run.text.toStdString();
    }
    EXPECT_EQ(shown.remove(QChar(0x2060)).count("O=Test <b>Lab</b>"), 2);
    QTest::mouseClick(&window, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

TEST(CertificateWindow, NoCertificateLeavesTheTextEmpty)
{
    qbtest::HttpTestServer plain;
    plain.serve("/", qbtest::HttpResponse::ok("hello"));
    plain.start();
    for (const QString &address : {plain.url("/"), QString(plain.url("/")).replace("http://", "https://")}) {
        TfrmSSLInfo window;
        QSignalSpy read(&window, &TfrmSSLInfo::certificateRead);
        window.Address = address;
        window.FormShow();
        ASSERT_TRUE(qbtest::PumpUntil([&] { return read.count() > 0; }, 20000)) << address.toStdString();
        EXPECT_EQ(window.Text(), QString());
    }
}
