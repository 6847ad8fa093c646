// The publish dialog with a few posts of two blogs, some ticked.
#include "publishing/Blogs.h"
#include "publishing/LocalXML.h"
#include "publishing/PublishItem.h"
#include "publishing/ui/formPublishItems.h"
#include "publishing/ui/formShowFtpDirectories.h"

#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include "tests/support/Screens.h"

#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Pictures the publish dialog and the FTP directory chooser with data built in memory, so neither
// a saved store nor a server is needed. The first test puts four posts of two blogs into a store
// and hands it to the dialog; the second fills the chooser's tree by hand.
TEST(PublishScreens, PublishItemsDialog)
{
    qbtest::PrepareScreens();
    // Dates in the picture should not depend on the machine's language. The default is put back
    // right after the picture and before the ASSERT, which would otherwise leave the test early
    // and skip that step.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTemporaryDir dir;
    TBlogs blogs;
    auto *ftp = blogs.Add<TFtpBlog>();
    ftp->Name = "Sailing notes";
    auto *hosted = blogs.Add<TAtomQuillboxBlog>();
    hosted->Name = "Kitchen";
    // The store works with the blogs declared above, and the posts point at them, so the list has
    // to outlive the store.
    auto store = TLocalXML::CreateWithBlogs(&blogs);
    store->Items = std::make_unique<TPublishItems>();
    const struct {
        const char *title;
        TCustomBlog *blog;
        int day;
        bool published;
    } posts[] = {{"Crossing the fjord", ftp, 12, false},
                 {"New sails", ftp, 9, true},
                 {"Bread with rye and seeds", hosted, 8, false},
                 {"Winter storage of the boat", ftp, 3, true}};
    for (const auto &p : posts) {
        TPublishItem *item = store->Items->Add();
        item->Title = QString::fromLatin1(p.title);
        item->Blog = p.blog;
        item->DateCreated = plat::EncodeDate(2008, 3, p.day);
        // Each post is modified the day after it was created, so day 12 gives 12 and 13 March.
        item->DateModified = plat::EncodeDate(2008, 3, p.day + 1);
        item->Published = p.published;
    }
    // Later than every modification date above, the latest being 13 March. The other blog gets no
    // such date.
    ftp->LastPublished = plat::EncodeDate(2008, 3, 20);
    TfrmPublishItems dialog;
    dialog.SetDataFolder(dir.path());
    dialog.SetLocalXml(store.get());
    const QString file = qbtest::SaveScreen(&dialog, QStringLiteral("frmPublishItems"), QSize(640, 460));
    QLocale::setDefault(QLocale::c());
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(QImage(file).size(), QSize(640, 460));
}

// The FTP directory chooser with a listed tree (filled here: no server behind the picture).
TEST(PublishScreens, FtpDirectoryChooser)
{
    qbtest::PrepareScreens();
    TfrmShowFtpDirectories dialog;
    const QIcon icon = dialog.style()->standardIcon(QStyle::SP_DirIcon);
    for (const char *name : {"logs", "site"}) {
        // Passing the parent to the constructor adds the item to the tree, which then owns it.
        auto *item = new QTreeWidgetItem(dialog.tvDirectories, QStringList(QString::fromLatin1(name)));
        item->setIcon(0, icon);
        if (QLatin1String(name) == QLatin1String("site")) {
            for (const char *child : {"old stuff", "www"})
                (new QTreeWidgetItem(item, QStringList(QString::fromLatin1(child))))->setIcon(0, icon);
            item->setExpanded(true);
            // Child 1 is "www", so it can be selected only after the loop has added both children.
            dialog.tvDirectories->setCurrentItem(item->child(1));
        }
    }
    // The interval is raised before the window is shown, so the timer cannot run out while the
    // picture is taken.
    dialog.tmrConnectFTP->setInterval(60000); // no connection for the picture
    dialog.lblStatus->setText(QStringLiteral("2 folders"));
    const QString file = qbtest::SaveScreen(&dialog, QStringLiteral("frmShowFtpDirectories"), QSize(320, 380));
    ASSERT_FALSE(file.isEmpty());
}

} // namespace
