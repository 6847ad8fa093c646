/*
 * Moves mail accounts between the collection and an XML file with the root "emails". Load appends
 * to what the collection already holds and takes each account from Add, so IDs follow the order of
 * adding and are not stored in the file. Save rebuilds the document from the collection. Passwords
 * pass through UnprotectText on the way in and ProtectText on the way out.
 */
#include "core/qxEmailAccounts.h"

#include "core/XmlCollectionFile.h"
#include "core/qxPreferences.h"
#include "platform/os/DataProtection.h"

#include <QFileInfo>

TqxEmailAccounts::TqxEmailAccounts()
{
    Document.appendChild(Document.createElement(QStringLiteral("emails")));
    FileName = QStringLiteral("emailsetting.xml");
}

QString TqxEmailAccounts::DefaultFileName() { return TqxPreferences::DataFolder() + QStringLiteral("emailaccounts.xml"); }

TqxEmailAccount *TqxEmailAccounts::Add()
{
    TqxEmailAccount *account = TXMLCollection::Add();
    // IDs count additions, not positions: after three calls the next ID is 3. Load does not reset
    // the counter, so a second Load goes on from there.
    account->ID = m_nextId++;
    return account;
}

TqxEmailAccount *TqxEmailAccounts::FindById(int32_t id) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->ID == id)
            return Items(i);
    return nullptr;
}

void TqxEmailAccounts::Load()
{
    // The isFile test comes first, so a missing file or a folder of that name never reaches the
    // parser.
    if (!QFileInfo(FileName).isFile() || !Document.load(FileName))
        return;
    for (const plat::XmlNode element : Document.selectNodes(QStringLiteral("emails/email"))) {
        TqxEmailAccount *account = Add();
        account->name = element.getAttribute(QStringLiteral("name"));
        account->username = element.getAttribute(QStringLiteral("username"));
        account->server = element.getAttribute(QStringLiteral("server"));
        account->password = plat::UnprotectText(element.getAttribute(QStringLiteral("password")));
    }
}

void TqxEmailAccounts::Save()
{
    plat::XmlNode root = plat::ResetCollectionRoot(Document, QStringLiteral("emails"));
    for (int i = 0; i < Count(); ++i) {
        const TqxEmailAccount *account = Items(i);
        if (account->username.isEmpty())
            continue;
        plat::XmlNode element = Document.createElement(QStringLiteral("email"));
        element.setAttribute(QStringLiteral("name"), account->name);
        element.setAttribute(QStringLiteral("server"), account->server);
        element.setAttribute(QStringLiteral("username"), account->username);
        // An empty password stays an empty attribute; only a real one goes through ProtectText.
        element.setAttribute(QStringLiteral("password"),
                             account->password.isEmpty() ? QString() : plat::ProtectText(account->password));
        element.setAttribute(QStringLiteral("LeaveMessageOnServer"), QString::number(account->LeaveMessageOnServer));
        root.appendChild(element);
    }
    plat::SaveCollectionFile(Document, FileName);
}
