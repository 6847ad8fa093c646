#pragma once
// Helpers of the main window's tests: a home of our own (every XDG folder inside a temporary
// folder), a store file with a fixed set of categories and subscriptions, and the subscription
// tree written out as indented text.
#include "core/model/qxCategoryCollection.h"
#include "core/store/QuillboxStoreServices.h"
#include "core/store/clsSQLite.h"
#include "core/tree/BlogTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace mwtest {

class ScopedVar {
public:
    ScopedVar(const char *name, const QByteArray &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedVar()
    {
        if (m_had)
            qputenv(m_name.constData(), m_old);
        else
            qunsetenv(m_name.constData());
    }

private:
    QByteArray m_name;
    bool m_had;
    QByteArray m_old;
};

// HOME and the XDG folders inside one temporary folder for the object's life.
class TempHome {
public:
    TempHome()
        : m_dir(QDir::tempPath() + QStringLiteral("/qbmw-XXXXXX")), m_runtime(QStringLiteral("/tmp/qbmwrt-XXXXXX")),
          m_home("HOME", m_dir.path().toUtf8()), m_data("XDG_DATA_HOME", (m_dir.path() + "/data").toUtf8()),
          m_config("XDG_CONFIG_HOME", (m_dir.path() + "/config").toUtf8()),
          m_cache("XDG_CACHE_HOME", (m_dir.path() + "/cache").toUtf8()),
          m_documents("XDG_DOCUMENTS_DIR", (m_dir.path() + "/Documents").toUtf8()),
          m_runtimeVar("XDG_RUNTIME_DIR", m_runtime.path().toUtf8())
    {
        for (const char *folder : {"data", "config", "cache", "Documents"})
            QDir().mkpath(m_dir.path() + u'/' + QLatin1String(folder));
    }
    QString path() const { return m_dir.path(); }
    QString dataFolder() const { return m_dir.path() + QStringLiteral("/data/orlith/quillbox/"); }
    QString documents() const { return m_dir.path() + QStringLiteral("/Documents/"); }

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_runtime;
    ScopedVar m_home, m_data, m_config, m_cache, m_documents, m_runtimeVar;
};

// A copy of the empty database with:
//   News (1) > Tech (2);  Sport (3)
//   feeds: "Daily" in News, "Gadgets" in Tech, "Loose" in Sport; a web page "Scores" in Sport;
//   a mailbox "Inbox" in News. (The store lists only subscriptions that have a category.)
inline QString MakeFixtureStore(const QString &path)
{
    QFile::remove(path);
    QFile::copy(QStringLiteral(QB_DIST_DIR "/clean.db"), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    TqxSQLite::SetServices(std::make_shared<TQuillboxStoreServices>());
    TqxSQLite store(path);
    const auto category = [&store](const QString &name, int32_t parent) {
        TqxCategory c;
        c.categoryName = name;
        c.parentID = parent;
        store.SaveCategory(&c);
        return c.categoryID;
    };
    const int32_t news = category(QStringLiteral("News"), 0);
    const int32_t tech = category(QStringLiteral("Tech"), news);
    const int32_t sport = category(QStringLiteral("Sport"), 0);
    const auto feed = [&store](const QString &title, const QString &url, int32_t categoryId) {
        TqxBlogSource f;
        f.title = title;
        f.url = url;
        f.categoryID = categoryId;
        int32_t id = 0;
        store.SaveSource(&f, id);
    };
    feed(QStringLiteral("Daily"), QStringLiteral("http://news.example/daily.xml"), news);
    feed(QStringLiteral("Gadgets"), QStringLiteral("http://tech.example/rss"), tech);
    feed(QStringLiteral("Loose"), QStringLiteral("http://loose.example/atom"), sport);
    TqxLinkSource page;
    page.title = QStringLiteral("Scores");
    page.url = QStringLiteral("http://sport.example/scores.html");
    page.categoryID = sport;
    int32_t id = 0;
    store.SaveSource(&page, id);
    TqxEmailSource mail;
    mail.title = QStringLiteral("Inbox");
    mail.categoryID = news;
    store.SaveSource(&mail, id);
    return path;
}

// "kind:caption(count)" per node, children indented by two blanks.
inline QString Dump(const TBlogTree &tree, uint8_t topKind = 0)
{
    QString out;
    std::function<void(const TBlogTreeNode *, int)> line = [&](const TBlogTreeNode *n, int depth) {
        out += QString(depth * 2, u' ') + QString::number(n->data.kind) + u':' + n->Caption();
        if (n->data.count)
            out += QStringLiteral("(%1)").arg(n->data.count);
        out += u'\n';
        for (const auto &child : n->children)
            line(child.get(), depth + 1);
    };
    line(tree.TopNode(topKind), 0);
    return out;
}

// The node reached by captions from a top node ("News/Tech/Gadgets"), or null.
inline TBlogTreeNode *Find(const TBlogTree &tree, uint8_t topKind, const QString &path)
{
    TBlogTreeNode *node = tree.TopNode(topKind);
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
        TBlogTreeNode *next = nullptr;
        for (const auto &child : node->children)
            if (child->Caption() == part)
                next = child.get();
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

} // namespace mwtest
