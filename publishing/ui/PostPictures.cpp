#include "publishing/ui/PostPictures.h"

#include "core/Stringutils.h"
#include "publishing/PostContent.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QUrl>

#include <cmath>
#include <functional>
#include <stdexcept>

namespace {

uint16_t floorIndex(float coordinate)
{
    return uint16_t(int(coordinate));
}

uint16_t ceilIndex(float coordinate)
{
    const int whole = int(coordinate);
    return uint16_t(coordinate - float(whole) > 0.0001f ? whole + 1 : whole);
}

bool insideFolder(const QString &canonical, const QString &folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !root.isEmpty() && canonical.startsWith(root + u'/');
}

// The folder's own file, named below the folder as the caller wrote it.
QString inFolder(const QString &folder, const QString &canonical)
{
    return folder + QDir(QFileInfo(folder).canonicalFilePath()).relativeFilePath(canonical);
}

bool sameBytes(const QString &a, const QString &b)
{
    QFile first(a), second(b);
    if (first.size() != second.size() || !first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    while (!first.atEnd()) {
        if (first.read(1 << 16) != second.read(1 << 16))
            return false;
    }
    return true;
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArray();
    return hash.result();
}

// A picture kept as a JPEG of its own: not one of these (which keep their format when shrunk).
bool isJpegName(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

bool isPictureName(const QString &path)
{
    static const QStringList suffixes = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                         QStringLiteral("gif"), QStringLiteral("bmp")};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

// A file name of the folder that nothing holds yet: the name itself, else "base_2.ext", ...
QString freePath(const QString &folder, const QString &fileName, const std::function<bool(const QString &)> &usable)
{
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    for (int n = 1;; ++n) {
        const QString path = folder + (n == 1 ? fileName : base + QStringLiteral("_%1").arg(n) + suffix);
        if (usable(path))
            return path;
    }
}

} // namespace

QString TPostPictures::PicturesFolder(const QString &dataFolder, const QString &blogName)
{
    QString name = blogName;
    name.replace(u'/', u'_');
    name.replace(u'\\', u'_');
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_");
    return dataFolder + QStringLiteral("publish/") + name + QStringLiteral("/images/");
}

void TPostPictures::AddPicked(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty())
        Picked.insert(canonical);
}

QString TPostPictures::LocalPathOf(const QString &address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file"))
        return url.toLocalFile();
    if (scheme.isEmpty() && address.startsWith(u'/'))
        return QUrl::fromPercentEncoding(address.toUtf8());
    return QString();
}

QString TPostPictures::PrepareContentForSave(const QString &html, const QString &dataFolder,
                                             const QString &blogName) const
{
    QString out = html;
    const TStringList addresses = TStringutils::ExtractImageUrls(html);
    const QString folder = PicturesFolder(dataFolder, blogName);
    for (int i = 0; i < addresses.Count(); ++i) {
        const QString address = addresses[i];
        const QString path = LocalPathOf(address);
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        const QString canonical = info.canonicalFilePath();
        if (!info.isFile() || canonical.isEmpty())
            continue; // gone, a folder, a device or a pipe: left as it stands
        if (!Picked.contains(canonical) && !insideFolder(canonical, folder))
            continue; // never copied out of a place the user did not pick
        QDir().mkpath(folder);
        QString copy;
        if (insideFolder(canonical, folder)) {
            copy = inFolder(folder, canonical); // already the blog's own picture
            copy = ResizeImageFile(copy, 600, true);
        } else {
            // The copy this picture got at an earlier save, while the picture is as it was then:
            // used as it is (shrunk once, from the original). A picture changed since gets a copy
            // of its own; a copy is never written over.
            const QString key = folder + u'|' + canonical;
            const QByteArray hash = fileHash(canonical);
            const Copy earlier = m_copies.value(key);
            if (!earlier.path.isEmpty() && earlier.hash == hash && QFileInfo::exists(earlier.path)) {
                copy = earlier.path;
            } else {
                copy = CopyPathFor(folder, canonical);
                if (!QFileInfo::exists(copy) && !QFile::copy(canonical, copy))
                    throw std::runtime_error(
                        QStringLiteral("The picture %1 cannot be copied to %2").arg(canonical, copy).toStdString());
                copy = ResizeImageFile(copy, 600, true);
                m_copies.insert(key, {copy, hash});
            }
        }
        out.replace(address, post_content::FileAddress(copy), Qt::CaseInsensitive);
    }
    return out;
}

QString TPostPictures::CopyPathFor(const QString &folder, const QString &source)
{
    const QFileInfo info(source);
    const bool other = !isJpegName(source);
    return freePath(folder, info.fileName(), [&](const QString &path) {
        if (QFileInfo::exists(path) && !sameBytes(source, path))
            return false;
        // The shrunk ".jpg" of another kind of picture must not replace another picture either.
        if (other) {
            const QString jpeg = path.left(path.size() - 4) + QStringLiteral(".jpg");
            if (QFileInfo::exists(jpeg) && !QFileInfo::exists(path))
                return false;
        }
        return true;
    });
}

QString TPostPictures::StorePastedPicture(const QImage &picture, const QString &dataFolder, const QString &blogName)
{
    if (picture.isNull() || blogName.trimmed().isEmpty())
        return QString();
    const QString folder = PicturesFolder(dataFolder, blogName);
    if (!QDir().mkpath(folder))
        return QString();
    const QString path = freePath(folder, QStringLiteral("pasted.png"),
                                  [](const QString &candidate) { return !QFileInfo::exists(candidate); });
    return picture.save(path, "PNG") ? path : QString();
}

QString TPostPictures::StorePastedFile(const QString &path, const QString &dataFolder, const QString &blogName)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // Only a regular file that is a picture: a pasted address never reads anything else.
    if (blogName.trimmed().isEmpty() || canonical.isEmpty() || !QFileInfo(canonical).isFile() ||
        !isPictureName(canonical) || QImageReader(canonical).format().isEmpty())
        return QString();
    const QString folder = PicturesFolder(dataFolder, blogName);
    if (!QDir().mkpath(folder))
        return QString();
    if (insideFolder(canonical, folder))
        return inFolder(folder, canonical);
    const QString copy = CopyPathFor(folder, canonical);
    if (QFileInfo::exists(copy))
        return copy; // the same picture is there already
    return QFile::copy(canonical, copy) ? copy : QString();
}

QString TPostPictures::ResizeImageFile(const QString &path, int width, bool inPlace)
{
    const QFileInfo info(path);
    if (!isPictureName(path))
        return path;
    const bool jpeg = isJpegName(path);
    // Read by its content: a picture whose name does not tell its kind is read all the same.
    QImageReader reader(path);
    const QSize size = reader.size();
    // Only a picture wider than the width is shrunk: one that fits is never encoded again, so
    // that saving a post again and again does not wear its pictures down.
    if (size.isValid() && size.width() <= width)
        return path;
    QImage picture = reader.read();
    if (picture.isNull())
        throw std::runtime_error(QStringLiteral("The picture %1 cannot be read: %2")
                                     .arg(path, reader.errorString())
                                     .toStdString());
    if (picture.width() <= width)
        return path;
    QString target = inPlace ? path : info.path() + QStringLiteral("/new_") + info.fileName();
    QImage shrunk;
    const char *format = "JPEG";
    int quality = 65;
    if (picture.hasAlphaChannel()) {
        // Transparency has no place in a JPEG: the picture keeps its kind (a PNG).
        shrunk = picture.scaledToWidth(width, Qt::SmoothTransformation);
        format = "PNG";
        quality = -1;
        target = target.left(target.size() - info.suffix().size()) + QStringLiteral("png");
    } else {
        shrunk = DownscaleBitmap(picture.convertToFormat(QImage::Format_RGB32), width);
        if (!jpeg)
            target = target.left(target.size() - info.suffix().size()) + QStringLiteral("jpg");
    }
    if (shrunk.isNull())
        return path;
    // Written beside and put in place at once: a failed write leaves the file that was there.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || !shrunk.save(&file, format, quality) || !file.commit())
        throw std::runtime_error(QStringLiteral("The picture %1 cannot be written").arg(target).toStdString());
    return target;
}

QImage TPostPictures::DownscaleBitmap(const QImage &bitmap, int width)
{
    if (width <= 0 || bitmap.width() < width)
        return QImage();
    const QImage source = bitmap.convertToFormat(QImage::Format_RGB32);
    const float s = float(source.width()) / float(width);
    const int height = int(float(source.height()) / s);
    const float n = (1.0f / s) * (1.0f / s);
    QImage result(width, std::max(height, 0), QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(result.scanLine(y));
        const float top = float(y) * s;
        const float bottom = top + s;
        for (int x = 0; x < width; ++x) {
            const float left = float(x) * s;
            const float right = left + s;
            float red = 0, green = 0, blue = 0;
            for (int j = floorIndex(top); j < ceilIndex(bottom) && j < source.height(); ++j) {
                float rowWeight = 1;
                if (float(j) < top)
                    rowWeight -= top - float(j);
                if (float(j + 1) > bottom)
                    rowWeight -= float(j + 1) - bottom;
                const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(j));
                for (int i = floorIndex(left); i < ceilIndex(right) && i < source.width(); ++i) {
                    float weight = rowWeight;
                    if (float(i) < left)
                        weight -= (left - float(i)) * rowWeight;
                    if (float(i + 1) > right)
                        weight -= (float(i + 1) - right) * rowWeight;
                    weight *= n;
                    red += float(qRed(line[i])) * weight;
                    green += float(qGreen(line[i])) * weight;
                    blue += float(qBlue(line[i])) * weight;
                }
            }
            row[x] = qRgb(std::min(255, int(red)), std::min(255, int(green)), std::min(255, int(blue)));
        }
    }
    return result;
}
