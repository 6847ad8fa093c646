/*
 * Wraps a snippet in a fixed HTML frame. The snippet goes in unchanged, so its own tags act as
 * markup in the page.
 */
#include "reader/SnippetPage.h"

#include <QStringList>

QString SnippetHtmlDocument(const QString &snippet)
{
    const QStringList lines{
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                       "\"http://www.w3.org/TR/html4/loose.dtd\">"),
        QStringLiteral("<html>"),
        QStringLiteral("<head><title>item</title>"),
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-16\" >"),
        QStringLiteral("<body>"),
        QStringLiteral("<div><p>") + snippet + QStringLiteral("</p></div>"),
        QStringLiteral("</body></html>"),
    };
    // The join puts line ends between the parts only; the last part gets its own here.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}
