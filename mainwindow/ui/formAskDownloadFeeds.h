#pragma once
// TfrmMessageDialog: the question dialog with a "Show this dialog again" box. The caller sets the
// caption, the message, the default and cancel kinds, then the buttons; shows it modally; acts on
// the result (6 Yes, 7 No, 1 Ok, 2 Cancel or the close box, 8 All) and reads GetShowAgain.
// Reached through the prompter (PromptRequest::hasShowAgain) everywhere but in its own tests.
#include "platform/rtl/Exception.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

class ENoRegistryPath : public Exception {
public:
    using Exception::Exception;
};

class TfrmMessageDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 294;
    static constexpr int DesignHeight = 116;

    explicit TfrmMessageDialog(QWidget *owner = nullptr);
    ~TfrmMessageDialog() override;

    // The label shows the text (lines end at "\r"); the width becomes the widest line + 50.
    void SetMessage(const QString &text);
    // Makes the buttons of the set (plat::PromptButton bits), right to left No, Yes, Ok, Cancel,
    // All. Call after SetMessage, SetDefaultButton and SetCancelButton.
    void SetButtons(int buttons);
    void SetDefaultButton(int button) { DefaultButton = button; }
    void SetCancelButton(int button) { CancelButton = button; }
    void SetTextColor(const QColor &colour);
    bool GetShowAgain() const;

    // Writes the check box to the registry value named after objectName() below RegistryPath;
    // raises ENoRegistryPath without a path. Runs when the dialog closes while StoreInRegistry.
    void SaveChoice();

    int DefaultButton = 1;  // Yes
    int CancelButton = 1;   // Yes
    bool StoreInRegistry = false;
    QString RegistryPath;

    QWidget *Panel1 = nullptr;
    QLabel *lblFormText = nullptr;
    QCheckBox *chkShowDialogAgain = nullptr;
    std::vector<QPushButton *> buttons;

    void done(int result) override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void layoutRows();
    int m_buttonsTop = 50;
};
