#pragma once
// Helpers of the fuzz targets that read files: one private scratch folder per fuzzing process,
// the user's folders pointed into it, and the input written to a file there.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace qbfuzz {

// The scratch folder; HOME and the XDG folders lie below it, so nothing of the real user is read or
// written (the settings' key file, the documents folder).
inline const QString &Scratch()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qbfuzz-XXXXXX"));
    static const QString path = [] {
        const QString p = dir.path();
        for (const char *name : {"home", "config", "data", "cache", "documents"})
            QDir().mkpath(p + u'/' + QLatin1String(name));
        qputenv("HOME", QFile::encodeName(p + QStringLiteral("/home")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(p + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(p + QStringLiteral("/data")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(p + QStringLiteral("/cache")));
        qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(p + QStringLiteral("/documents")));
        return p;
    }();
    return path;
}

// Writes the bytes to the named file of the scratch folder and returns its path.
inline QString WriteInput(const QString &name, const uint8_t *data, size_t size)
{
    const QString path = Scratch() + u'/' + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}

} // namespace qbfuzz
