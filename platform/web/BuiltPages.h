#pragma once
// The pages the program builds, kept in memory and served to the web view through the
// program's own scheme ("quillbox://page/<number>"), so that no page is written to a shared
// folder for the browser to read. The newest pages are kept; an old one is dropped once many
// newer pages were built (a view keeps the page it shows, back steps to much older built pages
// find nothing).
#include <QByteArray>
#include <QString>

namespace plat {

class BuiltPages {
public:
    static constexpr int Kept = 64;

    // Stores the page and returns its address.
    static QString add(const QString &html);
    // The page's bytes (UTF-8); false when the address names no kept page.
    static bool find(const QString &address, QByteArray &html);
};

} // namespace plat
