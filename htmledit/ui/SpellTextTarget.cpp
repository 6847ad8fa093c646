/*
 * Gives the spell checker one way to read, select and replace text in a plain or a rich text
 * control. The helpers find the control's type at run time and return its document or a copy of
 * its cursor. Moving such a copy does not move the visible selection until setCursorOf writes it
 * back. The control is held by a plain pointer and is not deleted here.
 */
#include "htmledit/ui/SpellTextTarget.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

namespace {
QTextDocument *documentOf(QWidget *w)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        return plain->document();
    if (auto *rich = qobject_cast<QTextEdit *>(w))
        return rich->document();
    return nullptr;
}
QTextCursor cursorOf(QWidget *w)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        return plain->textCursor();
    if (auto *rich = qobject_cast<QTextEdit *>(w))
        return rich->textCursor();
    return QTextCursor();
}
void setCursorOf(QWidget *w, const QTextCursor &c)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        plain->setTextCursor(c);
    else if (auto *rich = qobject_cast<QTextEdit *>(w))
        rich->setTextCursor(c);
}
} // namespace

TTextControlSpellTarget::TTextControlSpellTarget(QWidget *control) : m_control(control) {}

QString TTextControlSpellTarget::Name() const
{
    return m_control ? m_control->objectName() : QString();
}

QStringList TTextControlSpellTarget::ClassChain() const
{
    if (qobject_cast<QPlainTextEdit *>(m_control))
        return {QStringLiteral("TMemo"), QStringLiteral("TCustomMemo"), QStringLiteral("TCustomEdit")};
    if (qobject_cast<QTextEdit *>(m_control))
        return {QStringLiteral("TRichEdit"), QStringLiteral("TCustomRichEdit"), QStringLiteral("TCustomEdit")};
    return {QString::fromLatin1(m_control ? m_control->metaObject()->className() : "QWidget")};
}

QString TTextControlSpellTarget::Text() const
{
    QTextDocument *doc = documentOf(m_control);
    // Paragraphs are parted by a line feed; the document's own separator would count as one
    // character anyway.
    return doc ? doc->toPlainText() : QString();
}

int TTextControlSpellTarget::SelStart() const
{
    // For a widget of another kind the cursor is null, which gives -1 here and a length of 0 in
    // SelLength.
    return cursorOf(m_control).selectionStart();
}

int TTextControlSpellTarget::SelLength() const
{
    const QTextCursor c = cursorOf(m_control);
    return c.selectionEnd() - c.selectionStart();
}

void TTextControlSpellTarget::SetSelection(int start, int length)
{
    QTextCursor c = cursorOf(m_control);
    if (c.isNull())
        return;
    c.setPosition(start);
    // KeepAnchor leaves the anchor at start: start 4 and length 3 select from 4 up to 7.
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    setCursorOf(m_control, c);
}

void TTextControlSpellTarget::ReplaceSelection(const QString &text)
{
    QTextCursor c = cursorOf(m_control);
    if (c.isNull())
        return;
    // The start is saved first, because insertText replaces the selection and leaves the cursor
    // behind the new text. The new text ends up selected: 4 to 7 replaced by five characters gives
    // 4 to 9.
    const int start = c.selectionStart();
    c.insertText(text);
    c.setPosition(start);
    c.setPosition(start + int(text.size()), QTextCursor::KeepAnchor);
    setCursorOf(m_control, c);
}
