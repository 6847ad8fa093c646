/*
 * Turns the tray's activation signals into the OnClick and OnDblClick callbacks and the context
 * menu. A press only starts m_clickTimer; a double click sets m_doubleClick, and when the timer
 * runs out clickTimerFired reads that flag to decide whether a single click is reported. The
 * setters keep hint, icon and visibility in members and pass them on only if the constructor
 * created m_tray.
 */
#include "mainwindow/ui/TrayNotifyIcon.h"

#include "mainwindow/ui/IconTheme.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

TTrayNotifyIcon::TTrayNotifyIcon(QObject *owner) : QObject(owner)
{
    m_clickTimer = new QTimer(this);
    m_clickTimer->setSingleShot(true);
    m_clickTimer->setInterval(QApplication::doubleClickInterval());
    connect(m_clickTimer, &QTimer::timeout, this, &TTrayNotifyIcon::clickTimerFired);
    m_icon = QApplication::windowIcon();
    if (HasTray()) {
        m_tray = new QSystemTrayIcon(this);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            switch (reason) {
            case QSystemTrayIcon::Trigger:
                ButtonPressed();
                break;
            case QSystemTrayIcon::DoubleClick:
                DoubleClicked();
                break;
            case QSystemTrayIcon::Context:
                ContextClicked();
                break;
            default:
                break;
            }
        });
    }
}

TTrayNotifyIcon::~TTrayNotifyIcon()
{
    if (m_tray)
        m_tray->hide();
}

bool TTrayNotifyIcon::HasTray()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TTrayNotifyIcon::SetHint(const QString &hint)
{
    // Cut first, then compared: two hints that differ only after character 127 count as the same,
    // and the second sends nothing.
    const QString cut = hint.left(MaxHintLength);
    if (cut == m_hint)
        return;
    m_hint = cut;
    ++m_hintsSent;
    if (m_tray)
        m_tray->setToolTip(m_hint);
}

void TTrayNotifyIcon::SetImageIndex(int index)
{
    m_imageIndex = index;
    const QIcon icon = plat::TableIcon(QStringLiteral("tray"), index);
    // With no picture for this index the former icon stays, though ImageIndex() already returns
    // the new number.
    if (!icon.isNull())
        SetIcon(icon);
}

void TTrayNotifyIcon::SetIcon(const QIcon &icon)
{
    m_icon = icon;
    if (m_tray)
        m_tray->setIcon(icon);
}

void TTrayNotifyIcon::SetIconVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (m_tray)
        m_tray->setVisible(visible);
}

void TTrayNotifyIcon::ButtonPressed()
{
    m_clickTimer->start();
}

void TTrayNotifyIcon::DoubleClicked()
{
    m_doubleClick = true;
    if (OnDblClick)
        OnDblClick();
}

void TTrayNotifyIcon::ContextClicked()
{
    // m_menu is a QPointer, so it turns null when the menu is deleted elsewhere.
    if (m_menu)
        m_menu->popup(QCursor::pos());
}

void TTrayNotifyIcon::clickTimerFired()
{
    if (!m_doubleClick && OnClick)
        OnClick();
    m_doubleClick = false;
}
