/*
 * Reads and writes a collection of friends as XML and finds friends by address. LoadFromFile
 * appends to the collection, on request only friends marked public. Save rebuilds the document
 * from what the collection then holds, so after a public-only load it writes just the friends
 * loaded or added.
 */
#include "core/qxFriends.h"

#include "core/Stringutils.h"
#include "core/XmlCollectionFile.h"
#include "platform/os/SpecialFolders.h"

#include <QFileInfo>

#include <iterator>

namespace {
// Flags are stored as these exact words. Loading compares with lower-case "true", so "1" or "True"
// reads as false.
QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
constexpr int kMaxGroupsWritten = 10;
} // namespace

QString TqxFriend::PresenceText() const
{
    // The presence value is the index, so the order of the table is the mapping. The empty text at
    // 7 keeps "Available" at 8.
    static const char *const texts[] = {"unvailable", "Subscribe", "Subscribed", "Unsubscribe",
                                        "Unsubscribed", "Probe", "Error", "", "Available"};
    // The table has nine entries; values from 9 up give an empty text.
    return presence < std::size(texts) ? QString::fromLatin1(texts[presence]) : QString();
}

QString TqxFriends::DefaultFileName()
{
    return TStringutils::GetSpecialFolder(plat::CSIDL_PERSONAL) + QStringLiteral("Quillbox/friends.xml");
}

TqxFriend *TqxFriends::FindByEmail(const QString &email) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->email.compare(email, Qt::CaseInsensitive) == 0)
            return Items(i);
    return nullptr;
}

TStringList TqxFriends::GetEmails() const
{
    TStringList emails;
    for (int i = 0; i < Count(); ++i)
        emails.Add(Items(i)->email);
    return emails;
}

void TqxFriends::LoadFromFile(bool publicOnly)
{
    if (!QFileInfo(FileName).isFile() || !Document.load(FileName))
        return;
    for (const plat::XmlNode element : Document.selectNodes(QStringLiteral("friends/friend"))) {
        // Read before Add, so a friend that is filtered out never enters the collection.
        const bool publicfriend = element.getAttribute(QStringLiteral("publicfriend")) == QLatin1String("true");
        if (publicOnly && !publicfriend)
            continue;
        TqxFriend *f = Add();
        f->publicfriend = publicfriend;
        f->nickname = element.getAttribute(QStringLiteral("nickname"));
        f->email = element.getAttribute(QStringLiteral("email"));
        f->quillboxuser = element.getAttribute(QStringLiteral("quillboxuser")) == QLatin1String("true");
        f->publicmessages = element.getAttribute(QStringLiteral("publicmessages")) == QLatin1String("true");
        for (const plat::XmlNode group : element.selectNodes(QStringLiteral("groups/group")))
            f->groups.Add(group.text());
    }
}

void TqxFriends::Save()
{
    plat::XmlNode root = plat::ResetCollectionRoot(Document, QStringLiteral("friends"));
    for (int i = 0; i < Count(); ++i) {
        const TqxFriend *f = Items(i);
        if (f->email.isEmpty())
            continue;
        plat::XmlNode element = Document.createElement(QStringLiteral("friend"));
        element.setAttribute(QStringLiteral("email"), f->email);
        element.setAttribute(QStringLiteral("nickname"), f->nickname);
        element.setAttribute(QStringLiteral("quillboxuser"), boolText(f->quillboxuser));
        element.setAttribute(QStringLiteral("publicfriend"), boolText(f->publicfriend));
        element.setAttribute(QStringLiteral("publicmessages"), boolText(f->publicmessages));
        root.appendChild(element);
        // Appended even when the friend has no groups, which leaves an empty "groups" element.
        plat::XmlNode groups = element.appendChild(Document.createElement(QStringLiteral("groups")));
        // The limit applies to the file only: of 12 groups the first 10 are written, while the
        // friend in memory keeps all 12.
        for (int g = 0; g < f->groups.Count() && g < kMaxGroupsWritten; ++g) {
            plat::XmlNode group = Document.createElement(QStringLiteral("group"));
            group.setText(f->groups.Strings(g));
            groups.appendChild(group);
        }
    }
    plat::SaveCollectionFile(Document, FileName);
}
