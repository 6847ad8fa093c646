/*
 * Keeps search engines in order of position and reads and writes them as an XML file in a chosen
 * folder. SetFolder has to come before LoadEngines and SaveEngines, which build the file's path
 * from it. The list owns the engines and hands out plain pointers. TSearchEngineOrder works on
 * such pointers and keeps the new order and check marks to itself until its GetEngines writes them
 * into the shared engines; SaveEngines then stores the result and sorts the owning list again.
 */
#include "reader/clsSearchEngines.h"

#include "core/CustomXML.h"
#include "platform/xml/XmlDocument.h"

#include <QFile>
#include <QUrl>
#include <algorithm>

namespace {

QString childText(const plat::XmlNode &engine, const QString &name)
{
    const plat::XmlNode child = engine.selectSingleNode(name);
    return child ? child.text() : QString();
}

int positionOf(const QString &text)
{
    if (text.trimmed().isEmpty())
        return 0; // a missing position: treated as empty text
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // LoadEngines does not catch this: reading ends at the faulty engine, and those added before
    // it stay in the list.
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

void appendCData(plat::XmlDocument &document, plat::XmlNode &engine, const QString &name, const QString &value)
{
    plat::XmlNode child = document.createElement(name);
    // In a CDATA section the "&" and "<" of an address can stand as they are.
    child.appendChild(document.createCDATASection(value));
    engine.appendChild(child);
}

void appendText(plat::XmlDocument &document, plat::XmlNode &engine, const QString &name, const QString &value)
{
    plat::XmlNode child = document.createElement(name);
    child.setText(value);
    engine.appendChild(child);
}

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

void TSearchEngines::SetFolder(const QString &folder)
{
    m_folder = folder;
    // Paths are made by plain joining, and SaveEngines cuts this prefix off icon paths by its
    // length, so the slash must be there. An empty folder stays empty and gives relative paths.
    if (!m_folder.isEmpty() && !m_folder.endsWith(u'/'))
        m_folder += u'/';
}

// Adds to the engines already held and does not clear them. A missing or unreadable file leaves
// the list as it was.
void TSearchEngines::LoadEngines()
{
    const QString path = m_folder + FileName();
    if (!QFile::exists(path))
        return;
    plat::XmlDocument document;
    if (!document.load(path))
        return;
    const plat::XmlNodeList engines = document.selectNodes(QStringLiteral("/engines/engine"));
    for (const plat::XmlNode &node : engines) {
        auto engine = std::make_unique<TSearchEngine>();
        engine->Name = node.getAttribute(QStringLiteral("name"));
        engine->StartQuery = childText(node, QStringLiteral("startquery"));
        engine->EndQuery = childText(node, QStringLiteral("endquery"));
        // Icons are held with the folder in front and saved without it. An engine without an icon
        // holds the bare folder here, which SaveEngines turns back into an empty text.
        engine->Icon = m_folder + childText(node, QStringLiteral("icon"));
        engine->Position = positionOf(childText(node, QStringLiteral("position")));
        // Only the exact text "true" switches a flag on; "True" or a missing element gives false.
        engine->Visible = childText(node, QStringLiteral("visible")) == QLatin1String("true");
        engine->Default = childText(node, QStringLiteral("default")) == QLatin1String("true");
        // An engine whose position is already taken is refused and destroyed, so the first in the
        // file wins. This includes a second engine without a position, since both count as 0.
        AddEngine(std::move(engine));
    }
}

// Writes just the engines passed in, in the order given; the owning list keeps its members.
void TSearchEngines::SaveEngines(const std::vector<TSearchEngine *> &engines)
{
    plat::XmlDocument document;
    TCustomXML::AddXmlDeclaration(document);
    plat::XmlNode root = document.appendChild(document.createElement(QStringLiteral("engines")));
    for (const TSearchEngine *engine : engines) {
        plat::XmlNode node = document.createElement(QStringLiteral("engine"));
        node.setAttribute(QStringLiteral("name"), engine->Name);
        appendCData(document, node, QStringLiteral("startquery"), engine->StartQuery);
        appendCData(document, node, QStringLiteral("endquery"), engine->EndQuery);
        QString icon = engine->Icon;
        // Only icons inside the folder are shortened; a path elsewhere is saved whole.
        if (!m_folder.isEmpty() && icon.startsWith(m_folder))
            icon = icon.mid(m_folder.size());
        appendCData(document, node, QStringLiteral("icon"), icon);
        appendText(document, node, QStringLiteral("position"), QString::number(engine->Position));
        appendText(document, node, QStringLiteral("visible"), boolText(engine->Visible));
        appendText(document, node, QStringLiteral("default"), boolText(engine->Default));
        root.appendChild(node);
    }
    document.save(m_folder + FileName());
    // Positions may have been changed through the shared pointers, and the search in AddEngine
    // needs the list sorted by them.
    sortByPosition();
}

// The pointers stay owned by this object and must not be used after it is gone.
std::vector<TSearchEngine *> TSearchEngines::GetEngines() const
{
    std::vector<TSearchEngine *> result;
    for (const auto &engine : m_engines)
        result.push_back(engine.get());
    return result;
}

bool TSearchEngines::AddEngine(std::unique_ptr<TSearchEngine> engine)
{
    // Finds the first engine at or after the wanted position. With 1 and 3 present, 2 goes between
    // them and another 3 is refused. The engine must not be null, as its position is read at once.
    const auto at = std::lower_bound(m_engines.begin(), m_engines.end(), engine->Position,
                                     [](const auto &e, int position) { return e->Position < position; });
    if (at != m_engines.end() && (*at)->Position == engine->Position)
        return false;
    m_engines.insert(at, std::move(engine));
    return true;
}

void TSearchEngines::sortByPosition()
{
    std::stable_sort(m_engines.begin(), m_engines.end(),
                     [](const auto &a, const auto &b) { return a->Position < b->Position; });
}

std::vector<TSearchEngine *> TSearchEngines::MenuEngines() const
{
    std::vector<TSearchEngine *> result;
    for (const auto &engine : m_engines)
        if (engine->Visible)
            result.push_back(engine.get());
    return result;
}

// A marked engine wins even when it is not visible; failing that, the first visible one by
// position is taken. The result is null when there is neither, so callers must check.
TSearchEngine *TSearchEngines::DefaultEngine() const
{
    for (const auto &engine : m_engines)
        if (engine->Default)
            return engine.get();
    for (const auto &engine : m_engines)
        if (engine->Visible)
            return engine.get();
    return nullptr;
}

QString TSearchEngines::QueryAddress(const TSearchEngine &engine, const QString &words)
{
    // Encoding keeps the words from being read as part of the address: " c++ maps " becomes
    // "c%2B%2B%20maps". The encoded text is plain ASCII, so Latin-1 loses nothing.
    return engine.StartQuery + QString::fromLatin1(QUrl::toPercentEncoding(words.trimmed())) + engine.EndQuery;
}

void TSearchEngineOrder::SetEngines(const std::vector<TSearchEngine *> &engines)
{
    m_entries.clear();
    for (TSearchEngine *engine : engines)
        m_entries.push_back({engine, engine->Default});
}

// Returns the entry's new index so that a selection can follow it; at the top, or with an index
// outside the list, nothing moves and the index comes back unchanged.
int TSearchEngineOrder::MoveUp(int index)
{
    if (index <= 0 || index >= int(m_entries.size()))
        return index;
    std::swap(m_entries[index], m_entries[index - 1]);
    return index - 1;
}

int TSearchEngineOrder::MoveDown(int index)
{
    // The size is made an int before 1 is taken off; unsigned, an empty list would wrap to a huge
    // number and let the swap through.
    if (index < 0 || index >= int(m_entries.size()) - 1)
        return index;
    std::swap(m_entries[index], m_entries[index + 1]);
    return index + 1;
}

void TSearchEngineOrder::ClickCheck(int index, bool checked)
{
    // At most one entry stays checked. Unchecking one, or passing an index outside the list,
    // leaves none.
    for (int i = 0; i < int(m_entries.size()); ++i) {
        m_entries[i].checked = i == index && checked;
    }
}

std::vector<TSearchEngine *> TSearchEngineOrder::GetEngines()
{
    std::vector<TSearchEngine *> result;
    for (int i = 0; i < int(m_entries.size()); ++i) {
        // Numbers the engines from 1 without gaps, so no two in this list share a position. The
        // engines are changed in place, which can leave the owning list out of order until
        // SaveEngines sorts it.
        m_entries[i].engine->Position = i + 1;
        m_entries[i].engine->Default = m_entries[i].checked;
        result.push_back(m_entries[i].engine);
    }
    return result;
}
