// The Friends branch of the subscription tree as messaging leaves it: a friend online with unread
// messages, one offline, one in a group of the user's own, and a request waiting for authorisation.
#include "core/qxFriends.h"
#include "mainwindow/ui/formBlogTree.h"
#include "tests/support/Screens.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

TEST(FriendsScreens, FriendsBranchOnlineAndOffline)
{
    qbtest::PrepareScreens();
    TfrmBlogTree frame;
    const auto add = [&frame](const char *email, const char *nickname, const char *group, uint8_t subscription) {
        TqxFriend person;
        person.email = QString::fromLatin1(email);
        person.nickname = QString::fromLatin1(nickname);
        person.subscription = subscription;
        if (group)
            person.groups.Add(QString::fromLatin1(group));
        frame.AddFriend(person);
    };
    add("ann@quillbox.example", "Ann", "Friends", 1);
    add("bob@quillbox.example", "Bob", "Friends", 1);
    add("carol@quillbox.example", "Carol", "Book club", 1);
    frame.SetFriendPresence("ann@quillbox.example/quillbox", 8);
    frame.SetFriendPresence("bob@quillbox.example", 0);
    frame.SetFriendPresence("carol@quillbox.example", 8);
    frame.FriendMessageReceived("ann@quillbox.example");
    frame.FriendMessageReceived("ann@quillbox.example");
    frame.AddAuthorisationRequest("dave@quillbox.example/home");
    frame.SetExpanded(frame.TopNode(nkFriends), true);
    for (const char *who : {"ann@quillbox.example", "carol@quillbox.example", "dave@quillbox.example"})
        for (TBlogTreeNode *n : frame.FindFriendNodes(QString::fromLatin1(who)))
            frame.SetExpanded(n->parent, true);
    const QString file = qbtest::SaveScreen(&frame, QStringLiteral("frmBlogTree_friends"), QSize(260, 360));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(QImage(file).size(), QSize(260, 360));
}

} // namespace
