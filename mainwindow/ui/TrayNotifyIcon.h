#pragma once
// TTrayNotifyIcon: the program's icon in the desktop's notification area, over QSystemTrayIcon.
// Where the desktop has no notification area (a bare X server, the offscreen platform) it keeps
// its state and shows nothing; HasTray() tells which.
//
// A single click is reported one double-click time after the press, when no second click came;
// a double click reports only OnDblClick; the context click opens PopupMenu.
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <functional>

#include <QMenu>
class QSystemTrayIcon;
class QTimer;

class TTrayNotifyIcon : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxHintLength = 127;

    explicit TTrayNotifyIcon(QObject *owner = nullptr);
    ~TTrayNotifyIcon() override;

    static bool HasTray();

    void SetHint(const QString &hint);
    QString Hint() const { return m_hint; }
    // The picture of the "tray" image list at that index.
    void SetImageIndex(int index);
    int ImageIndex() const { return m_imageIndex; }
    void SetIcon(const QIcon &icon);
    void SetIconVisible(bool visible);
    bool IconVisible() const { return m_visible; }
    void SetPopupMenu(QMenu *menu) { m_menu = menu; }
    QMenu *PopupMenu() const { return m_menu; }
    // How many times the hint was handed to the desktop (tests: an unchanged hint sends nothing).
    int HintsSent() const { return m_hintsSent; }

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;

    // What the desktop reports, also for tests.
    void ButtonPressed();
    void DoubleClicked();
    void ContextClicked();

private:
    void clickTimerFired();

    QString m_hint;
    int m_imageIndex = -1;
    bool m_visible = false;
    bool m_doubleClick = false;
    int m_hintsSent = 0;
    QIcon m_icon;
    QPointer<QMenu> m_menu;
    QTimer *m_clickTimer = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
};
