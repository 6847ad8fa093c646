#pragma once
// TfrmEditTemplate: "Save template", the editor of one blog template file. The opener sets the
// file and the templates folder and shows it without waiting; the file is loaded when the window
// is shown. Save writes the text back and leaves the window open (a file deleted meanwhile is made
// again); it writes only a plain ".templ" file directly in the templates folder. Cancel closes the
// window, and a closed window is deleted.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TfrmEditTemplate : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditTemplate(QWidget *parent = nullptr);

    QString FilePath;        // the template's file
    QString TemplatesFolder; // the data folder's "publish/templates/"

    void btnSaveClick();
    void btnCancelClick();

    QPlainTextEdit *mTemplate = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    bool m_loaded = false;
};
