#pragma once
// TfrmLanguageCodes: "Language codes", the table of language codes ("languagecodes.rtf" of the
// data folder) shown beside the blogs dialog's language boxes, without waiting. It is read when
// the window is made; edits in the box are never saved. Without the file the window lists the
// codes the language boxes offer. A closed window is deleted.
#include <QDialog>

class QTextEdit;

class TfrmLanguageCodes : public QDialog {
    Q_OBJECT
public:
    // dataFolder ends in "/".
    explicit TfrmLanguageCodes(const QString &dataFolder, QWidget *parent = nullptr);

    static QString CodesFile(const QString &dataFolder);

    QTextEdit *RichEdit1 = nullptr;
};
