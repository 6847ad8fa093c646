/*
 * Shows a small window that stays on top during shut-down and moves its bar by one for each
 * reported text. Start lets the window paint; Step then repaints it directly, so progress shows
 * even if no event loop turns in between.
 */
#include "mainwindow/ui/formClosingApplication.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

TfrmClosingApplication::TfrmClosingApplication(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmClosingApplication"));
    setWindowTitle(QStringLiteral("Closing application"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint);
    setFixedSize(402, 50);
    lblClosing = new QLabel(this);
    lblClosing->setObjectName(QStringLiteral("lblClosing"));
    lblClosing->setGeometry(8, 4, 386, 18);
    pgBar = new QProgressBar(this);
    pgBar->setObjectName(QStringLiteral("pgBar"));
    pgBar->setGeometry(8, 26, 386, 16);
    pgBar->setTextVisible(false);
    pgBar->setValue(0);
}

TShowFormThread::TShowFormThread(int steps) : m_form(std::make_unique<TfrmClosingApplication>())
{
    m_form->pgBar->setMaximum(steps);
}

TShowFormThread::~TShowFormThread() = default;

void TShowFormThread::Start(QWidget *centreOn)
{
    try {
        // The centre offset turns a centre point into a top left corner. Without a widget the
        // window system picks the place.
        if (centreOn)
            m_form->move(centreOn->geometry().center() - m_form->rect().center());
        m_form->show();
        QCoreApplication::processEvents();
    } catch (...) {
    }
}

void TShowFormThread::Step(const QString &text)
{
    try {
        m_form->lblClosing->setText(text);
        // Qt ignores a value above the maximum, so surplus steps leave the bar full.
        m_form->pgBar->setValue(m_form->pgBar->value() + 1);
        m_form->repaint();
    } catch (...) {
    }
}

void TShowFormThread::SetSteps(int steps)
{
    m_form->pgBar->setMaximum(steps);
}
