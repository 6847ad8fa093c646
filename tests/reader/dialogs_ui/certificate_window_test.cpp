// The certificate window reads the chain of a TLS server on 127.0.0.1.
#include "alerter/MiniMarkup.h"
#include "reader/ui/formSSL.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TestCertificate.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// Reading the chain is asynchronous, so the test shows the window, waits for certificateRead and
// only then looks at Text(). The text is checked first as raw markup, for the labels and layout,
// and then parsed into runs, for what a reader would see of the names taken from the certificate.
TEST(CertificateWindow, ShowsTheServersCertificateAndClosesOnAClick)
{
    QTemporaryDir dir;
    // The organisation name contains markup on purpose, to prove that certificate data cannot
    // change the formatting.
    qbtest::WriteSelfSignedCertificate(dir.filePath("cert.pem"), dir.filePath("key.pem"), "Test <b>Lab</b>", 7);
    qbtest::HttpTestServer server(dir.filePath("cert.pem"), dir.filePath("key.pem"));
    server.serve("/", qbtest::HttpResponse::ok("hello"));
    server.start();

    TfrmSSLInfo window;
    QSignalSpy read(&window, &TfrmSSLInfo::certificateRead);
    // The address has to be set before show(), since showing the window is what sets off the read.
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
    // U+2060 is the invisible word joiner; it is removed so that the count does not depend on
    // where the window puts it. Two hits are expected because a self-signed certificate names the
    // same party as subject and issuer.
    EXPECT_EQ(shown.remove(QChar(0x2060)).count("O=Test <b>Lab</b>"), 2);
    QTest::mouseClick(&window, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

TEST(CertificateWindow, NoCertificateLeavesTheTextEmpty)
{
    qbtest::HttpTestServer plain;
    plain.serve("/", qbtest::HttpResponse::ok("hello"));
    plain.start();
    // The first address has no TLS at all; the second speaks https to a port that answers in plain
    // HTTP, so the handshake cannot succeed. The signal has to come in both cases, or the wait
    // would run out.
    for (const QString &address : {plain.url("/"), QString(plain.url("/")).replace("http://", "https://")}) {
        TfrmSSLInfo window;
        QSignalSpy read(&window, &TfrmSSLInfo::certificateRead);
        window.Address = address;
        window.FormShow();
        ASSERT_TRUE(qbtest::PumpUntil([&] { return read.count() > 0; }, 20000)) << address.toStdString();
        EXPECT_EQ(window.Text(), QString());
    }
}
