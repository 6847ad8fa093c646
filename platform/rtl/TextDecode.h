#pragma once
// Text of a file or resource: UTF-8 (a byte-order mark is skipped); bytes that are not valid
// UTF-8 are read as Windows-1252, the encoding of older files.
#include <QByteArray>
#include <QString>

namespace plat {
QString DecodeFileText(QByteArray bytes);
}
