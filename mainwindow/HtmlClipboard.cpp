/*
 * Wraps the HTML in fragment markers and adds plain text only when there is some, so no empty text
 * format is offered.
 */
#include "mainwindow/HtmlClipboard.h"

#include <QMimeData>

QMimeData *HtmlClipboardData(const QString &text, const QString &html)
{
    auto *data = new QMimeData;
    data->setHtml(QStringLiteral("<!--StartFragment-->%1<!--EndFragment-->").arg(html));
    if (!text.isEmpty())
        data->setText(text);
    return data;
}
