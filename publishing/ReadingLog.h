#pragma once
// The reading log that goes to the maker's service when the user shares data: the user's name,
// the store's export of read articles, the top words of the vocabulary and the public friends with
// their messages not sent yet, as one <alldata> document (lines end in a single CR). The document
// is well-formed XML: every value is escaped and weights are written with a '.'.
//
// TUploadItems builds and uploads it on a worker thread after an update; the articles and messages
// it includes are marked sent only after the service has accepted the upload.
#include "platform/rtl/Thread.h"
#include "publishing/ServiceClient.h"

#include <QString>

#include <memory>
#include <vector>

class TVocaBase;
class TqxFriends;
class TQuillboxJabber;
namespace xmpp {
class TqxMessages;
}

struct TTopWord {
    QString Word;
    int Count = 0;
    double Weight = 0;
};

// The first 100 concepts of the base in its own order (class 4 of the dictionary left out), of
// words longer than 2 characters.
std::vector<TTopWord> TopWordsOf(TVocaBase &base);

class TReadingLog {
public:
    // The friends part: per public contact its messages not yet sent; the message lists read are
    // kept in Pending, to be marked sent after a successful upload.
    QString FriendsXml(const TqxFriends &publicFriends, TQuillboxJabber &archive);
    static QString Document(const QString &userName, const QString &itemsExport, const std::vector<TTopWord> &words,
                            const QString &friendsXml);
    // Marks every pending message sent and stores it back in the archive.
    void MarkSent();
    // Saves the document (with CR LF line ends) as <folder>/<user name>.xml; the user name loses the
    // characters a file name cannot hold, so that it names a file in that folder only.
    static QString Save(const QString &folder, const QString &userName, const QString &document);

    std::vector<std::unique_ptr<xmpp::TqxMessages>> Pending;
};

class TUploadItems : public TThread {
public:
    // Suspended. The top words are taken by the caller on its thread; the thread opens a store of
    // its own on the database path.
    TUploadItems(const QString &databasePath, std::vector<TTopWord> words, const QString &userName,
                 const TServiceSettings &settings);
    ~TUploadItems() override;

    QString FriendsFile;   // "" = TqxFriends::DefaultFileName()
    QString ArchiveFolder; // "" = the messaging archive's default folder
    QString SaveFolder;    // where the copy of the document goes; "" = none kept
    int Status = 0;        // the upload's HTTP status (0: none)
    QString Document;      // what was sent

protected:
    void Execute() override;

private:
    QString m_databasePath;
    std::vector<TTopWord> m_words;
    QString m_userName;
    TServiceSettings m_settings;
};
