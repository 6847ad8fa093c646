/*
 * Shows the spelling languages as rows and sets up the bound checker from the chosen one.
 * FillLanguages puts the rows of the box and the entries of m_items in the same order, so Item can
 * turn a row number into its entry and ApplySelection can hand that entry to the checker. A
 * checker may be bound before or after the list is filled, since both ways lead to ApplySelection.
 */
#include "htmledit/ui/SpellLanguageComboBox.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {
// The marks of the two engines, 16 x 16: "h" for hunspell, "i" for ispell.
QIcon engineIcon(TSpellerType type)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const bool ispell = type == TSpellerType::sptISpell;
    p.setBrush(ispell ? QColor(0, 128, 0) : QColor(0, 0, 160));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(1, 1, 14, 14, 3, 3);
    p.setPen(Qt::white);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, ispell ? QStringLiteral("i") : QStringLiteral("h"));
    return QIcon(pixmap);
}
} // namespace

TSpellLanguageComboBox::TSpellLanguageComboBox(QWidget *parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("SpellLanguageComboBox"));
    resize(215, 24);
    setFont(QFont(QStringLiteral("Arial")));
    setIconSize(QSize(16, 16));
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) { ApplySelection(); });
    FillLanguages();
}

void TSpellLanguageComboBox::SetSpellChecker(TSpellChecker *checker)
{
    m_checker = checker;
    if (m_checker && m_items.empty())
        m_checker->Available = false;
    ApplySelection();
}

void TSpellLanguageComboBox::FillLanguages()
{
    // clear and addItem move the current index while the rows and m_items do not yet match. With
    // the signals blocked, ApplySelection has to be called by hand once row 0 is selected.
    const QSignalBlocker block(this);
    clear();
    m_items = ListSpellLanguages(LangOption);
    for (const TSpellListObj &item : m_items)
        addItem(engineIcon(item.SpellerType), item.Text);
    if (!m_items.empty()) {
        setCurrentIndex(0);
        if (m_checker)
            m_checker->Available = true;
        ApplySelection();
    } else if (m_checker) {
        m_checker->Available = false;
    }
}

void TSpellLanguageComboBox::showEvent(QShowEvent *event)
{
    QComboBox::showEvent(event);
    if (m_shown)
        return;
    // The refill happens once. It selects row 0 again, so repeating it on later shows would drop
    // the user's choice.
    m_shown = true;
    FillLanguages();
}

const TSpellListObj *TSpellLanguageComboBox::Item(int index) const
{
    if (index < 0 || size_t(index) >= m_items.size())
        return nullptr;
    return &m_items[size_t(index)];
}

void TSpellLanguageComboBox::ApplySelection()
{
    const TSpellListObj *item = Item(currentIndex());
    if (!m_checker || !item)
        return;
    try {
        ApplySpellListObj(*m_checker, *item, LangOption);
    } catch (...) {
    }
}
