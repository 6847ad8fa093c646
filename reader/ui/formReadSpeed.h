#pragma once
// TfrmReadSpeed "Test read speed": the user presses "Start", reads a passage, presses "Stop", and
// the dialog reports the words, the seconds and the words per minute. The result is only shown.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class TfrmReadSpeed : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReadSpeed(QWidget *owner = nullptr);
    ~TfrmReadSpeed() override;

    void btnStartClick();
    void tmrReadSpeedTimer();

    int Seconds() const { return FSeconds; }
    int WordCount() const { return FWordCount; }
    // 1 idle, 0 timing.
    int StartTag() const;

    QPlainTextEdit *mRead = nullptr;
    QLabel *lblTimer = nullptr;
    QLabel *lblSeconds = nullptr;
    QPushButton *btnStart = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QTimer *tmrReadSpeed = nullptr;

    // The passage read: 14 lines of English prose.
    static QString Passage();

private:
    int FSeconds = 0;
    int FWordCount = 0;
};
