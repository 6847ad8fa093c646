#pragma once
// "Add/Edit Readlist": a read list's title and its three keyword lists.
// Use: SetSmartFeed(source or null), exec(), and after Ok GetSmartFeed() gives the edited source
// (a new one, owned by the caller, when none was given).
#include <QDialog>
#include <memory>

class QLineEdit;
class QPushButton;
class TqxSmartFeedSource;

class TfrmSmartFeed : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSmartFeed(QWidget *owner = nullptr);
    ~TfrmSmartFeed() override;

    void SetSmartFeed(TqxSmartFeedSource *source); // not owned
    // The held source with the edits written in; with none held a new one, handed to the caller.
    TqxSmartFeedSource *GetSmartFeed();
    std::unique_ptr<TqxSmartFeedSource> TakeNewSmartFeed();

    QLineEdit *edtSmartFeedName = nullptr;
    QLineEdit *edtAndWords = nullptr;
    QLineEdit *edtOrWords = nullptr;
    QLineEdit *edtNotWords = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    TqxSmartFeedSource *m_source = nullptr;
    std::unique_ptr<TqxSmartFeedSource> m_created;
};
