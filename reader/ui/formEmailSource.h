#pragma once
// "Email subscription": a mailbox subscription's title and filter rules, and "Email preview"
// (TfrmPreviewEmails), which lists the headers waiting in an account and turns a cell into a rule.
// Use: SetSource(subscription or null), exec(); after Ok GetSource() holds the title and the rules
// (a new subscription, owned by the caller through TakeNewSource, when none was given) and
// GetChanged() says whether an existing one changed. With no account set up the dialog offers the
// accounts dialog, and closes when that is declined.
#include <QDialog>
#include <memory>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class TqxEmailFilter;
class TqxEmailFilters;
class TqxEmailSource;

class TfrmEmailSource : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEmailSource(QWidget *owner = nullptr);
    ~TfrmEmailSource() override;

    // The accounts file; the data folder's "emailaccounts.xml" unless set before showing.
    QString AccountsFile;

    void SetSource(TqxEmailSource *source); // not owned
    TqxEmailSource *GetSource();
    std::unique_ptr<TqxEmailSource> TakeNewSource();
    bool GetChanged() const { return m_changed; }

    // Called by the preview: puts the rule into the last row and the rule set.
    void AddFilter(TqxEmailFilter &rule);
    // A finished edit of a grid row becomes a stored rule (its id written back).
    void advFilterEditingDone(int row);
    void Deletefilter1Click();
    void btnMoreClick();
    void btnOkClick();
    // What activation does: asks for an account when the file holds none.
    void FormActivate();

    QLineEdit *edtSourceName = nullptr;
    QTableWidget *advFilter = nullptr;
    QPushButton *btnPreview = nullptr;
    QPushButton *btnMore = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;
    void reject() override; // Cancel, Escape and the close box always close

private:
    void addEmptyRow();
    void ensureSource();
    void btnPreviewClick();
    TqxEmailSource *m_source = nullptr;
    std::unique_ptr<TqxEmailSource> m_created;
    std::shared_ptr<TqxEmailFilters> m_filters;
    bool m_mayClose = true;
    bool m_changed = false;
    bool m_writing = false;
};

class QComboBox;

class TfrmPreviewEmails : public QDialog {
    Q_OBJECT
public:
    // The receiver gets the rules made with "Add to filter".
    TfrmPreviewEmails(TfrmEmailSource *receiver, QWidget *owner = nullptr);
    ~TfrmPreviewEmails() override;

    QString AccountsFile;
    void FormShow();
    void btnCheckEmailClick();
    void Addtofilter1Click();

    QComboBox *cmbxEmails = nullptr;
    QPushButton *btnCheckEmail = nullptr;
    QTableWidget *advEmails = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TfrmEmailSource *m_receiver;
    struct Accounts;
    std::unique_ptr<Accounts> m_accounts;
    bool m_shown = false;
};
