/*
 * Connects the editing control to Qt in both directions. Qt events are translated into the
 * control's key codes, shift bits and button numbers and passed to m_edit; the control answers
 * through the IzpHtmlEditHost methods, which move the caret rectangle, the scroll bar, the cursor,
 * the menus, the hint and the clipboard. Painting goes through m_buffer, with the caret laid over
 * it from the stored rectangle. Widget and page events run inside guards that catch the document
 * lock's timeout, and m_updatingScrollBar keeps scroll bar changes made for the control from
 * returning to it as scroll requests.
 */
#include "htmledit/ui/zpHtmlEditWidget.h"
#include "htmledit/zpTableCommands.h"

#include "htmledit/zpSmartTags.h"

#include <QMenu>
#include <QApplication>
#include <QLabel>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>

namespace {

// Qt's key to the key table's key code; 0 for keys the table does not name.
uint8_t tableKey(int key)
{
    switch (key) {
    case Qt::Key_Backspace: return zpKey::Back;
    // Qt reports Shift+Tab as a key of its own; both become Tab here, and keyPressEvent puts the
    // shift bit back.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return zpKey::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return zpKey::Return;
    case Qt::Key_Escape: return zpKey::Escape;
    case Qt::Key_PageUp: return zpKey::PageUp;
    case Qt::Key_PageDown: return zpKey::PageDown;
    case Qt::Key_End: return zpKey::End;
    case Qt::Key_Home: return zpKey::Home;
    case Qt::Key_Left: return zpKey::Left;
    case Qt::Key_Up: return zpKey::Up;
    case Qt::Key_Right: return zpKey::Right;
    case Qt::Key_Down: return zpKey::Down;
    case Qt::Key_Insert: return zpKey::Insert;
    case Qt::Key_Delete: return zpKey::Delete;
    default:
        // Letters and digits become their character codes whatever the shift state: Qt::Key_C lies
        // 2 past Key_A, so it gives 'A' + 2 = 'C'.
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return uint8_t('A' + (key - Qt::Key_A));
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return uint8_t('0' + (key - Qt::Key_0));
        return 0;
    }
}

// Only Shift, Ctrl and Alt are carried over; other modifiers, such as Qt's keypad flag, are
// dropped so that they cannot disturb a comparison of shortcuts.
TShortCut shiftBits(Qt::KeyboardModifiers modifiers)
{
    TShortCut bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= scShift;
    if (modifiers & Qt::ControlModifier)
        bits |= scCtrl;
    if (modifiers & Qt::AltModifier)
        bits |= scAlt;
    return bits;
}

} // namespace

TzpHTMLEdit::TzpHTMLEdit(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true); // the cursor shows the table borders that can be dragged
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumWidth(100);
    resize(360, 230);
    // The control receives this widget as its host. m_edit stays null until the control's
    // constructor returns, so a host method called from inside it must not rely on m_edit.
    m_edit = std::make_unique<TzpHTMLEditBase>(this);
    m_edit->DoubleClickTime = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    m_blink.setInterval(500);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_blinkOn = !m_blinkOn;
        // A blink invalidates the caret's rectangle alone, and nothing while no caret is shown.
        if (m_caretShown)
            viewport()->update(QRect(m_caretX, m_caretY, m_caretW, m_caretH));
    });
    m_edit->Loaded();
}

TzpHTMLEdit::~TzpHTMLEdit()
{
    m_blink.stop();
    // Members die in reverse order of declaration, so m_blink would go before m_edit. Ending the
    // control here keeps the timer and the other members alive for any host call its destructor
    // makes, such as DestroySystemCaret.
    m_edit.reset();
}

int32_t TzpHTMLEdit::GetClientWidth() const { return viewport()->width(); }
int32_t TzpHTMLEdit::GetClientHeight() const { return viewport()->height(); }

bool TzpHTMLEdit::CreateSystemCaret(int32_t width, int32_t height)
{
    // At least one pixel each way, so that a caret asked for with width 0 is still drawn.
    m_caretW = std::max(width, 1);
    m_caretH = std::max(height, 1);
    return true;
}

void TzpHTMLEdit::SetSystemCaretPos(int32_t x, int32_t y)
{
    m_caretX = x;
    m_caretY = y;
    // The whole page is updated, which covers both the place the caret leaves and the one it
    // takes.
    viewport()->update();
}

void TzpHTMLEdit::ShowSystemCaret()
{
    m_caretShown = true;
    // The blink starts in its visible half, and start() restarts a running timer, so the caret
    // stays on for a full interval.
    m_blinkOn = true;
    m_blink.start();
    viewport()->update();
}

void TzpHTMLEdit::DestroySystemCaret()
{
    m_caretShown = false;
    m_blink.stop();
    viewport()->update();
}

void TzpHTMLEdit::ScrollToBottom() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

void TzpHTMLEdit::RequestRepaint() { viewport()->update(); }

void TzpHTMLEdit::ScrollRangeChanged(int32_t documentHeight, int32_t position)
{
    // setRange and setValue below can move the bar, which calls scrollContentsBy at once; the flag
    // stops that call from sending the control a position it has just reported itself.
    m_updatingScrollBar = true;
    // A hidden bar still scrolls: the wheel and the keys move it, and its range follows the
    // document. Showing or hiding it resizes the page, which lays it out again: that waits until
    // this layout is over.
    const Qt::ScrollBarPolicy policy =
        !m_edit || m_edit->ScrollBars.VertVisible ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != policy)
        QMetaObject::invokeMethod(this, [this, policy] { setVerticalScrollBarPolicy(policy); },
                                  Qt::QueuedConnection);
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(20);
    // The range is what does not fit on the page: a document of 1000 pixels in a viewport of 230
    // gives 0 to 770, and one that fits gives 0 to 0.
    bar->setRange(0, std::max(0, documentHeight - viewport()->height()));
    // The value comes after the range because the bar clamps it to the range in force; set first,
    // a position in newly added text would be cut to the old maximum.
    bar->setValue(position);
    m_updatingScrollBar = false;
}

void TzpHTMLEdit::SetClipboard(const QString &html, const QString &plainText)
{
    auto *data = new QMimeData;
    data->setHtml(html);
    data->setText(plainText);
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

QString TzpHTMLEdit::ClipboardHtml() const
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    return data && data->hasHtml() ? data->html() : QString();
}

QString TzpHTMLEdit::ClipboardText() const
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    return data && data->hasText() ? data->text() : QString();
}

bool TzpHTMLEdit::event(QEvent *event)
{
    try {
        return QAbstractScrollArea::event(event);
    } catch (const EzpDocumentLockTimeout &) {
        documentBusy(event);
        return true;
    }
}

// Paint, mouse and resize events of the page arrive here, while keys and focus changes go through
// event(), so each path needs its own guard.
bool TzpHTMLEdit::viewportEvent(QEvent *event)
{
    try {
        return QAbstractScrollArea::viewportEvent(event);
    } catch (const EzpDocumentLockTimeout &) {
        documentBusy(event);
        return true;
    }
}

void TzpHTMLEdit::documentBusy(QEvent *event)
{
    event->accept();
    // The page shows what it showed before; it is drawn again once the worker has let go.
    if (event->type() == QEvent::Paint && !m_repaintQueued) {
        m_repaintQueued = true;
        QTimer::singleShot(100, this, [this] {
            m_repaintQueued = false;
            viewport()->update();
        });
    }
}

void TzpHTMLEdit::paintEvent(QPaintEvent *)
{
    const QSize size = viewport()->size();
    if (m_buffer.size() != size)
        m_buffer = QImage(size, QImage::Format_RGB32);
    // The control draws into the buffer before a painter is opened on the viewport, so a lock
    // timeout thrown here leaves no viewport painting half done.
    m_edit->PaintDocument(m_buffer);
    QPainter painter(viewport());
    painter.drawImage(0, 0, m_buffer);
    if (m_edit->PaintError) {
        painter.setPen(Qt::red);
        painter.drawText(viewport()->rect().adjusted(4, 4, -4, -4), Qt::AlignLeft | Qt::TextWordWrap,
                         m_edit->PaintErrorText);
    }
    // The caret goes on top of the finished page and never into m_buffer; without the focus it is
    // left out even when the control has it shown.
    if (m_caretShown && m_blinkOn && hasFocus())
        painter.fillRect(QRect(m_caretX, m_caretY, m_caretW, m_caretH), Qt::black);
}

void TzpHTMLEdit::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The control learns the new page size first, since the scroll ranges depend on it.
    m_edit->SetClientSize(viewport()->width(), viewport()->height());
    m_edit->UpdateScrollRanges();
}

void TzpHTMLEdit::keyPressEvent(QKeyEvent *event)
{
    const uint8_t key = tableKey(event->key());
    TShortCut shift = shiftBits(event->modifiers());
    if (event->key() == Qt::Key_Backtab)
        shift |= scShift;
    // The control has first claim on a key. A plain "a" is offered as 'A', and only if KeyDown
    // declines does the text below insert "a"; an unclaimed Ctrl+B inserts nothing and goes to the
    // base class.
    if (key && m_edit->KeyDown(key, shift)) {
        m_blinkOn = true;
        event->accept();
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        text.at(0).isPrint()) {
        m_edit->InsertTextAtCaret(text);
        m_blinkOn = true;
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TzpHTMLEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Only committed text reaches the document; a composition still in progress changes nothing in
    // it.
    if (!event->commitString().isEmpty())
        m_edit->InsertTextAtCaret(event->commitString());
    event->accept();
}

QVariant TzpHTMLEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Input methods use this rectangle to place their candidate window beside the caret.
    if (query == Qt::ImCursorRectangle)
        return QRect(m_caretX, m_caretY, m_caretW, m_caretH);
    if (query == Qt::ImEnabled)
        return true;
    return QAbstractScrollArea::inputMethodQuery(query);
}

void TzpHTMLEdit::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // The last two arguments are the click count and the button, 1 for left and 2 for right;
        // mouseReleaseEvent uses the same button numbers.
        m_edit->MouseDown(p.x(), p.y(), event->modifiers() & Qt::ShiftModifier, 1, 1);
    } else if (event->button() == Qt::RightButton) {
        // The control chooses the menu: a spelling mark's, the picture's, the table's or the
        // control's own (a link's comes with the release).
        m_edit->MouseDown(p.x(), p.y(), false, 1, 2);
    }
}

void TzpHTMLEdit::SetEditorCursor(int cursor)
{
    switch (cursor) {
    case -6:
        viewport()->setCursor(Qt::SizeBDiagCursor);
        break;
    case -8:
        viewport()->setCursor(Qt::SizeFDiagCursor);
        break;
    case -21:
        viewport()->setCursor(Qt::PointingHandCursor);
        break;
    case -2:
        viewport()->setCursor(Qt::ArrowCursor);
        break;
    case zpCursorHSplit:
        viewport()->setCursor(Qt::SplitHCursor);
        break;
    // A number not listed gives the text cursor, the one the constructor sets.
    default:
        viewport()->setCursor(Qt::IBeamCursor);
        break;
    }
}

void TzpHTMLEdit::ShowImagePopup(const TPoint &clientPoint)
{
    if (ImagePopupMenu)
        ImagePopupMenu->popup(viewport()->mapToGlobal(QPoint(clientPoint.X, clientPoint.Y)));
}

void TzpHTMLEdit::ShowPopupMenu(uint8_t menu, const TPoint &clientPoint)
{
    // Values other than the link and table menus mean the general menu. A menu that is not set
    // shows nothing; there is no falling back from a link's menu to the general one.
    QMenu *shown = menu == zpLinkPopupMenu ? LinkPopupMenu.data()
                   : menu == zpTablePopupMenu ? TablePopupMenu.data()
                                              : PopupMenu.data();
    if (shown)
        shown->popup(viewport()->mapToGlobal(QPoint(clientPoint.X, clientPoint.Y)));
}

void TzpHTMLEdit::ShowHint(const QString &text, const TPoint &clientPoint)
{
    ShowHintWithSettings(text, clientPoint, TzpHintSettings());
}

void TzpHTMLEdit::ShowHintWithSettings(const QString &text, const TPoint &clientPoint,
                                       const TzpHintSettings &settings)
{
    // The label is made at the first hint and reused. It is a child of this widget, so Qt deletes
    // it with the widget.
    if (!m_hint) {
        m_hint = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
        m_hint->setObjectName(QStringLiteral("EditorHint"));
        m_hint->setWordWrap(true);
        m_hint->setMargin(3);
        m_hint->setFrameShape(QFrame::Box);
        m_hint->setAutoFillBackground(true);
    }
    // A system colour (the high byte set) is the palette's hint background; otherwise the colour
    // itself, red in the lowest byte.
    const uint32_t value = uint32_t(settings.Color);
    // For example 0x00E1FFFF gives red 255, green 255 and blue 225.
    const QColor background = (value & 0xFF000000u)
                                  ? palette().color(QPalette::ToolTipBase)
                                  : QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
    QPalette colours = m_hint->palette();
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::WindowText, palette().color(QPalette::ToolTipText));
    m_hint->setPalette(colours);
    // One line when the text fits the widest line allowed; wrapped at that width otherwise.
    const int widest = std::max(settings.MaxWidth, 40);
    // The text's width plus margin and frame on both sides and 2 spare pixels: text of 200 with
    // margin 3 and a frame of 1 needs 210, so a limit of 300 keeps one line and a limit of 150
    // wraps at 150.
    const int natural = m_hint->fontMetrics().horizontalAdvance(text) + 2 * (m_hint->margin() + m_hint->frameWidth()) + 2;
    m_hint->setText(text);
    m_hint->setWordWrap(natural > widest);
    m_hint->setFixedWidth(std::min(natural, widest));
    // Comes after the text, wrapping and width are set, because the height depends on all three.
    m_hint->adjustSize();
    // Below the pointer, so that it does not cover what it explains.
    m_hint->move(viewport()->mapToGlobal(QPoint(clientPoint.X, clientPoint.Y + 32)));
    m_hint->show();
    m_hint->raise();
}

void TzpHTMLEdit::HideHint()
{
    if (m_hint)
        m_hint->hide();
}

void TzpHTMLEdit::mouseMoveEvent(QMouseEvent *event)
{
    // The control sets the pointer's shape (link, column border, picture handles).
    const QPoint p = event->position().toPoint();
    // Moves arrive without a button held as well, since mouse tracking is on; the last argument
    // tells a drag from a plain move.
    m_edit->MouseMove(p.x(), p.y(), event->buttons() & Qt::LeftButton);
}

void TzpHTMLEdit::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    m_edit->MouseUp(p.x(), p.y(), event->button() == Qt::RightButton ? 2 : 1);
}

void TzpHTMLEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // Qt sends an ordinary press before the double click, so the control has already had a call
    // with count 1 when this one brings count 2.
    m_edit->MouseDown(p.x(), p.y(), false, 2);
}

void TzpHTMLEdit::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (!m_edit->IsLoaded())
        m_edit->Loaded();
    m_edit->ScrollCaretIntoView();
    viewport()->update();
}

void TzpHTMLEdit::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // The control may have no caret object yet, hence the test.
    if (m_edit->GetCaret())
        m_edit->GetCaret()->SetVisible(false);
    viewport()->update();
}

void TzpHTMLEdit::scrollContentsBy(int, int)
{
    // Called from the scroll bar's signal, outside the event guards.
    try {
        // Only a move that did not start in ScrollRangeChanged is passed on, by the user or by
        // ScrollToBottom for instance.
        if (!m_updatingScrollBar)
            m_edit->ScrollTo(verticalScrollBar()->value());
    } catch (const EzpDocumentLockTimeout &) {
    }
    viewport()->update();
}
