/*
 * Shows a prompt request as a modal box and turns the button that closed it into a result code.
 * Ask goes one of two ways: a request with a show-again choice opens a TfrmMessageDialog, any
 * other a QMessageBox whose buttons come from a table that pairs request bits with standard
 * buttons. Both open over the window that Owner picks, and the message box reads the same table
 * backwards to translate the answer.
 */
#include "mainwindow/ui/WidgetPrompter.h"

#include "mainwindow/ui/formAskDownloadFeeds.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

QWidget *WidgetPrompter::Owner()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    // Held back until the loop is done, because a visible stay-on-top window found there goes
    // before the active one.
    QWidget *active = QApplication::activeWindow();
    QWidget *mainWindow = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->isMinimized())
            continue;
        const Qt::WindowType type = window->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
            continue;
        // A question under a window that stays on top would be hidden by it.
        if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && (type == Qt::Dialog || type == Qt::Window))
            return window;
        if (!mainWindow && window->inherits("QMainWindow"))
            mainWindow = window;
    }
    return active ? active : mainWindow;
}

int WidgetPrompter::Ask(plat::PromptRequest &request)
{
    using namespace plat;
    QWidget *owner = Owner();
    if (request.hasShowAgain) {
        TfrmMessageDialog dialog(owner);
        dialog.setWindowTitle(request.title);
        dialog.SetMessage(request.text);
        dialog.SetDefaultButton(request.defaultButton);
        dialog.SetCancelButton(request.cancelButton);
        dialog.SetButtons(request.buttons);
        dialog.chkShowDialogAgain->setChecked(request.showAgain);
        const int result = dialog.exec();
        // Written back whichever way the dialog was closed; this is how the caller learns the new
        // state of the check box.
        request.showAgain = dialog.GetShowAgain();
        return result;
    }
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (request.kind) {
    case PromptKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case PromptKind::Error:
        icon = QMessageBox::Critical;
        break;
    case PromptKind::Question:
        icon = QMessageBox::Question;
        break;
    default:
        break;
    }
    QMessageBox box(icon, request.title.isEmpty() ? QApplication::applicationDisplayName() : request.title,
                    QString(request.text).replace(u'\r', u'\n'), QMessageBox::NoButton, owner);
    struct Map {
        int button;
        QMessageBox::StandardButton standard;
    };
    static const Map map[] = {{pbYes, QMessageBox::Yes},
                              {pbNo, QMessageBox::No},
                              {pbOk, QMessageBox::Ok},
                              {pbCancel, QMessageBox::Cancel},
                              {pbRetry, QMessageBox::Retry},
                              {pbAll, QMessageBox::YesToAll},
                              {pbNoToAll, QMessageBox::NoToAll},
                              {pbYesToAll, QMessageBox::YesToAll}};
    for (const Map &m : map)
        if (request.buttons & m.button) {
            QPushButton *button = box.addButton(m.standard);
            if (m.button == pbAll)
                button->setText(QStringLiteral("All"));
            if (m.button == request.defaultButton)
                box.setDefaultButton(button);
            if (m.button == request.cancelButton)
                box.setEscapeButton(button);
        }
    if (!request.buttons)
        box.addButton(QMessageBox::Ok);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    // pbAll and pbYesToAll share one standard button, so the request's bits are tested as well:
    // with only pbYesToAll asked for, the pbAll row matches the button but fails the mask, and the
    // last row gives the result.
    for (const Map &m : map)
        if (clicked == m.standard && (request.buttons & m.button))
            return ResultOfButton(m.button);
    // Reached when no row matches. A request without buttons always ends here, as its mask of 0
    // fails every row, and its lone OK box yields mrOk.
    return request.buttons ? mrCancel : mrOk;
}
