#pragma once
// A window for the editing control in tests: a fixed client size, focus on demand, a clipboard
// of its own and a record of what the control asked of it. The control draws on the
// fixed-metric canvas, so every line break and caret position can be asserted exactly.
#include "htmledit/zpHtmlEdit.h"
#include "htmledit/zpNodes.h"
#include "tests/htmledit/support/FixedMetricCanvas.h"

#include <cctype>
#include <memory>
#include <string>

class TestHost : public IzpHtmlEditHost {
public:
    explicit TestHost(int width = 400, int height = 300) : Width(width), Height(height) {}

    int32_t GetClientWidth() const override { return Width; }
    int32_t GetClientHeight() const override { return Height; }
    bool IsControlVisible() const override { return true; }
    bool HasFocus() const override { return Focused; }
    bool CreateSystemCaret(int32_t, int32_t) override { return true; }
    void SetSystemCaretPos(int32_t x, int32_t y) override { CaretX = x; CaretY = y; }
    void ShowSystemCaret() override { CaretVisible = true; }
    void DestroySystemCaret() override { CaretVisible = false; }
    void EnableScrollBarArrows(uint8_t, bool) override {}
    void ScrollToBottom() override {}
    void ShowSmartTagMenu(const TzpSmartTagMenuRequest &) override {}
    void RequestRepaint() override { ++Repaints; }
    void ScrollRangeChanged(int32_t documentHeight, int32_t position) override
    {
        DocumentHeight = documentHeight;
        ScrollPosition = position;
    }
    void SetClipboard(const QString &html, const QString &plainText) override
    {
        Html = html;
        Text = plainText;
    }
    QString ClipboardHtml() const override { return Html; }
    QString ClipboardText() const override { return Text; }
    void ShowHint(const QString &text, const TPoint &) override { Hints << text; }
    void HideHint() override { Hints << QStringLiteral("hidden"); }
    void SetEditorCursor(int cursor) override { Cursor = cursor; }
    void ShowImagePopup(const TPoint &point) override { Popups << QStringLiteral("%1,%2").arg(point.X).arg(point.Y); }

    int Width, Height;
    bool Focused = true;
    int32_t CaretX = 0, CaretY = 0;
    bool CaretVisible = false;
    int Repaints = 0;
    int32_t DocumentHeight = 0, ScrollPosition = 0;
    QString Html, Text;
    QStringList Hints;
    int Cursor = 0;
    QStringList Popups;
};

// A control on the fixed-metric canvas, loaded, in a window of the given size. The code
// generator writes bodies on one line and no nbsp into empty blocks unless a test asks.
struct EditorFixture {
    explicit EditorFixture(int width = 400, int height = 300)
        : Host(width, height),
          Edit(std::make_unique<TzpHTMLEditBase>(&Host, std::make_unique<FixedMetricCanvas>()))
    {
        Edit->CodeGenerator.BeautifyCode = false;
        Edit->CodeGenerator.PutNBSPIntoEmptyBlocks = false;
        Edit->Loaded();
    }
    QString Body() { return Edit->GetBodyHtml(); }
    // The body with the caret written as "|".
    QString CaretBody()
    {
        Edit->CodeGenerator.SaveLastEditingPosition = true;
        QString html = Edit->GetBodyHtml();
        Edit->CodeGenerator.SaveLastEditingPosition = false;
        return html.replace(Edit->CodeGenerator.EditingPositionComment, QStringLiteral("|"));
    }
    // Loads HTML in which "|" marks the caret.
    void LoadWithCaret(const QString &html)
    {
        QString text = html;
        Load(text.replace(QStringLiteral("|"), Edit->CodeGenerator.EditingPositionComment));
    }
    void Load(const QString &html) { Edit->LoadHtml(html, true, false); }

    TestHost Host;
    std::unique_ptr<TzpHTMLEditBase> Edit;
};

// The name of a table case's test, from the case's Name: all but letters and digits become '_'.
struct CaseName {
    template <class Info> std::string operator()(const Info &info) const
    {
        std::string name = info.param.Name;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    }
};

// "left,top,width:text" of every line, text trimmed; with heights, "left,top,width,height:text".
inline QStringList Lines(TzpHTMLEditBase &edit, bool heights = false)
{
    QStringList lines;
    for (TzpTextNode *node : edit.TextNodes()) {
        QString box = QStringLiteral("%1,%2,%3").arg(node->AbsoluteLeft()).arg(node->AbsoluteTop()).arg(node->Width);
        if (heights)
            box += QStringLiteral(",%1").arg(node->Height);
        lines << box + u':' + node->LineChunk->GetText().trimmed();
    }
    return lines;
}
