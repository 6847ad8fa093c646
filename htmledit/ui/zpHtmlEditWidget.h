#pragma once
// TzpHTMLEdit: the WYSIWYG editing control as a widget. The behaviour is the control's
// (TzpHTMLEditBase, reached through Edit()); the widget gives it a window: a back buffer to draw
// on, the vertical scroll bar, the caret blinking on a timer, the keyboard (Qt's key and
// input-method events, so text of any script arrives), the mouse, focus and the clipboard
// (text/html beside text/plain).
#include "htmledit/zpHtmlEdit.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QPointer>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <memory>

class QMenu;

class TzpHTMLEdit : public QAbstractScrollArea, public IzpHtmlEditHost {
public:
    explicit TzpHTMLEdit(QWidget *parent = nullptr);
    ~TzpHTMLEdit() override;

    TzpHTMLEditBase &Edit() { return *m_edit; }

    // IzpHtmlEditHost
    int32_t GetClientWidth() const override;
    int32_t GetClientHeight() const override;
    bool IsControlVisible() const override { return isVisible(); }
    bool HasFocus() const override { return hasFocus(); }
    bool CreateSystemCaret(int32_t width, int32_t height) override;
    void SetSystemCaretPos(int32_t x, int32_t y) override;
    void ShowSystemCaret() override;
    void DestroySystemCaret() override;
    void EnableScrollBarArrows(uint8_t, bool) override {}
    void ScrollToBottom() override;
    // The popup of a spelling mark: suggestions, "Add", "Ignore" (zpSmartTagMenu.cpp).
    void ShowSmartTagMenu(const TzpSmartTagMenuRequest &request) override;
    void RequestRepaint() override;
    void ScrollRangeChanged(int32_t documentHeight, int32_t position) override;
    void SetClipboard(const QString &html, const QString &plainText) override;
    QString ClipboardHtml() const override;
    QString ClipboardText() const override;
    void SetEditorCursor(int cursor) override;
    void ShowImagePopup(const TPoint &clientPoint) override;
    void ShowPopupMenu(uint8_t menu, const TPoint &clientPoint) override;
    // The hint of a link or a picture: a small window below the pointer.
    void ShowHint(const QString &text, const TPoint &clientPoint) override;
    void ShowHintWithSettings(const QString &text, const TPoint &clientPoint,
                              const TzpHintSettings &settings) override;
    void HideHint() override;

    // Shown on a right click on the selected picture; not owned.
    QPointer<QMenu> ImagePopupMenu;
    // Shown on a right click on text (in a table: TablePopupMenu) and on a link; not owned.
    QPointer<QMenu> PopupMenu;
    QPointer<QMenu> LinkPopupMenu;
    QPointer<QMenu> TablePopupMenu;
    // The hint window while one is shown (none before the first), for tests.
    QWidget *HintWindow() const { return m_hint && m_hint->isVisible() ? m_hint : nullptr; }

    // The smart-tag popup open now (none when closed), for tests.
    QMenu *SmartTagMenu() const { return m_smartTagMenu; }

    // The caret as drawn now (client coordinates), for tests and accessibility.
    QRect CaretRect() const { return m_caretShown ? QRect(m_caretX, m_caretY, m_caretW, m_caretH) : QRect(); }

protected:
    // Every event of the widget and of its page passes here: when the smart-tag worker keeps the
    // document locked past the lock's wait, the event is dropped (a paint is tried again shortly)
    // instead of the lock's exception ending the program with the post unsaved.
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    void documentBusy(QEvent *event);

    std::unique_ptr<TzpHTMLEditBase> m_edit;
    QImage m_buffer;
    QTimer m_blink;
    bool m_blinkOn = true;
    bool m_caretShown = false;
    int m_caretX = 0, m_caretY = 0, m_caretW = 2, m_caretH = 15;
    bool m_updatingScrollBar = false;
    bool m_repaintQueued = false;
    QPointer<QMenu> m_smartTagMenu;
    QLabel *m_hint = nullptr;
};
