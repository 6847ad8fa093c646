#pragma once
// The popup: a frameless stay-on-top tool window that never takes the focus. It rises from below the
// bottom edge of the work area, holds, then shrinks from its top edge; one call of Step moves it one
// pixel. All moves happen on the main thread.

#include <QWidget>

#include <functional>

namespace plat {
class AlertPanel;
}

enum class TAlertStep {
    Going,    // the next step follows after the step pause
    Holding,  // the popup has risen fully: the hold comes before the next step
    Finished, // the popup is hidden and the alert has ended
};

class TfrmAlert : public QWidget {
    Q_OBJECT
public:
    static constexpr int FormWidth = 251;
    static constexpr int DefaultFullHeight = 100;
    static constexpr int RightGap = 20;
    static constexpr int MinHeight = 5;

    TfrmAlert();
    ~TfrmAlert() override;

    void SetFullHeight(int height);
    void SetAlertHeight(int height);
    void SetText(const QString &text);
    QString Text() const { return FText; }

    TAlertStep Step();
    void Finish();

    int WorkAreaBottom() const { return FWorkAreaBottom; }
    int StepCounter() const { return FStep; }
    int AlertTop() const { return FTop; }
    int AlertLeft() const { return FLeft; }
    int AlertHeight() const { return FHeight; }

    plat::AlertPanel *pnlAlert; // child widget, owned by the form

    // Raised when an alert ends (the popup has just been hidden).
    std::function<void(TfrmAlert *Sender)> OnFinish;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormShow();
    void Place();
    void ApplyGeometry();
    void pnlAlertClose();

    int FWorkAreaBottom = 0;
    int FStep = 0;
    QString FText;
    int FFullHeight = DefaultFullHeight;
    int FLeft = 0;
    int FTop = 0;
    int FHeight = DefaultFullHeight;
};
