/*
 * Asks a modal question and returns the result code of the button that answers it, optionally
 * storing the check box in the registry. The rows share one anchor, m_buttonsTop: layoutRows
 * derives it from the label's height, and SetButtons places its buttons there, widening the window
 * when the row needs more. Button clicks, Esc and the close box all end in done, which stores the
 * choice before the dialog closes.
 */
#include "mainwindow/ui/formAskDownloadFeeds.h"

#include "mainwindow/ButtonRow.h"
#include "platform/ui/Prompter.h"
#include "platform/os/Registry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

TfrmMessageDialog::TfrmMessageDialog(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmMessageDialog"));
    setWindowTitle(QStringLiteral("Update Subscriptions"));
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    setModal(true);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    lblFormText = new QLabel(QStringLiteral("Do you want to update your subscriptions now?"), Panel1);
    lblFormText->setObjectName(QStringLiteral("lblFormText"));
    chkShowDialogAgain = new QCheckBox(QStringLiteral("Show this dialog again"), Panel1);
    chkShowDialogAgain->setObjectName(QStringLiteral("chkShowDialogAgain"));
    chkShowDialogAgain->setChecked(true);
    setFixedSize(DesignWidth, DesignHeight);
    layoutRows();
}

TfrmMessageDialog::~TfrmMessageDialog() = default;

void TfrmMessageDialog::layoutRows()
{
    lblFormText->move(20, 16);
    // The label is sized before its bottom edge is read. A label 48 high ends at 16 + 48 - 1 = 63,
    // so the buttons go to 75 and the box to 113; a box 20 high then gives a window height of 142.
    lblFormText->adjustSize();
    // Longer messages push the buttons and the box down instead of running under them.
    m_buttonsTop = std::max(50, lblFormText->geometry().bottom() + 12);
    for (QPushButton *button : buttons)
        button->move(button->x(), m_buttonsTop);
    chkShowDialogAgain->adjustSize();
    chkShowDialogAgain->move(20, m_buttonsTop + 38);
    const int height = std::max(DesignHeight, chkShowDialogAgain->geometry().bottom() + 10);
    setFixedSize(width(), height);
    Panel1->setGeometry(0, 0, width(), height);
}

void TfrmMessageDialog::SetMessage(const QString &text)
{
    // The label needs "\n" to break lines. The replacement works on a copy because text is still
    // split at "\r" below.
    lblFormText->setText(QString(text).replace(u'\r', u'\n'));
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString &line : text.split(u'\r'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // The width is set before layoutRows runs, since that keeps the current width and changes only
    // the height.
    setFixedSize(widest + 50, height());
    layoutRows();
}

void TfrmMessageDialog::SetButtons(int set)
{
    for (QPushButton *button : buttons)
        delete button;
    buttons.clear();
    // The dialog is made wide enough for its row of buttons.
    int needed = 40;
    // This pass only sums widths: two buttons of 75 need 40 + 80 + 80 = 200, which fits the design
    // width of 294. Placing waits until the final width is known.
    for (const auto &place : plat::PlaceButtons(set, 0))
        needed += place.width + 5;
    if (width() < needed)
        setFixedSize(needed, height());
    for (const auto &place : plat::PlaceButtons(set, width() - 20)) {
        auto *button = new QPushButton(place.caption, Panel1);
        button->setObjectName(QStringLiteral("btn") + place.caption);
        button->setGeometry(place.left, m_buttonsTop, place.width, 25);
        button->setDefault(place.button == DefaultButton);
        // Push buttons in a dialog are auto-default unless told otherwise, so the others are
        // switched off to keep Enter on the chosen button.
        button->setAutoDefault(place.button == DefaultButton);
        const int result = place.result;
        const bool cancels = place.button == CancelButton;
        button->setProperty("cancels", cancels);
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        button->show();
        buttons.push_back(button);
    }
    Panel1->setGeometry(0, 0, width(), height());
}

void TfrmMessageDialog::SetTextColor(const QColor &colour)
{
    for (QWidget *w : {static_cast<QWidget *>(lblFormText), static_cast<QWidget *>(chkShowDialogAgain)}) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::WindowText, colour);
        palette.setColor(QPalette::Text, colour);
        w->setPalette(palette);
    }
    chkShowDialogAgain->update();
}

bool TfrmMessageDialog::GetShowAgain() const
{
    return chkShowDialogAgain->isChecked();
}

void TfrmMessageDialog::SaveChoice()
{
    if (RegistryPath.isEmpty())
        throw ENoRegistryPath(QStringLiteral("No registry path given"));
    TRegistry registry;
    // A key that cannot be opened leaves the choice unstored without a message, unlike an empty
    // path, which throws.
    if (!registry.OpenKey(RegistryPath, true))
        return;
    registry.WriteBool(objectName(), GetShowAgain());
    registry.CloseKey();
}

void TfrmMessageDialog::reject()
{
    // Esc answers with the cancel kind's button; the close box with Cancel.
    for (QPushButton *button : buttons)
        if (button->property("cancels").toBool()) {
            // The click runs the button's own connection and so calls done with its result; the
            // return prevents a second done.
            button->click();
            return;
        }
    done(plat::mrCancel);
}

void TfrmMessageDialog::done(int result)
{
    if (StoreInRegistry) {
        // A failed save is shown to the user but does not keep the dialog open or alter its
        // result.
        try {
            SaveChoice();
        } catch (const Exception &e) {
            plat::ShowError(e.Message);
        }
    }
    QDialog::done(result);
}

void TfrmMessageDialog::closeEvent(QCloseEvent *event)
{
    // The close box: result 2, whatever the cancel kind.
    event->ignore();
    // QDialog's own handler would go through reject and might click the cancel kind's button. The
    // ignored event does not keep the window open, because done hides it.
    done(plat::mrCancel);
}
