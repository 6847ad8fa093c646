#pragma once
// The POP3 accounts that mailbox subscriptions read, kept in "emailaccounts.xml" in the data
// folder:
//   <?xml version="1.0"?><emails><email name=".." server=".." username=".." password=".."
//   LeaveMessageOnServer="0"/>...</emails>
// The password is written protected (platform/os/DataProtection.h, marked text); an unmarked
// value of an older file is read as the plain password.
#include "core/CustomXML.h"

#include <QString>
#include <cstdint>

class TqxEmailAccount {
public:
    QString name;   // display name
    QString server; // POP3 host
    int32_t LeaveMessageOnServer = 0; // written, never read back
    QString password;
    QString username;
    int32_t ID = 0; // unique within its collection: 0, 1, 2, ... in the order added
};

class TqxEmailAccounts : public TXMLCollection<TqxEmailAccount> {
public:
    // Owners set FileName (DefaultFileName) before loading; the bare "emailsetting.xml" until then.
    TqxEmailAccounts();

    // The data folder's "emailaccounts.xml".
    static QString DefaultFileName();

    // A new empty account with the next ID.
    TqxEmailAccount *Add();
    TqxEmailAccount *GetAccount(int index) const { return Items(index); }
    TqxEmailAccount *FindById(int32_t id) const;

    // Adds an account per "emails/email" element. A missing or damaged file adds nothing and
    // raises nothing; a missing attribute reads as empty.
    void Load() override;
    // Writes the accounts that have a user name, in order, replacing the file. Errors of the XML
    // layer are raised.
    void Save() override;

private:
    int32_t m_nextId = 0;
};
