// Reads any file as the snippets file "snippets.xml", as the snippet list loads it at start, and
// makes of every snippet read what the list shows and copies: the page of all snippets, each one's
// quotation and copy, the list filtered by a word and by dates.
#include "FuzzFiles.h"
#include "mainwindow/GrabInfo.h"
#include "platform/rtl/Exception.h"

#include <QDate>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = qbfuzz::WriteInput(QStringLiteral("snippets.xml"), data, size);
    TGrabInfo snippets(path);
    try {
        snippets.LoadSnippets();
    } catch (const EConvertError &) {
        // A number field that is no number: the snippets before it stay.
    }
    QList<const TGrabData *> all;
    for (const auto &row : snippets.Rows()) {
        all.append(&row->data);
        (void)TGrabInfo::QuotationText(row->data);
        (void)TGrabInfo::CopyText(row->data);
    }
    (void)TGrabInfo::SnippetsPage(all, QStringLiteral("#FFFFFF"));
    for (const QString &category : snippets.Categories())
        (void)snippets.GetSnippetsOfCategory(category);
    snippets.FilterSnippets(QStringLiteral("word"));
    snippets.ApplyDateFilter(QDate(2006, 1, 1), QDate(2030, 1, 1));
    return 0;
}
