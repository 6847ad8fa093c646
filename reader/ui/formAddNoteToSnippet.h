#pragma once
// "Add note...": the category and note of a snippet being grabbed. The caller fills it
// (SetCategories, SelectCategory), shows it modally and reads GetCategory, GetComments and
// GetShowAgain after Ok.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

class TfrmAddNoteToSnippet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddNoteToSnippet(QWidget *owner = nullptr);

    // Appends the names and selects the first entry.
    void SetCategories(const QStringList &names);
    // Selects the entry with exactly that text; none (and an empty text) when absent.
    void SelectCategory(const QString &name);
    QString GetCategory() const;
    QString GetComments() const;
    bool GetShowAgain() const;

    QComboBox *cmbexCategory = nullptr;
    QPlainTextEdit *mComments = nullptr;
    QCheckBox *chkShowAgain = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};
