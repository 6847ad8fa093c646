#pragma once
// "Properties" of a feed subscription. Use: SetSubscription(source), exec(); on Ok the source is
// changed in place (the caller writes it to the store); Cancel changes nothing. "Get" and "Get
// source" load the address as a feed on a worker: the window stays responsive, the button is
// disabled until the answer is shown, and Cancel or closing aborts the fetch.
#include <QDialog>
#include <memory>

namespace Ui {
class frmProperties;
}
class QLabel;
class TqxBlogSource;
class TBackgroundFetch;

class TfrmProperties : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProperties(QWidget *owner = nullptr);
    ~TfrmProperties() override;

    // Fills the fields; null leaves the form empty (and Ok then changes nothing).
    void SetSubscription(TqxBlogSource *source);
    void SetSkin(const QString &) {}
    // The folder whose "styles/" the "Browse" button opens.
    QString DataFolder;

    void btnGetClick();
    void btnReadClick();
    void btnOkClick();
    // A "Get" or "Get source" is running on its worker.
    bool Fetching() const { return m_fetching; }

    std::unique_ptr<Ui::frmProperties> ui;
    QLabel *stLastError = nullptr; // why the last update failed, shown only then

    void reject() override; // aborts a running fetch

private:
    void SpeedButton1Click();
    void setFetching(bool on);
    TqxBlogSource *m_source = nullptr;
    bool m_fetching = false;
    std::unique_ptr<TBackgroundFetch> m_fetch;
};
