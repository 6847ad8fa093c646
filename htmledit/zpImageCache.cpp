/*
 * Keeps the document's pictures in a list whose first Count slots are in use, found by a linear
 * search on the source text or the id. An entry may be added before its picture is there;
 * SetGraphicById fills it in later, and LoadLocalGraphics does so for sources that resolve to a
 * file in an allowed folder. Two kinds of use are counted: AddRef and Release count the users of
 * an entry, which decides what Add may drop from a full list, while GetScaledGraphic and
 * ReleaseScaledGraphic count the users of one size. Dropping an entry shifts indexes but leaves
 * ids alone.
 */
#include "htmledit/zpImageCache.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TzpImageCache::TzpImageCache() { Items.resize(40); }

TzpImageCache::~TzpImageCache()
{
    for (int i = 0; i < Count; ++i)
        freeEntry(Items[size_t(i)]);
}

void TzpImageCache::freeEntry(TzpImageCacheElement &element)
{
    element.Source.clear();
    if (element.GraphicOwner)
        element.GraphicOwner.reset();
    element.Graphic.reset();
    element.ScaledVersions.reset();
}

int TzpImageCache::IndexOfSource(const QString &source) const
{
    for (int i = 0; i < Count; ++i)
        if (Items[size_t(i)].Source == source)
            return i;
    return -1;
}

int TzpImageCache::IndexOfId(int32_t imageId) const
{
    for (int i = 0; i < Count; ++i)
        if (Items[size_t(i)].ImageId == imageId)
            return i;
    return -1;
}

int32_t TzpImageCache::IdOfSource(const QString &source) const
{
    const int index = IndexOfSource(source);
    return index < 0 ? -1 : Items[size_t(index)].ImageId;
}

int32_t TzpImageCache::Add(const QString &source, std::unique_ptr<TzpGraphic> graphic,
                           TzpMarkupTag *tag)
{
    if (Contains(source))
        return -1;
    const int32_t id = NextImageId++;
    if (Count == int(Items.size())) {
        // An entry may go when it has been counted in at least once and has no user now. One that
        // was added but not yet counted in stays, since its first user may still be coming. When
        // no entry qualifies, the list grows by one slot.
        int evict = -1;
        for (int i = 0; i < Count; ++i)
            if (Items[size_t(i)].RefCount == 0 && Items[size_t(i)].MaxRefCount > 0) {
                evict = i;
                break;
            }
        if (evict >= 0) {
            freeEntry(Items[size_t(evict)]);
            // The later entries move down to keep the used slots together, so an index held across
            // Add can name another entry. With 40 entries and number 3 dropped, 4 to 39 become 3
            // to 38 and the new picture goes into slot 39.
            std::move(Items.begin() + evict + 1, Items.begin() + Count, Items.begin() + evict);
            --Count;
            Items[size_t(Count)] = TzpImageCacheElement{};
        } else {
            Items.emplace_back();
        }
    }
    TzpImageCacheElement &slot = Items[size_t(Count)];
    slot = TzpImageCacheElement{};
    slot.ImageId = id;
    slot.Source = source;
    if (graphic)
        slot.Graphic = std::shared_ptr<TzpGraphic>(std::move(graphic));
    slot.Tag = tag;
    slot.ScaledVersions = std::make_shared<TzpGraphicList<TzpGraphic>>();
    ++Count;
    return id;
}

bool TzpImageCache::FindBySource(const QString &source, TzpImageCacheElement &element) const
{
    const int index = IndexOfSource(source);
    if (index < 0)
        return false;
    element = Items[size_t(index)];
    return true;
}

bool TzpImageCache::FindById(int32_t imageId, TzpImageCacheElement &element) const
{
    const int index = IndexOfId(imageId);
    if (index < 0)
        return false;
    element = Items[size_t(index)];
    return true;
}

// The pointer is borrowed: dropping the entry or replacing its picture can end it. Null means
// either an unknown source or an entry still waiting for its picture.
TzpGraphic *TzpImageCache::GetGraphic(const QString &source) const
{
    const int index = IndexOfSource(source);
    return index < 0 ? nullptr : Items[size_t(index)].Graphic.get();
}

void TzpImageCache::GetIdsWithoutGraphic(TImageIDArray &ids) const
{
    ids.clear();
    for (int i = 0; i < Count; ++i)
        if (!Items[size_t(i)].Graphic)
            ids.push_back(Items[size_t(i)].ImageId);
}

void TzpImageCache::SetGraphicById(int32_t imageId, std::unique_ptr<TzpGraphic> graphic)
{
    const int index = IndexOfId(imageId);
    if (index < 0)
        return;
    // A null picture puts the entry back among those GetIdsWithoutGraphic reports.
    Items[size_t(index)].Graphic = std::shared_ptr<TzpGraphic>(std::move(graphic));
    Items[size_t(index)].Tag = nullptr;
}

void TzpImageCache::SetGraphicOwner(int32_t imageId, std::shared_ptr<void> owner)
{
    const int index = IndexOfId(imageId);
    if (index >= 0)
        Items[size_t(index)].GraphicOwner = std::move(owner);
}

void TzpImageCache::SetTag(const QString &source, TzpMarkupTag *tag)
{
    const int index = IndexOfSource(source);
    if (index >= 0)
        Items[size_t(index)].Tag = tag;
}

void TzpImageCache::AddRef(const QString &source)
{
    const int index = IndexOfSource(source);
    if (index < 0)
        return;
    TzpImageCacheElement &element = Items[size_t(index)];
    ++element.RefCount;
    element.MaxRefCount = std::max(element.MaxRefCount, element.RefCount);
}

void TzpImageCache::Release(const QString &source)
{
    const int index = IndexOfSource(source);
    if (index >= 0)
        --Items[size_t(index)].RefCount;
}

TzpGraphic *TzpImageCache::GetScaledGraphic(const QString &source, int32_t width, int32_t height)
{
    const int index = IndexOfSource(source);
    if (index < 0)
        return nullptr;
    TzpImageCacheElement &element = Items[size_t(index)];
    auto &scaled = *element.ScaledVersions;
    // A hit takes one more use of that size, which the caller gives back through
    // ReleaseScaledGraphic with the same source, width and height.
    if (auto *item = scaled.FindBySize(width, height)) {
        item->IncUseCount();
        return item->Graphic;
    }
    // With as many copies as users of the entry, an unused copy is dropped before another is made.
    // Two users and copies at two sizes: a request for a third size displaces a copy that is no
    // longer in use.
    if (scaled.GetCount() == element.RefCount)
        scaled.DeleteFirstUnused();
    std::unique_ptr<TzpGraphic> copy;
    if (OnCreateScaledGraphic)
        OnCreateScaledGraphic(this, source, width, height, copy);
    if (!copy)
        return nullptr;
    return scaled.AddGraphic(copy.release(), width, height, true)->Graphic;
}

void TzpImageCache::ReleaseScaledGraphic(const QString &source, int32_t width, int32_t height)
{
    const int index = IndexOfSource(source);
    if (index < 0)
        return;
    if (auto *item = Items[size_t(index)].ScaledVersions->FindBySize(width, height))
        item->DecUseCount();
}

// ---- pictures from the local folders ----

namespace {

bool isInside(const QString &path, const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    // The closing slash keeps a sibling with the same beginning out: "/doc/pics" must not admit
    // "/doc/pics2/a.png". The path passed in has to be canonical already, as this is a plain text
    // comparison.
    const QString prefix = canonical.endsWith(QLatin1Char('/')) ? canonical : canonical + QLatin1Char('/');
    return path.startsWith(prefix);
}

// Reads a regular file without following a link and without blocking on a pipe or device.
std::unique_ptr<QImage> readPicture(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    QByteArray data;
    // The type is checked on the open descriptor, so the check and the reads concern the same file
    // even if the name is given to another one in between.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            data.append(buffer, qsizetype(got));
        }
    }
    ::close(fd);
    if (data.isEmpty())
        return nullptr;
    auto image = std::make_unique<QImage>(QImage::fromData(data));
    if (image->isNull())
        return nullptr;
    return image;
}

} // namespace

QString ResolveLocalPicturePath(const QString &source, const QString &documentFolder,
                                const QStringList &allowedFolders)
{
    const QString trimmed = source.trimmed();
    if (trimmed.isEmpty())
        return {};
    QString path;
    // A scheme needs at least two characters here, so the drive letter of "C:\a.png" is not taken
    // for one and the text goes down the path branch.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const QRegularExpressionMatch match = scheme.match(trimmed);
    if (match.hasMatch()) {
        if (match.captured(1).compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
            return {}; // the network and every other scheme stay out
        const QUrl url(trimmed);
        if (!url.isLocalFile() || !url.host().isEmpty())
            return {};
        path = url.toLocalFile();
    } else {
        QString relative = trimmed;
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // The query and fragment are cut before percent decoding, so that an encoded "#" stays
        // part of the name: "a%23b.png?x=1" becomes "a%23b.png" and then "a#b.png".
        const int cut = relative.indexOf(QRegularExpression(QStringLiteral("[?#]")));
        if (cut >= 0)
            relative.truncate(cut);
        relative = QUrl::fromPercentEncoding(relative.toUtf8());
        path = QDir::isAbsolutePath(relative) ? relative : QDir(documentFolder).filePath(relative);
    }
    // Links and ".." are resolved before the folder test, which would otherwise judge the written
    // path and not the real one. The result is empty when the file does not exist.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    struct stat info {};
    if (::stat(QFile::encodeName(canonical).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    for (const QString &folder : allowedFolders)
        if (isInside(canonical, folder))
            return canonical;
    return {};
}

int TzpImageCache::LoadLocalGraphics(const QString &documentFolder,
                                     const QStringList &allowedFolders)
{
    int loaded = 0;
    for (int i = 0; i < Count; ++i) {
        TzpImageCacheElement &element = Items[size_t(i)];
        if (element.Graphic)
            continue;
        const QString path = ResolveLocalPicturePath(element.Source, documentFolder, allowedFolders);
        if (path.isEmpty())
            continue;
        if (auto picture = readPicture(path)) {
            // This changes the entry in place and does not resize Items, so the reference and the
            // loop index stay good.
            SetGraphicById(element.ImageId, std::move(picture));
            ++loaded;
        }
    }
    return loaded;
}
