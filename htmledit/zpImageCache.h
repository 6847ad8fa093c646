#pragma once
// The pictures of a document, loaded once per source text and shared by every layout node that
// shows them, with the scaled copies made for the sizes at which they are shown. The control
// fills the pictures in (it asks its host, or loads them from the document's own folder or the
// program's); the image nodes count themselves in and out and ask for scaled copies.
#include "htmldoc/zpCommonData.h"
#include "htmldoc/zpGlobals.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TzpMarkupTag;
class TzpImageCache;

using TzpGraphic = QImage;
using TImageIDArray = std::vector<int32_t>;

struct TzpImageCacheElement {
    int32_t ImageId = 0;
    QString Source;
    // The picture is shared with the copies handed out (a copy made by FindBySource or
    // FindById is a snapshot of the entry).
    std::shared_ptr<TzpGraphic> Graphic;
    std::shared_ptr<void> GraphicOwner; // when set, it owns the picture's data
    TzpMarkupTag *Tag = nullptr;
    int32_t RefCount = 0;
    int32_t MaxRefCount = 0;
    std::shared_ptr<TzpGraphicList<TzpGraphic>> ScaledVersions;
};

// (cache, source, width, height, out picture)
using TzpCreateScaledGraphicEvent =
    TzpMethod<TzpImageCache *, const QString &, int32_t, int32_t, std::unique_ptr<TzpGraphic> &>;

class TzpImageCache {
public:
    TzpImageCache();
    ~TzpImageCache();
    TzpImageCache(const TzpImageCache &) = delete;
    TzpImageCache &operator=(const TzpImageCache &) = delete;

    // -1 when the source is cached already; otherwise the new entry's id. A full cache first
    // drops the first entry that was shown and is shown nowhere now.
    int32_t Add(const QString &source, std::unique_ptr<TzpGraphic> graphic, TzpMarkupTag *tag);
    bool FindBySource(const QString &source, TzpImageCacheElement &element) const;
    bool FindById(int32_t imageId, TzpImageCacheElement &element) const;
    bool Contains(const QString &source) const { return IndexOfSource(source) >= 0; }
    int32_t IdOfSource(const QString &source) const;
    int IndexOfSource(const QString &source) const;
    int IndexOfId(int32_t imageId) const;
    TzpGraphic *GetGraphic(const QString &source) const;
    void GetIdsWithoutGraphic(TImageIDArray &ids) const;
    void SetGraphicById(int32_t imageId, std::unique_ptr<TzpGraphic> graphic);
    void SetGraphicOwner(int32_t imageId, std::shared_ptr<void> owner);
    void SetTag(const QString &source, TzpMarkupTag *tag);
    void AddRef(const QString &source);
    void Release(const QString &source);
    // The picture at that size, shared by every node that shows it so; none when the source is
    // not cached or no copy can be made.
    TzpGraphic *GetScaledGraphic(const QString &source, int32_t width, int32_t height);
    void ReleaseScaledGraphic(const QString &source, int32_t width, int32_t height);

    // Loads the missing pictures of sources that name a file in one of the allowed folders (the
    // document's own and the program's). Addresses of other schemes, files outside those
    // folders (also through links or ".."), devices, pipes and sockets are never read.
    // Returns the number of pictures loaded.
    int LoadLocalGraphics(const QString &documentFolder, const QStringList &allowedFolders);

    int Count = 0;
    std::vector<TzpImageCacheElement> Items; // its length is the capacity
    int32_t NextImageId = 0;
    TzpCreateScaledGraphicEvent OnCreateScaledGraphic;

private:
    void freeEntry(TzpImageCacheElement &element);
};

// The path of a picture's file when the source may be read: a relative path or a "file:" address
// that, resolved against the document's folder with every link followed, is a regular file
// inside one of the allowed folders. Empty otherwise.
QString ResolveLocalPicturePath(const QString &source, const QString &documentFolder,
                                const QStringList &allowedFolders);

// Gives the layout access to the cache.
class TzpDocumentGraphics {
public:
    explicit TzpDocumentGraphics(TzpImageCache *cache) : Cache(cache) {}
    TzpImageCache *Cache;
};
