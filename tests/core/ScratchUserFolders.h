#pragma once
// Points the user's folders (application data, documents, configuration with its password key)
// at a fresh temporary folder for the life of the object, and restores them afterwards.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <utility>
#include <vector>

class ScratchUserFolders {
public:
    ScratchUserFolders()
    {
        set("XDG_DATA_HOME", "data");
        set("XDG_DOCUMENTS_DIR", "documents");
        set("XDG_CONFIG_HOME", "config");
    }
    ~ScratchUserFolders()
    {
        for (const auto &[name, value] : m_saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    ScratchUserFolders(const ScratchUserFolders &) = delete;
    ScratchUserFolders &operator=(const ScratchUserFolders &) = delete;

    QString root() const { return m_dir.path() + QLatin1Char('/'); }
    // The application-data folder's "orlith/quillbox/" (the program's data folder), created.
    QString dataFolder() const
    {
        const QString folder = root() + QStringLiteral("data/orlith/quillbox/");
        QDir().mkpath(folder);
        return folder;
    }
    QString documentsFolder() const { return root() + QStringLiteral("documents/"); }

private:
    void set(const char *name, const char *sub)
    {
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        const QString path = m_dir.path() + QLatin1Char('/') + QLatin1String(sub);
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    }

    QTemporaryDir m_dir;
    std::vector<std::pair<const char *, QByteArray>> m_saved;
};
