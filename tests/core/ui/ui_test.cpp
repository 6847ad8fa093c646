// The base form with stored bounds and the grid and combo-box helpers.
#include "core/Stringutils.h"
#include "core/ui/qxForm.h"

#include "tests/core/QtPrint.h"

#include <QComboBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

QString q(const char *s) { return QString::fromUtf8(s); }

// The registry's files go to a private config folder.
class StoredBounds : public ::testing::Test {
protected:
    // The old value is read before it is overwritten, and whether the variable was set is kept
    // apart from it, because qgetenv gives an empty array for an unset variable as well as for an
    // empty one.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_had = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        m_old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    }
    // A variable that was not set before is removed again instead of being left empty.
    void TearDown() override { m_had ? qputenv("XDG_CONFIG_HOME", m_old) : qunsetenv("XDG_CONFIG_HOME"); }

    // The object name is the last part of the registry key, below KeyPath. Two forms made here
    // therefore share one stored value, which is what lets a second form find the bounds of the
    // first.
    static std::unique_ptr<TqxForm> makeForm()
    {
        auto form = std::make_unique<TqxForm>();
        form->setObjectName(q("frmPreview"));
        form->RootKey = HKEY_CURRENT_USER;
        form->KeyPath = q("\\software\\orlith\\quillbox\\mainform\\");
        form->setGeometry(50, 60, 300, 200); // the bounds of its design
        return form;
    }
    // The return type has to be void, since a fatal assertion returns from the function it stands
    // in. It ends this helper alone and not the test that calls it.
    static void writePosition(const QByteArray &value)
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(q("\\software\\orlith\\quillbox\\mainform\\frmPreview"), true));
        reg.WriteBinaryData(q("position"), value);
    }

    // Each test gets its own fixture object and so an empty folder; no stored value passes from
    // one test to the next.
    QTemporaryDir m_dir;
    bool m_had = false;
    QByteArray m_old;
};

// Builds the 16 bytes of a stored value: width, height, left and top, each as a 32-bit
// little-endian number. The size comes before the place. A width of 640 is 0x280 and gives the
// bytes 80 02 00 00.
QByteArray position(qint32 w, qint32 h, qint32 l, qint32 t)
{
    QByteArray data(16, '\0');
    auto *p = reinterpret_cast<uchar *>(data.data());
    qToLittleEndian(w, p);
    qToLittleEndian(h, p + 4);
    qToLittleEndian(l, p + 8);
    qToLittleEndian(t, p + 12);
    return data;
}

} // namespace

TEST_F(StoredBounds, WithoutAStoredValueTheDesignBoundsStay)
{
    auto form = makeForm();
    form->RestorePosition();
    EXPECT_EQ(form->size(), QSize(300, 200));
    EXPECT_EQ(form->pos(), QPoint(50, 60));
}

TEST_F(StoredBounds, SavedBoundsComeBackInANewForm)
{
    {
        // The form lives in a block of its own, so it is gone before the second one is made and
        // the bounds can reach that one through the registry alone.
        auto form = makeForm();
        form->resize(640, 480);
        form->move(17, 23);
        form->SavePosition();
    }
    TRegistry reg;
    // With false the key is not created here, so the open succeeds if SavePosition has made it.
    ASSERT_TRUE(reg.OpenKey(q("\\software\\orlith\\quillbox\\mainform\\frmPreview"), false));
    // Comparing the raw bytes fixes the layout. A change made alike in saving and restoring would
    // pass the check below but could no longer read values stored earlier.
    EXPECT_EQ(reg.ReadBinaryData(q("position")), position(640, 480, 17, 23));

    auto reopened = makeForm();
    reopened->RestorePosition();
    EXPECT_EQ(reopened->size(), QSize(640, 480));
    EXPECT_EQ(reopened->pos(), QPoint(17, 23));
}

TEST_F(StoredBounds, AValueOfAnotherLengthIsIgnored)
{
    // The lengths are 12, 17 and 0 bytes. The first two begin with usable numbers, so a restore
    // that did not compare the length would move the form.
    for (const QByteArray &bad : {position(640, 480, 1, 2).left(12), position(640, 480, 1, 2) + "x", QByteArray()}) {
        writePosition(bad);
        auto form = makeForm();
        form->RestorePosition();
        EXPECT_EQ(form->size(), QSize(300, 200)) << bad.size();
        EXPECT_EQ(form->pos(), QPoint(50, 60)) << bad.size();
    }
    // A value of another type is ignored too.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(q("\\software\\orlith\\quillbox\\mainform\\frmPreview"), true));
    // The text has 16 characters, the length of a proper value, so its length does not give it
    // away and the type has to be checked.
    reg.WriteString(q("position"), q("0123456789abcdef"));
    auto form = makeForm();
    form->RestorePosition();
    EXPECT_EQ(form->size(), QSize(300, 200));
}

// Row 0 stays as it is, row 1 is blanked, and the rows after it are removed.
TEST(GridHelpers, ClearGridKeepsTheHeaderRowAndLeavesTwoRows)
{
    // The address of this variable stands in for an object tied to a cell. Clearing must drop it
    // along with the text, or the blank row would still point to that object.
    int marker = 0;
    QTableWidget grid(10, 3);
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 3; ++column) {
            auto *item = new QTableWidgetItem(QStringLiteral("%1/%2").arg(row).arg(column));
            item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(&marker)));
            grid.setItem(row, column, item);
        }
    TStringutils::ClearGrid(&grid);
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.item(0, 1)->text(), q("0/1"));
    for (int column = 0; column < 3; ++column) {
        // A cell without an item gives a null pointer here, so the test also relies on row 1
        // having items after the clearing.
        EXPECT_EQ(grid.item(1, column)->text(), QString());
        EXPECT_FALSE(grid.item(1, column)->data(Qt::UserRole).isValid());
    }

    // A grid with fewer than two rows grows to two, so callers find a row below the header in both
    // cases.
    QTableWidget small(1, 2);
    TStringutils::ClearGrid(&small);
    EXPECT_EQ(small.rowCount(), 2);
}

TEST(GridHelpers, SelectComboItemByObject)
{
    // Just the addresses of these variables matter; objects are matched by pointer and not by
    // value.
    int a = 0, b = 0, missing = 0;
    QComboBox combo;
    combo.addItem(q("none"));
    combo.addItem(q("a"), QVariant::fromValue(static_cast<void *>(&a)));
    combo.addItem(q("b"), QVariant::fromValue(static_cast<void *>(&b)));
    combo.addItem(q("b again"), QVariant::fromValue(static_cast<void *>(&b)));

    // Entries 2 and 3 both hold &b, and the first match wins.
    TStringutils::SelectComboItemByObject(&combo, &b, 0);
    EXPECT_EQ(combo.currentIndex(), 2);
    TStringutils::SelectComboItemByObject(&combo, &missing, 1);
    EXPECT_EQ(combo.currentIndex(), 1);
    // The third argument is the index used when no entry holds the object; -1 leaves the box
    // without a selection.
    TStringutils::SelectComboItemByObject(&combo, &missing, -1);
    EXPECT_EQ(combo.currentIndex(), -1);
}
