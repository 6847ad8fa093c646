// Texts common to several lists.
#include "htmldoc/zpSetLogic.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

TStringList listOf(const QStringList &texts)
{
    TStringList list;
    list.AddStrings(texts);
    return list;
}

QStringList common(const std::vector<QStringList> &lists)
{
    TzpCommonAttributeFinder finder;
    for (const QStringList &l : lists)
        finder.AddList(listOf(l));
    return finder.GetCommonList().ToQStringList();
}

} // namespace

TEST(CommonAttributeFinder, KeepsWhatEveryListHolds)
{
    EXPECT_EQ(common({{"color", "font-size"}, {"font-size", "color", "margin"}}),
              QStringList({"color", "font-size"}));
    // margin was rejected by the second list and stays rejected.
    EXPECT_EQ(
        common({{"color", "font-size"}, {"font-size", "color", "margin"}, {"color", "margin"}}),
        QStringList({"color"}));
    EXPECT_EQ(common({}), QStringList());
    EXPECT_EQ(common({{"<b>", "<i>"}}), QStringList({"<b>", "<i>"}));
    EXPECT_EQ(common({{"<b>", "<i>"}, {}}), QStringList());
    EXPECT_EQ(common({{"<b>"}, {}, {"<b>"}}), QStringList());
    // Letter case does not matter; the first list's spelling and order are kept, once.
    EXPECT_EQ(common({{"<B>", "<span style=\"x\">", "<b>"}, {"<SPAN STYLE=\"X\">", "<b>"}}),
              QStringList({"<B>", "<span style=\"x\">"}));
    // Whole texts only.
    EXPECT_EQ(common({{"<b>"}, {"<b> "}}), QStringList());
}
