/*
 * Keeps a rule set in two forms: an XML document and a list of rule objects. LoadFromText fills
 * the list from the document, while SaveFilter and DeleteFilter change both. List entries are
 * plain pointers to objects owned by m_owned, so a rule passes through keep before it is listed
 * and through forget once its entry is gone or replaced.
 */
#include "core/qxEmailFilters.h"

#include "platform/rtl/Format.h"

#include <algorithm>

namespace {
const QString kRoot = QStringLiteral("filters");
const QString kFilter = QStringLiteral("filter");
const QString kPath = QStringLiteral("filters/filter");
} // namespace

TqxEmailFilters::TqxEmailFilters() { newDocument(); }

void TqxEmailFilters::newDocument()
{
    Document = plat::XmlDocument();
    AddXmlDeclaration(Document);
    Document.appendChild(Document.createElement(kRoot));
}

plat::XmlNode TqxEmailFilters::root()
{
    plat::XmlNode element = Document.documentElement();
    if (element.isNull())
        element = Document.appendChild(Document.createElement(kRoot));
    return element;
}

TqxEmailFilter *TqxEmailFilters::keep(const TqxEmailFilter &rule)
{
    m_owned.push_back(std::make_unique<TqxEmailFilter>(rule));
    return m_owned.back().get();
}

void TqxEmailFilters::forget(TqxEmailFilter *rule)
{
    // Compares addresses, not contents, so another rule with equal fields stays. The erase
    // destroys the object.
    m_owned.erase(std::remove_if(m_owned.begin(), m_owned.end(), [rule](const auto &p) { return p.get() == rule; }),
                  m_owned.end());
}

const TStringList &TqxEmailFilters::LoadFromText(const QString &xml)
{
    // The list is emptied before its objects are freed, so no entry points to a freed rule.
    m_rules.Clear();
    m_owned.clear();
    // Patterns keep their blanks.
    Document = plat::XmlDocument();
    Document.setPreserveWhiteSpace(true);
    if (!Document.loadXML(xml)) {
        // Nothing to read (an empty or damaged text): start an empty set that rules can go into.
        newDocument();
        return m_rules;
    }
    int number = 0;
    for (const plat::XmlNode element : Document.selectNodes(kPath)) {
        // Filled as a local and listed last, so a number that raises leaves no half-read rule
        // behind.
        TqxEmailFilter rule;
        rule.pattern = element.text();
        rule.action = static_cast<uint8_t>(plat::StrToInt(element.getAttribute(QStringLiteral("action"))));
        rule.ruleType = static_cast<uint8_t>(plat::StrToInt(element.getAttribute(QStringLiteral("type"))));
        rule.id = plat::StrToInt(element.getAttribute(QStringLiteral("id")));
        // The key is the running number: a first element with id 7 is listed as "1", whereas
        // SaveFilter keys its new entries by id.
        m_rules.AddObject(QString::number(++number), keep(rule));
    }
    return m_rules;
}

int TqxEmailFilters::indexOfRule(int32_t id) const
{
    for (int i = 0; i < m_rules.Count(); ++i)
        if (GetRule(i)->id == id)
            return i;
    return -1;
}

int32_t TqxEmailFilters::SaveFilter(TqxEmailFilter &rule)
{
    if (rule.id >= 1) {
        const int index = indexOfRule(rule.id);
        if (index >= 0) {
            // The old rule is freed only after its slot points to the new copy. The entry keeps
            // its position.
            TqxEmailFilter *old = GetRule(index);
            m_rules.SetObjects(index, keep(rule));
            forget(old);
        } else {
            m_rules.AddObject(QString::number(rule.id), keep(rule));
        }
    } else {
        // The next id lies above every id still in use, listed or written.
        int32_t highest = 0;
        for (int i = 0; i < m_rules.Count(); ++i)
            highest = std::max(highest, GetRule(i)->id);
        for (const plat::XmlNode element : Document.selectNodes(kPath)) {
            int value = 0;
            if (plat::TryStrToInt(element.getAttribute(QStringLiteral("id")), value))
                highest = std::max(highest, value);
        }
        // With listed ids 1 and 4 and an element of id 6, the rule gets 7; an empty set gives 1.
        // The id is set before keep copies the rule, so the copy carries it too.
        rule.id = highest + 1;
        m_rules.AddObject(QString::number(rule.id), keep(rule));
    }

    // Removing and then appending puts a rewritten element last in the document, although its list
    // entry stays in place until the next LoadFromText.
    removeElement(rule.id);
    plat::XmlNode element = Document.createElement(kFilter);
    element.setAttribute(QStringLiteral("action"), QString::number(rule.action));
    element.setAttribute(QStringLiteral("type"), QString::number(rule.ruleType));
    element.setText(rule.pattern);
    element.setAttribute(QStringLiteral("id"), QString::number(rule.id));
    root().appendChild(element);
    return rule.id;
}

void TqxEmailFilters::removeElement(int32_t id)
{
    for (const plat::XmlNode element : Document.selectNodes(kPath)) {
        int value = 0;
        if (!plat::TryStrToInt(element.getAttribute(QStringLiteral("id")), value))
            return;
        if (value == id) {
            // Returns at once, so the walk does not go on over a changed document.
            element.parentNode().removeChild(element);
            return;
        }
    }
}

void TqxEmailFilters::DeleteFilter(int32_t id)
{
    removeElement(id);
    // A deleted rule no longer selects mail nor shows in the rule list.
    const int index = indexOfRule(id);
    if (index >= 0) {
        // Fetched before the entry is deleted, because forget needs the pointer to find the owner.
        TqxEmailFilter *rule = GetRule(index);
        m_rules.Delete(index);
        forget(rule);
    }
}
