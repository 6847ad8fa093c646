#pragma once
// The database commands of the main window without widgets: a new database from the template,
// a feed address subscribed to by reading it, a favorite subscribed to as a web page, and the
// OPML export and import of the subscription tree.
#include <QString>
#include <cstdint>
#include <memory>

class TqxSQLite;
struct TChannelInfo;
class TqxLinkSource;
class TqxBlogSource;
class TBlogTree;

struct TNewDatabase {
    enum Result { Created, Existed, Failed };
    Result result = Failed;
    QString path;  // the file to open (".db" added when the name has another extension)
    QString error; // why the copy failed
};
// Copies the template to the name; an existing file is kept (and opened) rather than overwritten.
TNewDatabase NewDatabaseFile(const QString &name, const QString &templateFile);

// Reads the address as a feed and stores it as a new subscription of the category; false (and
// nothing stored) when the address holds no RSS, Atom or RDF document. The tree is not touched;
// with made, the stored feed is handed back (its id set) for the caller to show.
bool SubscribeFeedUrl(TqxSQLite &store, const QString &address, int32_t categoryId,
                      std::unique_ptr<TqxBlogSource> *made = nullptr);
// The same once the address was read (on a worker): channel is what the document says of
// itself, null when it could not be loaded.
bool SubscribeChannel(TqxSQLite &store, const QString &address, const TChannelInfo *channel, int32_t categoryId,
                      std::unique_ptr<TqxBlogSource> *made = nullptr);

// Stores a web page of the category and answers it with the id the store gave.
std::unique_ptr<TqxLinkSource> NewLinkSource(TqxSQLite &store, const QString &title, const QString &address,
                                             int32_t categoryId);

// Writes the categories and feeds of the tree to an OPML file titled "Exported from Quillbox".
// Raises EXmlError when the file cannot be written.
void ExportOpml(TBlogTree &tree, const QString &fileName);
// Imports an OPML file's categories and feeds into the store, in a worker thread, waiting for it
// while the event loop turns; answers false when the file could not be read.
bool ImportOpml(TqxSQLite &store, const QString &fileName);
