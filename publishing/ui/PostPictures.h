#pragma once
// The pictures of a post when it is saved: every local picture the post shows is copied into the
// blog's pictures folder (data folder + "publish/<blog>/images/"), a picture wider than 600 pixels
// is shrunk to 600 pixels (area average) and stored as JPEG of quality 65 (a picture with
// transparency as PNG), and the post's HTML is rewritten to the copies. No window; the editor's
// document is not touched. A picture is shrunk once, from its original: one that fits is never
// encoded again, and a picture unchanged since the last save of the post keeps its copy as it is.
//
// Which files are read: only regular files (no device, pipe or folder), and only those the user
// picked for this post (the picture dialog, a drop, a paste) or that already lie in the blog's
// pictures folder; any other local address stays as it is. Remote addresses stay as they are:
// nothing is fetched on save.
//
// A copy never replaces another picture of the folder: a second picture of the same file name (from
// another folder) gets a name of its own ("photo_2.jpg"), and the first keeps its name, so that the
// posts stored with it still show it. Saving the same post again reuses its own copies; a picture
// changed on disk since then gets a new copy beside the old one.
#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>

class TPostPictures {
public:
    // The pictures folder of a blog: dataFolder (ending in "/") + "publish/" + blog + "/images/".
    // A blog name that would leave the publish folder ("..", "/") is made harmless.
    static QString PicturesFolder(const QString &dataFolder, const QString &blogName);

    // The HTML with every allowed local picture copied and its address rewritten. Raises
    // std::runtime_error when a picture to shrink cannot be read (nothing is written then by the
    // caller).
    QString PrepareContentForSave(const QString &html, const QString &dataFolder, const QString &blogName) const;

    // Shrinks a picture file wider than width; a picture of another kind than JPEG becomes a ".jpg"
    // beside it (one with transparency a ".png"). Returns the path of the result (the path itself
    // when nothing was done). Raises when the picture cannot be read or written; a failed write
    // leaves the file that was there.
    static QString ResizeImageFile(const QString &path, int width, bool inPlace);
    // The area average of the bitmap at that width (the height in proportion, truncated); a null
    // image when the bitmap is narrower than the width.
    static QImage DownscaleBitmap(const QImage &bitmap, int width);

    // The local path an address of the post names ("file:///a%20b.jpg" -> "/a b.jpg"); empty when
    // it names no local file (a web address, another scheme).
    static QString LocalPathOf(const QString &address);

    // The path in the folder that a copy of the source file takes: the file's own name when that
    // is free or already holds the same bytes, otherwise the name with "_2", "_3"... before its
    // extension. A ".bmp" also needs its ".jpg" free, which the shrunk copy becomes.
    static QString CopyPathFor(const QString &folder, const QString &source);

    // Pictures that a paste brings, stored in the blog's pictures folder at once (the post then
    // points at that copy): a picture of the clipboard as PNG ("pasted.png", a free name), a local
    // picture file as a copy under a free name. Empty when nothing could be stored: no blog, a file
    // that is no regular picture file, a folder that cannot be written.
    static QString StorePastedPicture(const QImage &picture, const QString &dataFolder, const QString &blogName);
    static QString StorePastedFile(const QString &path, const QString &dataFolder, const QString &blogName);

    // Canonical paths of the files the user picked.
    QSet<QString> Picked;
    void AddPicked(const QString &path);

private:
    // The copy each source file got in a folder (folder + "|" + canonical source -> copy path):
    // the next save of the post writes the same copy again instead of a new one.
    struct Copy {
        QString path;
        QByteArray hash; // of the source file when it was copied
    };
    mutable QHash<QString, Copy> m_copies;
};
