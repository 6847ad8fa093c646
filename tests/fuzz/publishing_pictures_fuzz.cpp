// Reads any file as a picture the user put into a post, as saving the post prepares it: a JPEG or
// BMP picture read and, when wider than the blog's width, shrunk (area average) and written as a
// JPEG beside it; and the decoded picture shrunk to a few other widths.
#include "FuzzFiles.h"
#include "publishing/ui/PostPictures.h"

#include <QFile>
#include <QImage>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const char *name : {"picture.jpg", "picture.bmp"}) {
        const QString path = qbfuzz::WriteInput(QLatin1String(name), data, size);
        try {
            const QString result = TPostPictures::ResizeImageFile(path, 600, false);
            if (result != path)
                QFile::remove(result);
        } catch (const std::exception &) {
            // A picture that cannot be read or written: the save stops and says so.
        }
    }
    QImage picture;
    if (picture.loadFromData(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size))))
        for (int width : {1, 3, 17})
            (void)TPostPictures::DownscaleBitmap(picture, width);
    return 0;
}
