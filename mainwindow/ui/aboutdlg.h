#pragma once
// Tabout: the about box. The caller sets the texts, shows it modally and frees it. "Credits"
// scrolls the description up a pixel every 70 ms until it is clicked or the box closes.
#include <QDialog>

class QLabel;
class QTextEdit;
class QPushButton;
class QTimer;

class Tabout : public QDialog {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 450;
    static constexpr int DesignHeight = 399;

    explicit Tabout(QWidget *owner = nullptr);
    ~Tabout() override;

    void SetAppName(const QString &text);
    void SetTitle(const QString &text);
    void SetCompany(const QString &text);
    void SetTagline(const QString &text);
    void AddLine(const QString &text);

    // "Version %d.%d.%d.%d" of the program's version; missing parts are 0.
    static QString VersionText(const QString &version);
    // The background picture, drawn here.
    static QPixmap AboutPicture();

    // The scroll position of the description in pixels.
    int ScrollPosition() const;
    void ToggleScroll();

    QLabel *aboutImage = nullptr;
    QLabel *lblAppName = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblCompanyName = nullptr;
    QLabel *lblTagline = nullptr;
    QTextEdit *stDescription = nullptr;
    QPushButton *btnCredits = nullptr;
    QPushButton *btnOk = nullptr;
    QTimer *tmrScroll = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tmrScrollTimer();
    QString m_tagline;
};
