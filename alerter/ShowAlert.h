#pragma once
// Runs the popup's alerts: paces the steps of the popup (5 ms apart, 2000 ms hold), keeps the last
// text and, after an alert ended, waits for the next one. The pacing goes through a plat::Pacer, so
// every change of the popup happens on the main thread.

#include <QString>

#include <functional>
#include <memory>

#include "alerter/Pacer.h"

class TfrmAlert;

class TShowAlert {
public:
    static constexpr int StepPause = 5;
    static constexpr int HoldTime = 2000;

    explicit TShowAlert(std::unique_ptr<plat::Pacer> pacer = std::make_unique<plat::TimerPacer>());
    ~TShowAlert();
    TShowAlert(const TShowAlert &) = delete;
    TShowAlert &operator=(const TShowAlert &) = delete;

    void SetText(const QString &text);
    void ShowAlert();
    void SetAlertHeight(int height);

    TfrmAlert *Popup() const { return FPopup.get(); }
    QString Text() const { return FText; }
    bool Waiting() const { return FWaiting; }

    // Raised when an alert has ended; the program leaves it unassigned.
    std::function<void(TShowAlert *Sender)> OnAlertEnd;
    // Raised when the popup has risen fully and the hold begins.
    std::function<void(TShowAlert *Sender)> OnHold;

private:
    void Tick();
    void PopupFinished(TfrmAlert *Sender);

    std::unique_ptr<TfrmAlert> FPopup; // a window of its own, without owner
    std::unique_ptr<plat::Pacer> FPacer;
    QString FText;
    bool FWaiting = true;
};
