/*
 * Builds a small non-modal window with one text box and fills it in the constructor: with the
 * plain text of the RTF table when that file opens, otherwise with a tab-separated list made from
 * the blog rules' language items.
 */
#include "publishing/ui/formLanguageCodes.h"

#include "publishing/BlogAccountRules.h"
#include "publishing/Template.h"

#include <QFile>
#include <QTextEdit>
#include <QVBoxLayout>

QString TfrmLanguageCodes::CodesFile(const QString &dataFolder) { return dataFolder + QStringLiteral("languagecodes.rtf"); }

TfrmLanguageCodes::TfrmLanguageCodes(const QString &dataFolder, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLanguageCodes"));
    setWindowTitle(QStringLiteral("Language codes"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    resize(360, 480);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    // Text pasted into the box arrives without its formatting.
    RichEdit1->setAcceptRichText(false);
    RichEdit1->setTabStopDistance(48);
    layout->addWidget(RichEdit1);

    QFile file(CodesFile(dataFolder));
    if (file.open(QIODevice::ReadOnly)) {
        RichEdit1->setPlainText(RtfPlainText(file.readAll()));
    } else {
        QString text = QStringLiteral("The table of language codes (languagecodes.rtf) is missing.\n"
                                      "These are the codes the language boxes offer:\n\n");
        // Each item is split at its first space: "nl Dutch" becomes "nl", a tab and "Dutch". Blank
        // items carry no code and are left out.
        for (const QString &item : blog_rules::LanguageItems())
            if (!item.trimmed().isEmpty())
                text += item.trimmed().section(u' ', 0, 0) + u'\t' + item.trimmed().section(u' ', 1) + u'\n';
        RichEdit1->setPlainText(text);
    }
}
