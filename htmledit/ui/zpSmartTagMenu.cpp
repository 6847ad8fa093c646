// The popup of a smart-tag mark. The entries and what they do are the handler's
// (TzpSpellingSmartTagHandler::MenuItems and RunMenuItem); this only shows them.
#include "htmledit/ui/zpHtmlEditWidget.h"
#include "htmledit/zpSpellSmartTags.h"

#include <QScrollBar>

void TzpHTMLEdit::ShowSmartTagMenu(const TzpSmartTagMenuRequest &request)
{
    auto *owner = static_cast<TzpSmartTagHandler *>(request.Annotation);
    auto *spelling = dynamic_cast<TzpSpellingSmartTagHandler *>(owner);
    if (!spelling || !m_edit->SmartTags)
        return;
    if (m_smartTagMenu)
        m_smartTagMenu->close();
    const TzpSmartTagMark mark = m_edit->SmartTags->LastMark();
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("SmartTagMenu"));
    const std::vector<TzpSpellingMenuItem> items = spelling->MenuItems(request.Text);
    for (const TzpSpellingMenuItem &item : items) {
        if (item.Action == TzpSpellingMenuItem::Add)
            menu->addSeparator();
        QAction *action = menu->addAction(item.Caption);
        if (item.Action == TzpSpellingMenuItem::Replace) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
        }
        action->setEnabled(item.Action != TzpSpellingMenuItem::NoSuggestions);
        connect(action, &QAction::triggered, this, [this, spelling, item, mark] {
            // The handler may have gone with a new document; it is looked up again.
            if (m_edit->SmartTags && m_edit->SmartTags->Worker &&
                m_edit->SmartTags->Worker->Handlers.Contains(spelling))
                spelling->RunMenuItem(item, mark);
        });
    }
    m_smartTagMenu = menu;
    // Below the marked word.
    const QPoint below(request.Rect.Left, request.Rect.Bottom + 2 - m_edit->GetScrollY());
    menu->popup(viewport()->mapToGlobal(below));
}
