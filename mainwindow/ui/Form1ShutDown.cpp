// Closing hides the window to the tray; "Exit" ends the program: the closing window, half a
// second, then the destruction saves everything in order.
#include "mainwindow/ui/Form1.h"

#include "core/qxFavorites.h"
#include "core/qxFriends.h"
#include "core/qxPreferences.h"
#include "feeds/VocaBase.h"
#include "feeds/VocaBaseAnalyser.h"
#include "mainwindow/AlertClient.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ShutDown.h"
#include "publishing/ServiceClient.h"
#include "mainwindow/ui/TrayNotifyIcon.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/formClosingApplication.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSplitter>
#include <QTimer>

namespace {

// Where the desktop has no notification area a hidden window could never be shown again: there
// closing the window ends the program.
bool canHideToTray()
{
    return TTrayNotifyIcon::HasTray();
}

} // namespace

void TForm1::closeEvent(QCloseEvent *event)
{
    if (FExiting || FLoadFailed) {
        event->accept();
        return;
    }
    event->ignore();
    FormClose();
}

void TForm1::FormClose()
{
    try {
        if (!canHideToTray()) {
            aAppExitExecute();
            return;
        }
        CheckUnpublishedAndSaveLayout(true);
    } catch (...) {
    }
}

void TForm1::aCloseApplicationExecute()
{
    if (canHideToTray())
        hide();
    else
        aAppExitExecute();
}

// Asks about unpublished posts when there are any; "Yes" publishes them. True when it did.
bool TForm1::PublishIfUnpublishedConfirmed()
{
    const auto counts = CountUnpublished ? CountUnpublished() : std::pair<int, int>(0, 0);
    const QString text = plat::UnpublishedText(counts.first, counts.second);
    if (text.isEmpty()
        || plat::AskQuestion(text, plat::pbYes | plat::pbNo | plat::pbCancel, plat::pbYes, QString(),
                             plat::PromptKind::Warning)
               != plat::mrYes)
        return false;
    if (OnPublishBlogs)
        OnPublishBlogs();
    return true;
}

void TForm1::CheckUnpublishedAndSaveLayout(bool ask)
{
    if (ask && !PublishIfUnpublishedConfirmed())
        hide();
    if (!FPreferences)
        return;
    FPreferences->SetLastAccessedFile(FDatabasePath);
    savePanelSizes();
    saveArticleViews();
    try {
        FPreferences->Save();
    } catch (const std::exception &e) {
        qWarning("Quillbox: the settings could not be saved: %s", e.what());
    }
}

void TForm1::aAppExitExecute()
{
    // A post with unsaved changes is saved or given up first; "Cancel" keeps the program running.
    if (!ConfirmUnsavedPost())
        return;
    try {
        if (FPreferences && FPreferences->GetShareOnExit() && !FPreferences->GetUserName().isEmpty()
            && !FPreferences->GetFirstUploadTextShown()) {
            FPreferences->SetFirstUploadTextShown(true);
            const int answer = plat::AskQuestion(
                QStringLiteral("Quillbox can share your reading log with ") + plat::ServiceName()
                    + QStringLiteral(". Do you want to share it?"),
                plat::pbYes | plat::pbNo, plat::pbYes,
                QStringLiteral("Information for first upload to ") + plat::ServiceName());
            FPreferences->SetShareData(answer == plat::mrYes);
        }
        // The reminder about unpublished posts comes while the program still answers; "Yes"
        // publishes instead of ending.
        if (PublishIfUnpublishedConfirmed())
            return;
        FClosing = std::make_unique<TShowFormThread>(7);
        FClosing->Start(this);
    } catch (...) {
    }
    trmDelayExit->start();
}

void TForm1::trmDelayExitTimer()
{
    trmDelayExit->stop();
    FExiting = true;
    QCoreApplication::quit();
}

void TForm1::closingStep(const QString &text)
{
    if (FClosing)
        FClosing->Step(text);
}

void TForm1::FormDestroy()
{
    if (FAnalyser) {
        FAnalyser->Terminate();
        FAnalyser->WaitFor();
        delete FAnalyser;
        FAnalyser = nullptr;
    }
    if (FLoadFailed || !FPreferences) {
        // Nothing was loaded that could be saved; the user's files stay as they are.
        return;
    }
    if (FClosing)
        FClosing->SetSteps(9);
    const QStringList steps = plat::ClosingSteps(plat::ServiceName());

    closingStep(steps[0]);
    CheckUnpublishedAndSaveLayout(false);

    closingStep(steps[1]);
    if (plat::UploadAtExit(FPreferences->GetShareData(), FPreferences->GetShareOnExit(), FPreferences->GetUserName())
        && OnUploadOnExit) {
        try {
            OnUploadOnExit();
        } catch (...) {
        }
    }

    closingStep(steps[2]);
    try {
        std::unique_ptr<TqxFriends> friends = frmBlogTree1->GetFriends(nullptr);
        friends->FileName = TqxFriends::DefaultFileName();
        friends->Save();
    } catch (const std::exception &e) {
        qWarning("Quillbox: the friends could not be saved: %s", e.what());
    }

    closingStep(steps[3]);
    try {
        if (FFavorites) {
            FFavorites->tree = frmBlogTree1;
            FFavorites->SaveFromTree();
        }
    } catch (const std::exception &e) {
        qWarning("Quillbox: the favorites could not be saved: %s", e.what());
    }

    closingStep(steps[4]);
    try {
        if (FVocaBase && FVocaBase->changed)
            FVocaBase->SaveToFile();
    } catch (...) {
    }

    closingStep(steps[5]);
    const QRect bounds = OuterBounds();
    FPreferences->SetQuillboxTop(bounds.top());
    FPreferences->SetQuillboxLeft(bounds.left());
    FPreferences->SetQuillboxHeight(bounds.height());
    FPreferences->SetQuillboxWidth(bounds.width());
    try {
        FPreferences->Save();
    } catch (const std::exception &e) {
        qWarning("Quillbox: the settings could not be saved: %s", e.what());
    }

    SendAlert(TAlertClient::CloseText());
    closingStep(steps[6]);
}
