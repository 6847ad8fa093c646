#pragma once
// TfrmWizard: the plain wizard form, a picture on the left, the page on the right and a bottom row
// with "< Back", "Next >" and "Cancel". It opens the settings store of the wizard folder
// ("orlith/quillbox/wizard/" below the application-data folder). Its own "Cancel" ends the whole
// application; forms built on it replace that.
#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;
class TqxPreferences;

class TfrmWizard : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWizard(QWidget *owner = nullptr);
    ~TfrmWizard() override;

    // The wizard folder, ending in "/".
    QString WizardFolder() const { return FWizardFolder; }
    TqxPreferences *WizardSettings() const { return FSettings.get(); }

    QLabel *imgWizard = nullptr;
    QWidget *pnlPage = nullptr; // the page area of the forms built on this one
    QVBoxLayout *lytPage = nullptr;
    QWidget *pnlBottom = nullptr;
    QPushButton *btnBack = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnCancel = nullptr;

    virtual void btnCancelClick();

    // The wizard folder of the user: the application-data folder + "orlith/quillbox/wizard/".
    static QString WizardFolderPath();

private:
    QString FWizardFolder;
    std::unique_ptr<TqxPreferences> FSettings;
};
