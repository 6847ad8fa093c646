// Any datagram as the alerter reads it: the bytes become text, the markup is split into runs, laid
// out in the popup's width and painted. The first byte: bit 0 the datagram was cut at the size
// limit, the rest a width change.
#include "alerter/MiniMarkup.h"
#include "alerter/QuillboxAlert.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > 8193)
        return 0; // the alerter reads at most 8192 bytes of a datagram
    const QByteArray datagram(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString text = plat::AlertDatagramText(datagram, data[0] & 1);
    static const QFont font(QStringLiteral("Verdana"), 8);
    const int width = 243 - (data[0] >> 1);
    const plat::MarkupLayout layout = plat::LayoutMiniMarkup(plat::ParseMiniMarkup(text), font, width);
    static QImage image(251, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    plat::PaintMarkupLayout(painter, QRect(4, 28, width, 70), layout, font);
    return 0;
}
