#pragma once
// Standard actions over the editing control, for tool buttons and menu items: bold, italic,
// underline, the four alignments, the clipboard, ordered and unordered lists, list indent,
// revealing tags.
// Each action asks the control whether it applies at the caret (enabled) and whether the caret
// stands in what it makes (checked); an action list hands one editor to all its actions and
// updates them while the application is idle.
#include <QAction>
#include <QList>
#include <QPointer>
#include <QTimer>

class TzpHTMLEdit;
class TzpHTMLEditBase;

class TzpHtmlEditAction : public QAction {
public:
    TzpHtmlEditAction(const QString &caption, const QString &hint, QObject *parent);

    TzpHTMLEdit *Editor() const { return m_editor; }
    // Nothing when unchanged. The action forgets an editor that is destroyed.
    void SetEditor(TzpHTMLEdit *editor);
    bool HasEditor() const { return m_editor != nullptr; }
    // Enabled and checked from the editor; an action without one is disabled.
    virtual void UpdateTarget();
    // Carries out the action on its own editor.
    virtual void ExecuteTarget() {}

protected:
    TzpHTMLEditBase *edit() const;
    // The checked state the last update computed (a trigger of a checkable action flips the
    // shown one first).
    bool m_lastChecked = false;

private:
    QPointer<TzpHTMLEdit> m_editor;
};

class TzpClipboardCutAction : public TzpHtmlEditAction {
public:
    explicit TzpClipboardCutAction(QObject *parent = nullptr);
    void UpdateTarget() override;
    void ExecuteTarget() override;
};

class TzpClipboardCopyAction : public TzpHtmlEditAction {
public:
    explicit TzpClipboardCopyAction(QObject *parent = nullptr);
    void UpdateTarget() override;
    void ExecuteTarget() override;
};

class TzpClipboardPasteAction : public TzpHtmlEditAction {
public:
    explicit TzpClipboardPasteAction(QObject *parent = nullptr);
    void UpdateTarget() override;
    void ExecuteTarget() override;
};

class TzpSpanAction : public TzpHtmlEditAction {
public:
    TzpSpanAction(const QString &caption, const QString &hint, const QString &tagName, QObject *parent);
    void UpdateTarget() override;
    void ExecuteTarget() override;
    QString TagName() const { return m_tagName; }
    QString TagText() const { return QStringLiteral("<") + m_tagName + QStringLiteral(">"); }

private:
    QString m_tagName;
};

class TzpBoldAction : public TzpSpanAction {
public:
    explicit TzpBoldAction(QObject *parent = nullptr);
};
class TzpItalicAction : public TzpSpanAction {
public:
    explicit TzpItalicAction(QObject *parent = nullptr);
};
class TzpUnderlineAction : public TzpSpanAction {
public:
    explicit TzpUnderlineAction(QObject *parent = nullptr);
};

class TzpTextAlignmentAction : public TzpHtmlEditAction {
public:
    TzpTextAlignmentAction(const QString &caption, int32_t alignment, QObject *parent);
    void UpdateTarget() override;
    void ExecuteTarget() override;
    int32_t Alignment() const { return m_alignment; }

private:
    int32_t m_alignment;
};

class TzpAlignLeft : public TzpTextAlignmentAction {
public:
    explicit TzpAlignLeft(QObject *parent = nullptr);
};
class TzpAlignCenter : public TzpTextAlignmentAction {
public:
    explicit TzpAlignCenter(QObject *parent = nullptr);
};
class TzpAlignRight : public TzpTextAlignmentAction {
public:
    explicit TzpAlignRight(QObject *parent = nullptr);
};
class TzpAlignJustify : public TzpTextAlignmentAction {
public:
    explicit TzpAlignJustify(QObject *parent = nullptr);
};

class TzpListAction : public TzpHtmlEditAction {
public:
    TzpListAction(const QString &caption, uint8_t listTagId, QObject *parent);
    void UpdateTarget() override;
    void ExecuteTarget() override;

private:
    uint8_t m_listTagId;
};

class TzpOrderedList : public TzpListAction {
public:
    explicit TzpOrderedList(QObject *parent = nullptr);
};
class TzpUnorderedList : public TzpListAction {
public:
    explicit TzpUnorderedList(QObject *parent = nullptr);
};

// Nesting the caret's list item one level deeper or out of its nested list: enabled in a list
// item without a selection.
class TzpListIndentAction : public TzpHtmlEditAction {
public:
    TzpListIndentAction(const QString &caption, bool increase, QObject *parent);
    void UpdateTarget() override;
    void ExecuteTarget() override;

private:
    bool m_increase;
};
class TzpIncreaseListIndent : public TzpListIndentAction {
public:
    explicit TzpIncreaseListIndent(QObject *parent = nullptr);
};
class TzpDecreaseListIndent : public TzpListIndentAction {
public:
    explicit TzpDecreaseListIndent(QObject *parent = nullptr);
};

class TzpRevealTags : public TzpHtmlEditAction {
public:
    explicit TzpRevealTags(QObject *parent = nullptr);
    void UpdateTarget() override;
    void ExecuteTarget() override;
};

class TzpHtmlEditActionList : public QObject {
public:
    explicit TzpHtmlEditActionList(QObject *parent = nullptr);

    TzpHTMLEdit *Editor() const { return m_editor; }
    // Nothing when unchanged; otherwise every editor action of the list takes the editor.
    void SetEditor(TzpHTMLEdit *editor);
    // An action joining without an editor takes the list's.
    void AddAction(QAction *action);
    const QList<QAction *> &Actions() const { return m_actions; }
    // The idle update of every editor action (a timer calls it while the list's editor is shown).
    void UpdateActions();
    // The idle update runs while this is true.
    bool Updating() const { return m_idle.isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followEditor(); // the idle update on while the editor is shown
    QPointer<TzpHTMLEdit> m_editor;
    // The editor as the object whose events are watched: compared, never used, so that an editor
    // being destroyed (no longer a TzpHTMLEdit) is never cast to one.
    const QObject *m_watched = nullptr;
    QList<QAction *> m_actions;
    QTimer m_idle;
};

// The main window's set: the editor actions under their form names (zpBoldAction1 ...), in the
// list, all in category "HTMLEdit".
void CreateHtmlEditActions(TzpHtmlEditActionList &list, QObject *owner);
