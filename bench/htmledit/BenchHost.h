// A host for the editing control with no window: a fixed 800 x 600 client that takes every
// request and shows nothing, for the benchmarks that drive the control without a display.
#pragma once

#include "htmledit/zpHtmlEdit.h"

class BenchHost : public IzpHtmlEditHost {
public:
    int32_t GetClientWidth() const override { return 800; }
    int32_t GetClientHeight() const override { return 600; }
    bool IsControlVisible() const override { return true; }
    bool HasFocus() const override { return true; }
    bool CreateSystemCaret(int32_t, int32_t) override { return true; }
    void SetSystemCaretPos(int32_t, int32_t) override {}
    void ShowSystemCaret() override {}
    void DestroySystemCaret() override {}
    void EnableScrollBarArrows(uint8_t, bool) override {}
    void ScrollToBottom() override {}
    void ShowSmartTagMenu(const TzpSmartTagMenuRequest &) override {}
    void RequestRepaint() override {}
    void ScrollRangeChanged(int32_t, int32_t) override {}
    void SetClipboard(const QString &, const QString &) override {}
    QString ClipboardHtml() const override { return {}; }
    QString ClipboardText() const override { return {}; }
};
