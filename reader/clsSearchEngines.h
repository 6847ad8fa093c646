#pragma once
// The web search engines of the tool bar: one TSearchEngine per engine, read from "engines.xml" of
// the data folder and written back there. The first start copies the authored defaults
// ("engines_default.xml" of the program folder) to that file.
//
// File: <?xml version="1.0"?><engines><engine name="..."><startquery><![CDATA[...]]></startquery>
// <endquery>..</endquery><icon>..</icon><position>n</position><visible>true|false</visible>
// <default>true|false</default></engine>...</engines>; icon is a file name relative to the folder.
//
// The list is ordered by position as a number (2 before 10); a second engine with a position
// already listed is not added. Each engine's values come from its own element, so a name holding
// an apostrophe, or two engines of one name, read correctly.
#include "platform/rtl/Exception.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TSearchEngine {
public:
    QString StartQuery; // before the search words in the search address
    QString EndQuery;   // after them
    bool Visible = false;
    int32_t Position = 0; // 1-based place in the list
    QString Icon;         // full path of the icon file
    QString Name;
    bool Default = false;
};

class TSearchEngines {
public:
    TSearchEngines() = default;
    TSearchEngines(const TSearchEngines &) = delete;
    TSearchEngines &operator=(const TSearchEngines &) = delete;

    // The folder of "engines.xml", ending in "/".
    void SetFolder(const QString &folder);
    QString GetFolder() const { return m_folder; }

    // Reads folder + "engines.xml", adding to what is listed. A missing or unreadable file adds
    // nothing. A position that is no whole number raises EConvertError; the engines read before
    // it stay listed.
    void LoadEngines();
    // Writes the given engines, in that order, as folder + "engines.xml" (replacing it), then puts
    // this list in position order again (the engines may be its own, renumbered by the caller).
    // Errors of the XML layer are raised.
    void SaveEngines(const std::vector<TSearchEngine *> &engines);

    // The engines in position order (owned by this list).
    std::vector<TSearchEngine *> GetEngines() const;
    int Count() const { return int(m_engines.size()); }
    TSearchEngine *Engines(int index) const { return m_engines.at(index).get(); }
    // Adds under the engine's position; false (and the engine dropped) when that position is taken.
    bool AddEngine(std::unique_ptr<TSearchEngine> engine);

    // The engines of the tool bar's menu: the visible ones, in order.
    std::vector<TSearchEngine *> MenuEngines() const;
    // The engine the tool bar starts with: the first marked default, else the first visible one,
    // else null.
    TSearchEngine *DefaultEngine() const;
    // The search address for the typed words: start + the words percent-encoded + end.
    static QString QueryAddress(const TSearchEngine &engine, const QString &words);
    // The file name of the engines.
    static QString FileName() { return QStringLiteral("engines.xml"); }

private:
    void sortByPosition();
    QString m_folder;
    std::vector<std::unique_ptr<TSearchEngine>> m_engines;
};

// What the "Set default search engine" dialog decides: the order of the entries and which one is
// the default. The dialog shows Entries() and forwards the user's moves and ticks.
class TSearchEngineOrder {
public:
    // Entries in the list's order; ticked when the engine is the default.
    void SetEngines(const std::vector<TSearchEngine *> &engines);
    struct Entry {
        TSearchEngine *engine = nullptr;
        bool checked = false;
    };
    const std::vector<Entry> &Entries() const { return m_entries; }

    // Moves the entry one place; answers its new index (unchanged at the ends or out of range).
    int MoveUp(int index);
    int MoveDown(int index);
    // A click on an entry's box gave it the state: every other entry is unticked. The engines
    // themselves change only in GetEngines, so a cancelled dialog leaves them as they were.
    void ClickCheck(int index, bool checked);
    // After OK: each engine takes position index + 1 and its entry's tick as default; answers the
    // engines in the dialog's order.
    std::vector<TSearchEngine *> GetEngines();

private:
    std::vector<Entry> m_entries;
};
