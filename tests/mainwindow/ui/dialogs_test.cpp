// The message dialog, the about box, the tray icon and the tree frame's model, offscreen.
#include "core/qxFriends.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/TrayNotifyIcon.h"
#include "mainwindow/ui/aboutdlg.h"
#include "mainwindow/ui/formAskDownloadFeeds.h"
#include "mainwindow/ui/formBlogTree.h"
#include "platform/os/Registry.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// ----- message dialog -----------------------------------------------------------------------------

TEST(MessageDialog, WidthFollowsTheWidestLine)
{
    // Lines in a message are separated by carriage returns, and the label receives line feeds
    // instead. Only the middle line should set the width; measuring the whole string as one line
    // would give a far wider dialog.
    TfrmMessageDialog dialog;
    const QString text = QStringLiteral("short\rthe longest line of the three\rmid length");
    dialog.SetMessage(text);
    const QFontMetrics metrics(dialog.font());
    // The expected width is the widest line's advance in the dialog's own font plus a fixed 50
    // pixels, so the check holds whichever font the platform picks.
    EXPECT_EQ(dialog.width(), metrics.horizontalAdvance(QStringLiteral("the longest line of the three")) + 50);
    EXPECT_EQ(dialog.lblFormText->text(), "short\nthe longest line of the three\nmid length");
    // The buttons stand below all three lines.
    dialog.SetButtons(plat::pbYes | plat::pbNo);
    EXPECT_GT(dialog.buttons.front()->y(), dialog.lblFormText->geometry().bottom());
    EXPECT_TRUE(dialog.chkShowDialogAgain->isChecked());
}

// One way of leaving the dialog and the value exec() must return for it. A key of 0 stands for no
// key at all: the test then closes the window instead.
struct KeyCase {
    const char *name;
    int key;
    int result;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures;
// without it the struct would be dumped as raw bytes.
void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }
class MessageDialogKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MessageDialogKeys, EnterAndEscapeChooseTheirKinds)
{
    TfrmMessageDialog dialog;
    dialog.SetMessage(QStringLiteral("Do you want to update your subscriptions now?"));
    // The default and cancel kinds are given before SetButtons, so they are already known when the
    // buttons are laid out.
    dialog.SetDefaultButton(plat::pbYes);
    dialog.SetCancelButton(plat::pbNo);
    dialog.SetButtons(plat::pbYes | plat::pbNo);
    // An assertion that stops the test, because the next lines index both entries.
    ASSERT_EQ(dialog.buttons.size(), 2u);
    EXPECT_EQ(dialog.buttons[0]->text(), "No"); // right-most first
    EXPECT_GT(dialog.buttons[0]->x(), dialog.buttons[1]->x());
    const int key = GetParam().key;
    // Queued before exec(), which blocks until the dialog ends. The zero timer fires once exec()
    // runs its event loop, so the key or the close reaches a dialog that is already modal.
    QTimer::singleShot(0, &dialog, [&dialog, key] {
        if (key)
            QTest::keyClick(&dialog, static_cast<Qt::Key>(key));
        else
            dialog.close();
    });
    // Escape answers with the cancel button's kind, here mrNo, while the close box gives mrCancel
    // even though no Cancel button is present.
    EXPECT_EQ(dialog.exec(), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Keys, MessageDialogKeys,
                         ::testing::Values(KeyCase{"Enter", Qt::Key_Return, plat::mrYes},
                                           KeyCase{"Escape", Qt::Key_Escape, plat::mrNo},
                                           KeyCase{"CloseBox", 0, plat::mrCancel}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MessageDialog, OnlyTheFiveKindsMakeButtons)
{
    TfrmMessageDialog dialog;
    // Bits outside the known kinds are ignored rather than turned into blank buttons.
    dialog.SetButtons(16 | 32 | 64);
    EXPECT_TRUE(dialog.buttons.empty());
    dialog.SetButtons(plat::pbOk | plat::pbCancel | plat::pbAll);
    QStringList captions;
    for (QPushButton *b : dialog.buttons)
        captions << b->text();
    EXPECT_EQ(captions, QStringList({"Ok", "Cancel", "All"}));
}

TEST(MessageDialog, ChoiceGoesToTheRegistryWhenAsked)
{
    // Declared first so that it is destroyed last, after the dialog and the registry object that
    // work while it is in place.
    mwtest::TempHome home;
    TfrmMessageDialog dialog;
    dialog.StoreInRegistry = true;
    // With storing switched on but no path set, saving throws instead of silently losing the
    // choice.
    EXPECT_THROW(dialog.SaveChoice(), ENoRegistryPath);
    // The object name becomes the name of the stored value, under the key that RegistryPath gives.
    // Renaming a dialog would therefore orphan the user's saved choice.
    dialog.setObjectName(QStringLiteral("ShowQuillboxPublishInfo"));
    dialog.RegistryPath = QStringLiteral("\\software\\orlith\\quillbox\\dialogs");
    dialog.chkShowDialogAgain->setChecked(false);
    dialog.SetButtons(plat::pbOk);
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.close(); }); // the close box saves too
    EXPECT_EQ(dialog.exec(), plat::mrCancel);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(dialog.RegistryPath, false));
    // Existence is checked apart from the value, so the false read next is tied to something that
    // was really written.
    EXPECT_TRUE(registry.ValueExists(QStringLiteral("ShowQuillboxPublishInfo")));
    EXPECT_FALSE(registry.ReadBool(QStringLiteral("ShowQuillboxPublishInfo")));
}

// ----- about box ----------------------------------------------------------------------------------

TEST(AboutBox, VersionAndScrolling)
{
    // Missing parts are filled with zeros up to four: "0.99" has two and gains two more, and an
    // empty string becomes all zeros.
    EXPECT_EQ(Tabout::VersionText(QStringLiteral("0.99")), "Version 0.99.0.0");
    EXPECT_EQ(Tabout::VersionText(QString()), "Version 0.0.0.0");
    Tabout about;
    about.show();
    about.AddLine(QStringLiteral("one"));
    about.AddLine(QStringLiteral("two"));
    EXPECT_EQ(about.stDescription->toPlainText(), "one\ntwo");
    // Adding lines leaves the scroll timer idle; the credits button starts it.
    EXPECT_FALSE(about.tmrScroll->isActive());
    about.btnCredits->click();
    EXPECT_TRUE(about.tmrScroll->isActive());
    // Runs on past the last line.
    EXPECT_TRUE(qbtest::PumpUntil([&] { return about.ScrollPosition() >= 3; }, 5000));
    // The click goes to the viewport because that is the widget in which a QTextEdit receives
    // mouse events. Each click toggles the scrolling.
    QTest::mouseClick(about.stDescription->viewport(), Qt::LeftButton);
    EXPECT_FALSE(about.tmrScroll->isActive());
    const int stopped = about.ScrollPosition();
    QTest::mouseClick(about.stDescription->viewport(), Qt::LeftButton);
    EXPECT_TRUE(about.tmrScroll->isActive());
    EXPECT_GE(about.ScrollPosition(), stopped); // resumes from the same place
}

// ----- tray icon ----------------------------------------------------------------------------------

TEST(TrayIcon, SingleClickAfterTheDoubleClickTimeAndDoubleClickAlone)
{
    TTrayNotifyIcon icon;
    int clicks = 0, doubles = 0;
    icon.OnClick = [&clicks] { ++clicks; };
    icon.OnDblClick = [&doubles] { ++doubles; };
    icon.ButtonPressed();
    // A press alone reports nothing yet, since it may be the first half of a double click. OnClick
    // follows only after the waiting time has run out.
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(qbtest::PumpUntil([&] { return clicks == 1; }, 5000));
    icon.ButtonPressed();
    icon.DoubleClicked();
    // Waits 100 ms beyond the double-click interval, so a single click left pending by the second
    // press would have been counted. The total stays at 1, from the first press.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(doubles, 1);
}

TEST(TrayIcon, HintIsCutAndSentOnlyWhenItChanges)
{
    TTrayNotifyIcon icon;
    icon.SetHint(QStringLiteral("Quillbox"));
    icon.SetHint(QStringLiteral("Quillbox"));
    // The second, identical hint is not sent again.
    EXPECT_EQ(icon.HintsSent(), 1);
    icon.SetHint(QString(200, u'x'));
    EXPECT_EQ(icon.Hint().size(), 127);
}

TEST(TrayIcon, AFreedMenuIsForgotten)
{
    TTrayNotifyIcon icon;
    // The test deletes the menu itself, so the icon must hold it without owning it and notice when
    // it goes.
    auto *menu = new QMenu;
    icon.SetPopupMenu(menu);
    delete menu;
    EXPECT_EQ(icon.PopupMenu(), nullptr);
    icon.ContextClicked(); // opens nothing, and does not crash
}

// ----- tree model ---------------------------------------------------------------------------------

TEST(TreeModel, CaptionsCountsAndFonts)
{
    TfrmBlogTree frame;
    auto feed = std::make_unique<TqxBlogSource>();
    feed->title = QStringLiteral("Feed %d");
    TBlogTreeNode *node = frame.InsertNode(frame.SubscriptionsNode(), -1, nkFeed, std::move(feed));
    TBlogTreeItemModel *model = frame.Model();
    const QModelIndex index = model->IndexOf(node);
    EXPECT_EQ(model->data(index).toString(), "Feed %d"); // the title is never a format
    // The count is appended to the caption and turns it bold, and it is also added to the parent's
    // total.
    frame.AddToCount(node, 4);
    EXPECT_EQ(model->data(index).toString(), "Feed %d (4)");
    EXPECT_TRUE(model->data(index, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(model->data(model->IndexOf(frame.SubscriptionsNode())).toString(), "Subscriptions (4)");
    // Written straight to the node: data() reads the flag at each call, and a node that is not
    // ready hides both title and count.
    node->data.ready = false;
    EXPECT_EQ(model->data(index).toString(), "Updating...");
    // Taking 10 from 4 would give -6, but no negative number is shown: the caption loses its count
    // and its bold font.
    frame.AddToCount(node, -10);
    node->data.ready = true;
    EXPECT_EQ(model->data(index).toString(), "Feed %d");
    EXPECT_FALSE(model->data(index, Qt::FontRole).value<QFont>().bold());
}

// Kinds are written as plain numbers, so renumbering the node kinds makes these cases fail. An
// image of -1 means the kind has no picture.
struct ImageCase {
    const char *name;
    uint8_t kind;
    int image;
};
void PrintTo(const ImageCase &c, std::ostream *os) { *os << c.name; }
class TreeImages : public ::testing::TestWithParam<ImageCase> {};

TEST_P(TreeImages, ByKind)
{
    TBlogTreeNode node;
    node.data.kind = GetParam().kind;
    EXPECT_EQ(TBlogTreeItemModel::ImageIndexOf(&node), GetParam().image);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TreeImages,
                         ::testing::Values(ImageCase{"Subscriptions", 0, 18}, ImageCase{"Category", 1, 19},
                                           ImageCase{"Feed", 2, 20}, ImageCase{"WebPage", 4, 22},
                                           ImageCase{"Unused5", 5, -1}, ImageCase{"Mail", 6, 21},
                                           ImageCase{"Favorites", 12, 0}, ImageCase{"ReadingSpeed", 14, 16},
                                           ImageCase{"Post", 16, 26}, ImageCase{"Favorite", 19, 2},
                                           ImageCase{"History", 21, 12}, ImageCase{"Friends", 24, 3},
                                           ImageCase{"ReadList", 27, 17}, ImageCase{"Other", 40, -1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TreeImages, FriendsByTheirState)
{
    TBlogTree tree;
    // Rebuilds the tree's single friend for each call. The same address is reused, so without
    // ClearFriends the lookup's first node could be the one from the previous call.
    const auto imageOf = [&tree](bool user, uint8_t state) {
        TqxFriend f;
        f.email = QStringLiteral("x@example.org");
        f.nickname = QStringLiteral("x");
        f.quillboxuser = user;
        f.subscription = state;
        tree.ClearFriends();
        tree.AddFriend(f);
        return TBlogTreeItemModel::ImageIndexOf(tree.FindFriendNodes(f.email).front());
    };
    // The same subscription state 1 gives image 6 here and 5 when quillboxuser is set, so both
    // fields decide the picture.
    EXPECT_EQ(imageOf(false, 1), 6);
    EXPECT_EQ(imageOf(true, 0), 7);
    EXPECT_EQ(imageOf(true, 1), 5);
    EXPECT_EQ(imageOf(true, 2), 7);
    EXPECT_EQ(imageOf(true, 3), 8);
}

TEST(TreeModel, ViewFollowsInsertsRemovesAndExpansion)
{
    TfrmBlogTree frame;
    frame.show();
    QTreeView *view = frame.vrtlBlogs;
    // A null parent puts the folder directly under the subscriptions node, which is why that
    // node's row count is 1 below.
    TBlogTreeNode *folder = frame.AddChildFolder(nullptr);
    // Gives the folder a child, so that it has something to expand.
    frame.InsertNode(folder, -1, nkFeed, std::make_unique<TqxBlogSource>());
    frame.SetExpanded(frame.SubscriptionsNode(), true);
    frame.SetExpanded(folder, true);
    const QModelIndex top = view->model()->index(0, 0);
    EXPECT_EQ(view->model()->rowCount(top), 1);
    EXPECT_TRUE(view->isExpanded(top));
    EXPECT_TRUE(view->isExpanded(frame.Model()->IndexOf(folder)));
    // Collapsing in the view is kept in the node, for the next reload.
    view->collapse(frame.Model()->IndexOf(folder));
    EXPECT_FALSE(folder->expanded);
    frame.RemoveNode(folder);
    EXPECT_EQ(view->model()->rowCount(top), 0);
    // A bulk reload is one reset, and the expanded nodes come back expanded.
    frame.BeginUpdate();
    TBlogTreeNode *again = frame.AddChildFolder(nullptr);
    // Set on the node and not through the view: the reset in EndUpdate drops the view's own
    // expansion state, which is then restored from these flags. Indexes taken before the reset,
    // such as top, must not be used after it.
    again->expanded = true;
    frame.InsertNode(again, -1, nkFeed, std::make_unique<TqxBlogSource>());
    frame.EndUpdate();
    EXPECT_TRUE(view->isExpanded(frame.Model()->IndexOf(again)));
    // The section buttons scroll to and highlight their top node.
    frame.tbHistory->click();
    EXPECT_TRUE(frame.TopNode(nkHistory)->data.highlighted);
    frame.tbFriend->click();
    // Highlighting one section clears the previous one.
    EXPECT_FALSE(frame.TopNode(nkHistory)->data.highlighted);
    EXPECT_TRUE(frame.TopNode(nkFriends)->data.highlighted);
}

} // namespace
