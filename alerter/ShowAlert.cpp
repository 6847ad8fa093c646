#include "alerter/ShowAlert.h"

#include "alerter/frmAlert.h"

TShowAlert::TShowAlert(std::unique_ptr<plat::Pacer> pacer)
    : FPopup(std::make_unique<TfrmAlert>())
    , FPacer(std::move(pacer))
{
    FPopup->SetFullHeight(TfrmAlert::DefaultFullHeight);
    FPopup->OnFinish = [this](TfrmAlert *sender) { PopupFinished(sender); };
    FPacer->OnTick = [this] { Tick(); };
}

TShowAlert::~TShowAlert()
{
    FPacer->Stop();
    FPacer->OnTick = nullptr;
    FPopup->OnFinish = nullptr;
}

void TShowAlert::SetText(const QString &text)
{
    FText = text;
    FPopup->SetText(text);
}

// A hidden popup is placed at the bottom anew as it is shown; a visible one keeps its place and the
// running animation goes on with the new text.
void TShowAlert::ShowAlert()
{
    FPopup->show();
    if (FWaiting) {
        FWaiting = false;
        FPopup->SetText(FText);
        FPacer->Start(StepPause);
    }
}

void TShowAlert::SetAlertHeight(int height)
{
    FPopup->SetAlertHeight(height);
}

void TShowAlert::Tick()
{
    switch (FPopup->Step()) {
    case TAlertStep::Going:
        FPacer->Start(StepPause);
        break;
    case TAlertStep::Holding:
        FPacer->Start(HoldTime + StepPause);
        if (OnHold)
            OnHold(this);
        break;
    case TAlertStep::Finished:
        break; // waiting: PopupFinished has run
    }
}

void TShowAlert::PopupFinished(TfrmAlert *)
{
    FWaiting = true;
    if (OnAlertEnd)
        OnAlertEnd(this);
}
