#pragma once
// "Properties" of a feed subscription. Use: SetSubscription(source), exec(); on Ok the source is
// changed in place (the caller writes it to the store); Cancel changes nothing. "Get" and "Get
// source" load the address as a feed (blocking, bounded by the feed reader's time-outs).
#include <QDialog>
#include <memory>

namespace Ui {
class frmProperties;
}
class QLabel;
class TqxBlogSource;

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

    std::unique_ptr<Ui::frmProperties> ui;
    QLabel *stLastError = nullptr; // why the last update failed, shown only then

private:
    void SpeedButton1Click();
    TqxBlogSource *m_source = nullptr;
};
