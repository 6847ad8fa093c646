#pragma once
// The friends of the messaging feature, kept in "Quillbox/friends.xml" below the user's documents
// folder:
//   <?xml version="1.0"?><friends><friend email=".." nickname=".." quillboxuser="true"
//   publicfriend="false" publicmessages="false"><groups><group>..</group></groups></friend>...</friends>
// and the tree's source that stands for a friend or a friends folder.
#include "core/CustomXML.h"
#include "core/model/qxBaseSource.h"
#include "platform/rtl/StringList.h"

#include <QString>
#include <cstdint>
#include <memory>

class TqxFriend {
public:
    QString email; // the messaging address: the friend's key
    QString nickname;
    TStringList groups;       // roster groups
    bool quillboxuser = true; // has an account at the program's service
    uint8_t subscription = 3; // roster subscription state, kept by the messaging client
    bool publicfriend = false;
    bool publicmessages = false;
    uint8_t presence = 0;

    // 0 "unvailable", 1 "Subscribe", 2 "Subscribed", 3 "Unsubscribe", 4 "Unsubscribed",
    // 5 "Probe", 6 "Error", 8 "Available" (a presence without a type); "" for any other value.
    QString PresenceText() const;
};

class TqxFriends : public TXMLCollection<TqxFriend> {
public:
    // Owners set FileName (DefaultFileName) before loading.
    TqxFriends() = default;

    // The documents folder's "Quillbox/friends.xml".
    static QString DefaultFileName();

    TqxFriend *GetFriend(int index) const { return Items(index); }
    // The first friend whose address equals the text without regard to case, or null.
    TqxFriend *FindByEmail(const QString &email) const;
    // Every address in collection order.
    TStringList GetEmails() const;

    // Adds a friend per "friends/friend" element of an existing file; with publicOnly only the
    // friends marked public. A missing attribute reads as empty (a flag as false).
    void LoadFromFile(bool publicOnly);
    void Load() override { LoadFromFile(false); }
    // Writes the friends that have an address, each with at most its first 10 groups, replacing
    // the file (its folder is made when missing). Errors of the XML layer are raised.
    void Save() override;
};

// A friend, a friend group or the friends folder of the subscription tree; owns its friend.
class TqxFriendSource : public TqxBaseSource {
public:
    TqxFriendSource() : Friend(std::make_unique<TqxFriend>()) {}
    std::unique_ptr<TqxFriend> Friend;
};
