// Printing a page of the in-process HTTP server through the engine's view into a PDF file: the
// printer's page set-up reaches the file, and a second request while one prints is refused.
#include "platform/web/engine/WebEngineView.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

constexpr int kWaitMs = 20000;

// Loads one long page in a real browser tab, prints it to a PDF, and reads the file back as bytes
// to see whether the paper size and direction arrived. Printing answers later through a callback,
// so the file may be opened only after that answer.
TEST(EnginePrint, ServedPageToPdfWithThePageSetUp)
{
    plat::RegisterWebSchemes();
    plat::InitWebEngine(QStringLiteral("Quillbox 0.9"));
    qbtest::HttpTestServer server;
    QByteArray body;
    for (int i = 0; i < 60; ++i)
        body += "<p>Line " + QByteArray::number(i) + " of a page long enough for two sheets.</p>";
    server.serve(QStringLiteral("/print"),
                 qbtest::HttpResponse::ok("<!DOCTYPE html><html><head><title>To print</title></head><body>" + body +
                                              "</body></html>",
                                          "text/html"));
    server.start();
    QTemporaryDir data;
    plat::WebEngineViewFactory factory;
    TfrmBrowser area(factory);
    area.SetDataFolder(data.path() + QLatin1Char('/'));
    area.resize(800, 600);
    area.show();
    plat::IWebView *view = area.brwsrMessage->AddTab(server.url(QStringLiteral("/print")), false);
    // The title can arrive before the page is complete, so the end of loading is waited for as
    // well.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !view->isLoading() && view->title() == QLatin1String("To print"); },
                                  kWaitMs));

    const QString file = data.path() + QStringLiteral("/page.pdf");
    // print() gets only a pointer and goes on after it returns, so the printer has to live until
    // the answer has come.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    // A count and not just a flag, so that a callback called twice would be noticed.
    int answers = 0;
    bool printed = false;
    view->print(&printer, [&](bool ok) {
        ++answers;
        printed = ok;
    });
    // The engine prints one request at a time.
    bool second = true;
    // No events run between this call and the check, so the refusal must come before print()
    // returns. Because second starts as true, a callback that is never called fails the check too.
    view->print(&printer, [&](bool ok) { second = ok; });
    EXPECT_FALSE(second);
    ASSERT_TRUE(qbtest::PumpUntil([&] { return answers > 0; }, kWaitMs));
    EXPECT_TRUE(printed);
    EXPECT_EQ(answers, 1);

    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF")) << bytes.left(16).toStdString();
    // Every page is A4 across: 842 by 595 points.
    const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)"));
    int pages = 0;
    // Latin-1 turns each byte into one character, so the compressed parts of the file do no harm
    // to the search. The two captures are a box's width and height, and each box found counts as
    // one page.
    for (auto it = box.globalMatch(QString::fromLatin1(bytes)); it.hasNext();) {
        const auto m = it.next();
        // Landscape A4 gives 842 > 595 and passes; an upright page would give 595 and 842 and
        // fail.
        EXPECT_GT(m.captured(1).toDouble(), m.captured(2).toDouble()) << "landscape";
        ++pages;
    }
    EXPECT_GE(pages, 2) << "sixty lines fill more than one sheet across";
}

} // namespace
