#pragma once
// "Advanced Filter": the date ranges and the flag selection of the article filter.
// Use: LoadFlags(flags), SetFilter(&filter), Settings = the settings store, exec() (the dialog
// shows the stored switches and ranges when it opens); after Ok the settings are written and
// saved, and GetFilter() gives the filter with the dialog's values.
#include "platform/rtl/DateTime.h"

#include <QDialog>
#include <memory>

namespace Ui {
class frmAdvancedFilter;
}
class TMarloFilter;
class TqxFlags;
class TqxPreferences;
struct TAdvancedFilterState;

class TfrmAdvancedFilter : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAdvancedFilter(QWidget *owner = nullptr);
    ~TfrmAdvancedFilter() override;

    void LoadFlags(const TqxFlags &flags);
    void SetFilter(TMarloFilter *filter); // not owned
    TMarloFilter *GetFilter();
    TqxPreferences *Settings = nullptr; // not owned

    // What FormShow does (also run by showEvent); "now" for the from-dates.
    void FormShow(TDateTime now);
    void btnOkClick();

    std::unique_ptr<Ui::frmAdvancedFilter> ui;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showState(const TAdvancedFilterState &state);
    TAdvancedFilterState readState() const;
    TMarloFilter *m_filter = nullptr;
    bool m_shown = false;
};
