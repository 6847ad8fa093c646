/*
 * Provides the menu and toolbar actions of the HTML editor and keeps their enabled and checked
 * states in step with it. An action reads the editor in UpdateTarget and changes it in
 * ExecuteTarget. The checkable ones keep the state they last read in m_lastChecked and decide by
 * it what a click does. TzpHtmlEditActionList passes one editor to its actions and calls
 * UpdateTarget on them by a timer while that editor is visible. CreateHtmlEditActions fills such a
 * list with the standard set.
 */
#include "htmledit/ui/zpEditorActions.h"

#include "htmldoc/zpLookupLists.h"
#include "htmledit/ui/zpHtmlEditWidget.h"
#include "htmledit/zpEditorQueries.h"

#include <QEvent>

// ---- the base -----------------------------------------------------------------------------------

TzpHtmlEditAction::TzpHtmlEditAction(const QString &caption, const QString &hint, QObject *parent)
    : QAction(caption, parent)
{
    setToolTip(hint);
    setStatusTip(hint);
    setProperty("category", QStringLiteral("HTMLEdit"));
    // Qt flips the checked state of a checkable action before it emits triggered, so isChecked
    // already holds the new value here. ExecuteTarget therefore relies on m_lastChecked, and the
    // UpdateTarget after it puts the button back to what the document really has. The test up
    // front lets each ExecuteTarget use edit() without checking for null.
    connect(this, &QAction::triggered, this, [this] {
        if (!m_editor)
            return;
        ExecuteTarget();
        UpdateTarget();
    });
}

void TzpHtmlEditAction::SetEditor(TzpHTMLEdit *editor)
{
    if (m_editor == editor)
        return;
    // The state on screen is not refreshed here; the caller has to run UpdateTarget afterwards, as
    // the action list does.
    m_editor = editor;
}

TzpHTMLEditBase *TzpHtmlEditAction::edit() const { return m_editor ? &m_editor->Edit() : nullptr; }

// Handles only the case without an editor: disabled, unchecked and nothing remembered. The
// overrides call it first and go on only when edit() is not null.
void TzpHtmlEditAction::UpdateTarget()
{
    if (!m_editor) {
        setEnabled(false);
        if (isCheckable())
            setChecked(false);
        m_lastChecked = false;
    }
}

// ---- clipboard ----------------------------------------------------------------------------------

TzpClipboardCutAction::TzpClipboardCutAction(QObject *parent)
    : TzpHtmlEditAction(QStringLiteral("Cut"), QStringLiteral("Cut to Clipboard"), parent)
{
}
void TzpClipboardCutAction::UpdateTarget()
{
    TzpHtmlEditAction::UpdateTarget();
    if (edit())
        setEnabled(edit()->HasSelection());
}
void TzpClipboardCutAction::ExecuteTarget() { edit()->CutToClipboard(); }

TzpClipboardCopyAction::TzpClipboardCopyAction(QObject *parent)
    : TzpHtmlEditAction(QStringLiteral("Copy"), QStringLiteral("Copy to Clipboard"), parent)
{
}
void TzpClipboardCopyAction::UpdateTarget()
{
    TzpHtmlEditAction::UpdateTarget();
    if (edit())
        setEnabled(edit()->HasSelection());
}
void TzpClipboardCopyAction::ExecuteTarget() { edit()->CopyToClipboard(); }

TzpClipboardPasteAction::TzpClipboardPasteAction(QObject *parent)
    : TzpHtmlEditAction(QStringLiteral("Paste"), QStringLiteral("Paste from Clipboard"), parent)
{
}
void TzpClipboardPasteAction::UpdateTarget()
{
    TzpHtmlEditAction::UpdateTarget();
    // Other programs can change the clipboard at any time, so this has to be asked again on each
    // update.
    if (edit())
        setEnabled(edit()->CanPaste());
}
void TzpClipboardPasteAction::ExecuteTarget() { edit()->PasteFromClipboard(); }

// ---- spans --------------------------------------------------------------------------------------

TzpSpanAction::TzpSpanAction(const QString &caption, const QString &hint, const QString &tagName,
                             QObject *parent)
    : TzpHtmlEditAction(caption, hint, parent), m_tagName(tagName)
{
    setCheckable(true);
}

void TzpSpanAction::UpdateTarget()
{
    TzpHtmlEditAction::UpdateTarget();
    TzpHTMLEditBase *e = edit();
    if (!e)
        return;
    QStringList spans;
    // A selection is judged by the spans around it, a bare caret by the spans around the caret. A
    // caret outside a block has no text to format.
    if (e->HasSelection()) {
        spans = zpEditorQueries::SpansAroundSelection(*e);
    } else if (zpEditorQueries::HasBlockAroundCursor(*e)) {
        spans = zpEditorQueries::SpansAroundCursor(*e);
    } else {
        setEnabled(false); // the checked state is left alone
        return;
    }
    // Remembered as well as shown, because the click itself flips the visible state before
    // ExecuteTarget runs.
    m_lastChecked = spans.contains(m_tagName);
    setChecked(m_lastChecked);
    setEnabled(true);
}

void TzpSpanAction::ExecuteTarget()
{
    TzpHTMLEditBase *e = edit();
    if (e->HasSelection()) {
        if (m_lastChecked) {
            // Every form of the element comes off, also one with a class or a style.
            const QStringList texts = zpEditorQueries::SelectedTagTexts(*e, m_tagName);
            // The tag texts are collected before the first removal, so the changes to the document
            // do not disturb the search. A plain b and a b with a class are two texts and come off
            // one after the other.
            for (const QString &text : texts)
                e->RemoveTagFromSelection(text);
            // The button was checked but the search found no tag text, so the plain form of the
            // tag is tried.
            if (texts.isEmpty())
                e->RemoveTagFromSelection(TagText());
        } else
            e->WrapSelection(TagText());
    } else {
        // Without a selection the format waits at the caret, or the caret leaves it.
        e->ToggleInlineTag(m_tagName);
    }
}

TzpBoldAction::TzpBoldAction(QObject *parent)
    : TzpSpanAction(QStringLiteral("Bold"), QStringLiteral("Boldface"), QStringLiteral("b"), parent)
{
}
TzpItalicAction::TzpItalicAction(QObject *parent)
    : TzpSpanAction(QStringLiteral("Italic"), QStringLiteral("Italic"), QStringLiteral("i"), parent)
{
}
TzpUnderlineAction::TzpUnderlineAction(QObject *parent)
    : TzpSpanAction(QStringLiteral("Underline"), QStringLiteral("Underline"), QStringLiteral("u"), parent)
{
}

// ---- alignment ----------------------------------------------------------------------------------

TzpTextAlignmentAction::TzpTextAlignmentAction(const QString &caption, int32_t alignment, QObject *parent)
    : TzpHtmlEditAction(caption, caption, parent), m_alignment(alignment)
{
    setCheckable(true);
}

void TzpTextAlignmentAction::UpdateTarget()
{
    TzpHtmlEditAction::UpdateTarget();
    TzpHTMLEditBase *e = edit();
    if (!e)
        return;
    const bool block = zpEditorQueries::HasBlockAroundCursor(*e);
    setEnabled(block);
    // Without a block the action is both disabled and unchecked, unlike a span action, which keeps
    // its mark.
    m_lastChecked = block && zpEditorQueries::CaretBlockAlignment(*e) == m_alignment;
    setChecked(m_lastChecked);
}

void TzpTextAlignmentAction::ExecuteTarget()
{
    // A click on the alignment that is already set changes nothing in the document. Qt has
    // unchecked the button by then, and the UpdateTarget that follows checks it again, so the four
    // actions behave like radio buttons.
    if (!m_lastChecked)
        edit()->SetAlignment(m_alignment);
}

// The numbers 1 to 4 are compared with CaretBlockAlignment and passed to SetAlignment, so they
// must agree with the values used there.
TzpAlignLeft::TzpAlignLeft(QObject *parent) : TzpTextAlignmentAction(QStringLiteral("Align Left"), 1, parent) {}
TzpAlignCenter::TzpAlignCenter(QObject *parent) : TzpTextAlignmentAction(QStringLiteral("Center"), 2, parent) {}
TzpAlignRight::TzpAlignRight(QObject *parent) : TzpTextAlignmentAction(QStringLiteral("Align Right"), 3, parent) {}
TzpAlignJustify::TzpAlignJustify(QObject *parent) : TzpTextAlignmentAction(QStringLiteral("Justify"), 4, parent) {}

// ---- lists --------------------------------------------------------------------------------------

TzpListAction::TzpListAction(const QString &caption, uint8_t listTagId, QObject *parent)
    : TzpHtmlEditAction(caption, caption, parent), m_listTagId(listTagId)
{
    setCheckable(true);
}

void TzpListAction::UpdateTarget()
{
    TzpHtmlEditAction::UpdateTarget();
    TzpHTMLEditBase *e = edit();
    if (!e)
        return;
    setEnabled(zpEditorQueries::HasBlockAroundCursor(*e));
    // With a selection the action shows unchecked even inside a list of its kind. ExecuteTarget
    // then finds m_lastChecked false and the state equal to its own tag, and leaves the list as it
    // is.
    m_lastChecked = !e->HasSelection() && e->GetListState() == m_listTagId;
    setChecked(m_lastChecked);
}

void TzpListAction::ExecuteTarget()
{
    TzpHTMLEditBase *e = edit();
    // The list state is read afresh, as it may have changed since the last update. A list is
    // removed only if the button showed it and it is still there.
    const uint8_t state = e->GetListState();
    if (!m_lastChecked) {
        // No list: make one; a list of the other kind changes its kind; one of this kind stays.
        if (state != m_listTagId)
            e->MakeList(m_listTagId);
    } else if (state == m_listTagId) {
        e->RemoveList();
    }
}

TzpOrderedList::TzpOrderedList(QObject *parent) : TzpListAction(QStringLiteral("Ordered List"), zpTag::Ol, parent) {}
TzpUnorderedList::TzpUnorderedList(QObject *parent)
    : TzpListAction(QStringLiteral("Unordered List"), zpTag::Ul, parent)
{
}

// ---- list indent --------------------------------------------------------------------------------

TzpListIndentAction::TzpListIndentAction(const QString &caption, bool increase, QObject *parent)
    : TzpHtmlEditAction(caption, caption, parent), m_increase(increase)
{
}

void TzpListIndentAction::UpdateTarget()
{
    TzpHtmlEditAction::UpdateTarget();
    TzpHTMLEditBase *e = edit();
    if (!e)
        return;
    const uint8_t state = e->GetListState();
    // The indent belongs to a list item at the caret, so a selection or a caret outside both kinds
    // of list disables the action.
    setEnabled(!e->HasSelection() && (state == zpTag::Ol || state == zpTag::Ul));
}

void TzpListIndentAction::ExecuteTarget()
{
    TzpHTMLEditBase *e = edit();
    if (m_increase)
        e->IncreaseListIndent(2); // the nested list keeps the present list's kind
    else
        e->DecreaseListIndent();
}

TzpIncreaseListIndent::TzpIncreaseListIndent(QObject *parent)
    : TzpListIndentAction(QStringLiteral("Increase List Indent"), true, parent)
{
}
TzpDecreaseListIndent::TzpDecreaseListIndent(QObject *parent)
    : TzpListIndentAction(QStringLiteral("Decrease List Indent"), false, parent)
{
}

// ---- reveal tags --------------------------------------------------------------------------------

TzpRevealTags::TzpRevealTags(QObject *parent)
    : TzpHtmlEditAction(QStringLiteral("Reveal Tags"), QStringLiteral("Reveal Tags"), parent)
{
    setCheckable(true);
}

void TzpRevealTags::UpdateTarget()
{
    TzpHtmlEditAction::UpdateTarget();
    if (!edit())
        return;
    setEnabled(true);
    // The editor holds the mode and the action only mirrors it, so a change made elsewhere shows
    // up with the next update.
    m_lastChecked = edit()->RevealTags;
    setChecked(m_lastChecked);
}

void TzpRevealTags::ExecuteTarget()
{
    TzpHTMLEditBase *e = edit();
    // The flag is set before the relayout is requested, so that the new layout is made for the new
    // mode.
    e->RevealTags = !m_lastChecked;
    // The document is laid out again for the new mode.
    e->RequestRelayout();
    e->RequestRepaint();
    e->ProcessPendingUpdates();
}

// ---- the list -----------------------------------------------------------------------------------

TzpHtmlEditActionList::TzpHtmlEditActionList(QObject *parent) : QObject(parent)
{
    // The timer is only set up here. It starts in followEditor, once there is a visible editor.
    m_idle.setInterval(150);
    connect(&m_idle, &QTimer::timeout, this, [this] { UpdateActions(); });
}

bool TzpHtmlEditActionList::eventFilter(QObject *watched, QEvent *event)
{
    // The idle update asks the clipboard (a round trip to the display server) and the editor's
    // selection: it runs only while the editor is shown, so that a program that shows no editor
    // sleeps.
    if (watched == m_watched && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        followEditor();
    // The events are only watched; returning true would keep them from the editor.
    return false;
}

void TzpHtmlEditActionList::followEditor()
{
    if (m_editor && m_editor->isVisible()) {
        // A timer that already runs is left alone, since starting it again would put off the next
        // update. On a fresh start the actions are updated at once instead of after the first 150
        // ms.
        if (!m_idle.isActive()) {
            m_idle.start();
            UpdateActions();
        }
    } else {
        m_idle.stop();
    }
}

void TzpHtmlEditActionList::SetEditor(TzpHTMLEdit *editor)
{
    if (m_editor == editor)
        return;
    // The old editor must stop reporting to this list before it is replaced.
    if (m_editor)
        m_editor->removeEventFilter(this);
    m_editor = editor;
    m_watched = editor;
    // The list may also hold ordinary QActions; the cast passes over them here and in
    // UpdateActions.
    for (QAction *action : m_actions)
        if (auto *own = dynamic_cast<TzpHtmlEditAction *>(action))
            own->SetEditor(editor);
    if (editor)
        editor->installEventFilter(this);
    // Stopping first makes followEditor treat the new editor as a fresh start, with a full
    // interval before the first tick.
    m_idle.stop();
    followEditor();
    // followEditor updates only for a visible editor. This call also covers a hidden one, and a
    // null one, which disables the list's own actions.
    UpdateActions();
}

void TzpHtmlEditActionList::AddAction(QAction *action)
{
    if (!action || m_actions.contains(action))
        return;
    m_actions << action;
    if (auto *own = dynamic_cast<TzpHtmlEditAction *>(action)) {
        // An action that already has an editor keeps it when added. A later SetEditor with a
        // different editor replaces it along with the others.
        if (!own->HasEditor())
            own->SetEditor(m_editor);
        own->UpdateTarget();
    }
}

void TzpHtmlEditActionList::UpdateActions()
{
    for (QAction *action : m_actions)
        if (auto *own = dynamic_cast<TzpHtmlEditAction *>(action))
            own->UpdateTarget();
}

void CreateHtmlEditActions(TzpHtmlEditActionList &list, QObject *owner)
{
    auto add = [&](TzpHtmlEditAction *action, const char *name) {
        action->setObjectName(QString::fromLatin1(name));
        // Must come before AddAction, which calls UpdateTarget and may enable the action; done
        // afterwards it would undo that until the next update.
        action->setEnabled(false);
        list.AddAction(action);
    };
    // The owner becomes the Qt parent and deletes the actions; the list only refers to them.
    add(new TzpBoldAction(owner), "zpBoldAction1");
    add(new TzpItalicAction(owner), "zpItalicAction1");
    add(new TzpUnderlineAction(owner), "zpUnderlineAction1");
    add(new TzpAlignLeft(owner), "zpAlignLeft1");
    add(new TzpAlignCenter(owner), "zpAlignCenter1");
    add(new TzpAlignRight(owner), "zpAlignRight1");
    add(new TzpAlignJustify(owner), "zpAlignJustify1");
    add(new TzpClipboardCutAction(owner), "zpClipboardCutAction1");
    add(new TzpClipboardCopyAction(owner), "zpClipboardCopyAction1");
    add(new TzpClipboardPasteAction(owner), "zpClipboardPasteAction1");
    add(new TzpDecreaseListIndent(owner), "zpDecreaseListIndent1");
    add(new TzpIncreaseListIndent(owner), "zpIncreaseListIndent1");
    add(new TzpOrderedList(owner), "zpOrderedList1");
    add(new TzpUnorderedList(owner), "zpUnorderedList1");
    add(new TzpRevealTags(owner), "zpRevealTags1");
}
