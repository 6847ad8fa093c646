/*
 * Writes small engines.xml files into a temporary folder and checks what TSearchEngines reads from
 * them: order, names, icon paths and the default engine. A list needs SetFolder before
 * LoadEngines, since the file is looked up in that folder. TSearchEngineOrder then takes the
 * list's engines, reorders and ticks them, and hands them back for SaveEngines. The last two tests
 * check the built query address and the engine file kept in the source tree.
 */
#include "reader/clsSearchEngines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The position is text, not a number, so that a test can also write a bad one such as "x".
// toHtmlEscaped leaves apostrophes alone, so "Bob's" reaches the file unchanged.
QString engineXml(const QString &name, const QString &position, const QString &icon = QStringLiteral("e.ico"),
                  bool isDefault = false)
{
    // One arg call with four strings fills all the places in a single pass, so a percent sign
    // inside a name is not taken for another place. The icon is %3 although it stands before the
    // position, %2.
    return QStringLiteral("<engine name=\"%1\"><startquery><![CDATA[https://s.example/?q=]]></startquery>"
                          "<endquery><![CDATA[&lang=%1]]></endquery><icon><![CDATA[%3]]></icon>"
                          "<position>%2</position><visible>true</visible><default>%4</default></engine>")
        .arg(name.toHtmlEscaped(), position, icon, isDefault ? QStringLiteral("true") : QStringLiteral("false"));
}

// The folder must end with a slash, because the file name is simply appended. The file is flushed
// and closed when the function returns, before a test loads it. A failed ASSERT here leaves only
// this helper, not the calling test.
void writeEngines(const QString &folder, const QStringList &engines)
{
    QFile file(folder + QStringLiteral("engines.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("<?xml version=\"1.0\"?><engines>" + engines.join(QString()) + "</engines>").toUtf8());
}

QStringList names(const std::vector<TSearchEngine *> &engines)
{
    QStringList result;
    for (const TSearchEngine *engine : engines)
        result << engine->Name;
    return result;
}

class SearchEnginesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The closing slash matters twice: writeEngines appends to this path, and the expected icon
    // paths are built from it.
    QString folder() const { return dir.path() + u'/'; }
};

} // namespace

TEST_F(SearchEnginesTest, ListIsOrderedByPositionAsANumberAndDropsTakenPositions)
{
    QStringList engines;
    // Written from 10 down to 1, so file order would give E10 first and text order would give E1,
    // E10, E2. Only sorting by numeric value yields the expected list.
    for (int i = 10; i >= 1; --i)
        engines << engineXml(QStringLiteral("E%1").arg(i), QString::number(i));
    // E2 stands earlier in the file and already holds position 2, so this later engine is the one
    // left out.
    engines << engineXml(QStringLiteral("Second2"), QStringLiteral("2"));
    writeEngines(folder(), engines);

    TSearchEngines list;
    list.SetFolder(folder());
    list.LoadEngines();
    EXPECT_EQ(names(list.GetEngines()),
              QStringList({"E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8", "E9", "E10"}));
}

TEST_F(SearchEnginesTest, NamesWithApostrophesAndTwinsReadTheirOwnValues)
{
    // The twins share a name but not a position, so both stay in the list. Values looked up by
    // name would give the second one the first one's icon, which is why their icons differ.
    writeEngines(folder(), {engineXml(QStringLiteral("Bob's"), "1"), engineXml(QStringLiteral("Twin"), "2"),
                            engineXml(QStringLiteral("Twin"), "3", QStringLiteral("other.ico"))});
    TSearchEngines list;
    list.SetFolder(folder());
    list.LoadEngines();
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Engines(0)->Name, QStringLiteral("Bob's"));
    EXPECT_EQ(list.Engines(0)->EndQuery, QStringLiteral("&lang=Bob's"));
    EXPECT_EQ(list.Engines(0)->StartQuery, QStringLiteral("https://s.example/?q="));
    EXPECT_TRUE(list.Engines(0)->Visible);
    EXPECT_EQ(list.Engines(2)->Icon, folder() + QStringLiteral("other.ico"));
}

TEST_F(SearchEnginesTest, MissingFileOrChildrenAndBadPositions)
{
    TSearchEngines none;
    // The folder has no engines.xml yet; loading then gives an empty list and does not throw.
    none.SetFolder(folder());
    none.LoadEngines();
    EXPECT_EQ(none.Count(), 0);

    // C is valid but stands after B, whose position "x" stops the load, so C must not appear in
    // the list.
    writeEngines(folder(), {QStringLiteral("<engine name=\"Bare\"/>"), engineXml("A", "1"), engineXml("B", "x"),
                            engineXml("C", "3")});
    TSearchEngines list;
    list.SetFolder(folder());
    EXPECT_THROW(list.LoadEngines(), EConvertError);
    // Read before the bad position: the bare engine (position 0, switches off) and A.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Engines(0)->Name, QStringLiteral("Bare"));
    EXPECT_EQ(list.Engines(0)->Position, 0);
    EXPECT_FALSE(list.Engines(0)->Visible);
    EXPECT_FALSE(list.Engines(0)->Default);
    // QString compares null and empty as equal, so this accepts either for a missing start query.
    EXPECT_EQ(list.Engines(0)->StartQuery, QString());
}

TEST_F(SearchEnginesTest, SaveAndLoadAgainKeepsEverythingAndIconPaths)
{
    // The second name needs escaping in the XML attribute, and its icon lies in a subfolder, so
    // both must survive being written and read again.
    writeEngines(folder(), {engineXml("A", "1", "a.ico", true), engineXml("B&C <x>", "2", "icons/b.ico")});
    TSearchEngines list;
    list.SetFolder(folder());
    list.LoadEngines();
    list.SaveEngines(list.GetEngines());

    TSearchEngines again;
    again.SetFolder(folder());
    again.LoadEngines();
    ASSERT_EQ(again.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(again.Engines(i)->Name, list.Engines(i)->Name);
        EXPECT_EQ(again.Engines(i)->Icon, list.Engines(i)->Icon);
        EXPECT_EQ(again.Engines(i)->StartQuery, list.Engines(i)->StartQuery);
        EXPECT_EQ(again.Engines(i)->EndQuery, list.Engines(i)->EndQuery);
        EXPECT_EQ(again.Engines(i)->Default, list.Engines(i)->Default);
    }
    EXPECT_EQ(again.Engines(1)->Icon, folder() + QStringLiteral("icons/b.ico"));
    // In memory the icon path starts with the folder; in the file it must be relative again, as it
    // was written at first.
    QFile file(folder() + QStringLiteral("engines.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<icon><![CDATA[icons/b.ico]]></icon>"));
}

TEST_F(SearchEnginesTest, DialogOrderTicksOneDefaultAndRenumbers)
{
    writeEngines(folder(), {engineXml("A", "1", "a.ico", true), engineXml("B", "2"), engineXml("C", "3")});
    TSearchEngines list;
    list.SetFolder(folder());
    list.LoadEngines();

    TSearchEngineOrder order;
    order.SetEngines(list.GetEngines());
    EXPECT_TRUE(order.Entries()[0].checked);
    // A move past either end returns the row unchanged, while a real move returns the new row: C
    // goes from 2 to 1.
    EXPECT_EQ(order.MoveUp(0), 0);
    EXPECT_EQ(order.MoveDown(2), 2);
    EXPECT_EQ(order.MoveUp(2), 1); // A B C -> A C B
    order.ClickCheck(2, true);     // B ticked: A unticked, but A stays default until Ok
    EXPECT_FALSE(order.Entries()[0].checked);
    EXPECT_TRUE(list.Engines(0)->Default);
    // Here the ticks reach the engines' Default flags; ClickCheck alone changed only the entries.
    const auto result = order.GetEngines();
    EXPECT_EQ(names(result), QStringList({"A", "C", "B"}));
    list.SaveEngines(result);
    // The list itself takes the new order on saving, with no second load.
    EXPECT_EQ(names(list.GetEngines()), QStringList({"A", "C", "B"}));
    EXPECT_EQ(list.DefaultEngine()->Name, QStringLiteral("B"));

    // Unticking the only tick leaves no default: every engine saved with "false".
    order.ClickCheck(2, false);
    for (TSearchEngine *engine : order.GetEngines())
        EXPECT_FALSE(engine->Default);
}

TEST(SearchEngineQuery, WordsGoBetweenStartAndEndEncoded)
{
    TSearchEngine engine;
    engine.StartQuery = QStringLiteral("https://s.example/find?q=");
    engine.EndQuery = QStringLiteral("&n=10");
    // The outer spaces are trimmed, the inner ones become %20 and the typed ampersand becomes %26,
    // so it cannot start a new parameter. The ampersand of EndQuery stays as it is.
    EXPECT_EQ(TSearchEngines::QueryAddress(engine, QStringLiteral(" cats & dogs ")),
              QStringLiteral("https://s.example/find?q=cats%20%26%20dogs&n=10"));
}

TEST(SearchEngineDefaults, AuthoredFileLoadsWithOneVisibleDefault)
{
    TSearchEngines list;
    // The authored file has the same form as "engines.xml"; read it under that name.
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QStringLiteral(QB_SOURCE_DIR "/data/engines_default.xml"), dir.path() + "/engines.xml"));
    list.SetFolder(dir.path() + u'/');
    list.LoadEngines();
    // A lower bound, so engines can be added to the authored file without changing this test.
    ASSERT_GE(list.Count(), 3);
    ASSERT_NE(list.DefaultEngine(), nullptr);
    EXPECT_TRUE(list.DefaultEngine()->Default);
    for (const TSearchEngine *engine : list.GetEngines())
        EXPECT_TRUE(engine->StartQuery.startsWith(QLatin1String("https://"))) << engine->Name.toStdString();
}
