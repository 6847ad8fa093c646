/*
 * Holds the calculations behind the media windows: file names for recordings, saved streams and
 * videos, clock texts, the playing time of MP3 data, and the bars of the two spectrum displays.
 * Names from titles, addresses and typing go through SafeFileName before they are used. All are
 * plain functions of their arguments except TMp3Length, which carries unread bytes and a skip
 * count from one Add to the next, so its data must arrive in order.
 */
#include "publishing/media/MediaRules.h"

#include "core/FileUtils.h"
#include "core/Stringutils.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace media_rules {

namespace {

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int roundEven(double value)
{
    return int(std::nearbyint(value));
}

// bottom must not be negative, because std::clamp needs its lower bound, 0, to be no greater than
// the upper. Both callers pass height - 1 after refusing heights below 1.
QRect barRect(int left, int top, int right, int bottom)
{
    // The corners as a painter's rectangle: right and bottom are the first pixels outside it.
    top = std::clamp(top, 0, bottom);
    // QRect counts both corner points as inside, hence the - 1: left 2 and right 4 give a bar two
    // pixels wide. Equal top and bottom give an empty rectangle.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

} // namespace

bool CanOpenStream(const QString &url)
{
    return url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://"));
}

// The result may be empty, for instance for "..", so a caller needs a fallback or has to give up.
QString SafeFileName(const QString &name)
{
    QString safe = TFileUtils::RemoveInvalidFileNameChars(name);
    safe.remove(QChar(0));
    // No hidden file either: leading dots go (and with them "." and "..").
    safe = safe.trimmed();
    while (safe.startsWith(u'.'))
        safe.remove(0, 1);
    return safe.trimmed();
}

QString StreamSaveFile(const QString &musicFolder, const QString &url)
{
    QString name = TStringutils::GetUrlFileName(url);
    // An address without a file name part: the last piece of its path, else the host.
    if (name.contains(u'/'))
        name = name.section(u'/', -1, -1, QString::SectionSkipEmpty);
    // Cuts off the query or fragment, so "song.mp3?id=5" is saved as "song.mp3".
    const int query = int(name.indexOf(QRegularExpression(QStringLiteral("[?#]"))));
    if (query >= 0)
        name.truncate(query);
    name = SafeFileName(name);
    if (name.isEmpty())
        name = QStringLiteral("stream.mp3");
    QString folder = musicFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("Quillbox/") + name;
}

// Minutes are not carried into hours: 125 and 3600 seconds give " 02:05/60:00", with the leading
// blank.
QString PlayerClock(int elapsedSeconds, int lengthSeconds)
{
    return QString::asprintf(" %.2d:%.2d/%.2d:%.2d", elapsedSeconds / 60, elapsedSeconds % 60, lengthSeconds / 60,
                             lengthSeconds % 60);
}

namespace {

// An MPEG audio frame header: its length in bytes, its samples and its rate; false when the four
// bytes are no header.
bool mp3Frame(const uchar *h, int &bytes, int &samples, int &rate)
{
    // A header begins with eleven set bits: the whole first byte and the top three bits of the
    // second.
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return false;
    const int version = (h[1] >> 3) & 3; // 0: 2.5, 2: 2, 3: 1
    const int layer = (h[1] >> 1) & 3;   // 1: III, 2: II, 3: I
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    const int padding = (h[2] >> 1) & 1;
    // These values are reserved or give no usable length. Refusing them also protects the code
    // below: layer 0 would index the tables at -1, and version 1 has a rate of 0, by which the
    // length would be divided.
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;
    static const int rates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    static const int v1[3][16] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
                                  {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
                                  {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0}};
    static const int v2[3][16] = {{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
                                  {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
                                  {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0}};
    rate = rates[version][rateIndex];
    const int kbps = (version == 3 ? v1 : v2)[layer - 1][bitrateIndex];
    if (layer == 3) { // layer I
        samples = 384;
        bytes = (12 * kbps * 1000 / rate + padding) * 4;
    } else if (layer == 2 || version == 3) { // layer II, or layer III of MPEG 1
        samples = 1152;
        // At 128 kbit/s and 44100 Hz this is 144 * 128000 / 44100 = 417 bytes, or 418 with
        // padding; the division must round down.
        bytes = 144 * kbps * 1000 / rate + padding;
    } else { // layer III of MPEG 2 and 2.5
        samples = 576;
        bytes = 72 * kbps * 1000 / rate + padding;
    }
    return bytes > 4;
}

} // namespace

// The blocks may be cut anywhere. m_pending keeps a tail too short to judge, and m_skip the bytes
// of a tag or frame that are still to come.
void TMp3Length::Add(const QByteArray &bytes)
{
    m_pending.append(bytes);
    qsizetype at = 0;
    for (;;) {
        if (m_skip > 0) {
            const qint64 step = std::min<qint64>(m_skip, m_pending.size() - at);
            at += step;
            m_skip -= step;
            if (m_skip > 0)
                break;
        }
        // Ten bytes tell a tag from a frame (a frame is longer than that).
        if (m_pending.size() - at < 10)
            break;
        const auto *h = reinterpret_cast<const uchar *>(m_pending.constData() + at);
        // An ID3v2 tag: "ID3", version, flags, a size of 4 x 7 bits (and a footer when flagged).
        if (h[0] == 'I' && h[1] == 'D' && h[2] == '3' && h[3] < 0xFF && h[4] < 0xFF && !((h[6] | h[7] | h[8] | h[9]) & 0x80)) {
            // Each size byte carries seven bits: 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so 267 bytes
            // are skipped with the ten of the tag's header, which the size leaves out.
            m_skip = 10 + ((qint64(h[6]) << 21) | (qint64(h[7]) << 14) | (qint64(h[8]) << 7) | qint64(h[9])) +
                     ((h[5] & 0x10) ? 10 : 0);
            continue;
        }
        int frameBytes = 0, samples = 0, rate = 0;
        if (mp3Frame(reinterpret_cast<const uchar *>(m_pending.constData() + at), frameBytes, samples, rate)) {
            // Summing each frame's own duration keeps the total right when the bit rate changes. A
            // frame counts as soon as its header is read, even if the rest has not arrived.
            m_seconds += double(samples) / double(rate);
            m_skip = frameBytes;
        } else {
            ++at; // no frame here: look for the next one
        }
    }
    // Removed once, after the loop; inside it only at moves, so the front of the buffer is not
    // shifted for each frame.
    m_pending.remove(0, at);
}

// Parts of a second are cut off, not rounded: 3725900 ms gives "01:02:05".
QString RecorderClock(int elapsedMs)
{
    const int seconds = elapsedMs / 1000;
    return QString::asprintf("%.2d:%.2d:%.2d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// Gives "" when nothing usable is left of a typed name; an empty typed name is no error and gets
// one made from prefix and time.
QString PodcastFile(const QString &typed, const QString &prefix, const QDateTime &now, const QString &targetFolder)
{
    QString folder = targetFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    QString name = typed.trimmed();
    QString path;
    if (name.isEmpty()) {
        const QDate d = now.date();
        const QTime t = now.time();
        // The padded numbers, largest unit first, make names of one prefix sort by time. Two names
        // made within the same second are equal.
        name = QString::asprintf("%s-%d-%.2d-%.2d-%.2d%.2d%.2d.mp3", qPrintable(SafeFileName(prefix)), d.year(), d.month(),
                                 d.day(), t.hour(), t.minute(), t.second());
        path = folder + name;
    } else if (QDir::isAbsolutePath(name)) {
        // Chosen in the save dialog: the folder stays, the file name itself is checked.
        const QFileInfo info(name);
        const QString file = SafeFileName(info.fileName());
        if (file.isEmpty())
            return {};
        path = QDir::cleanPath(info.absolutePath()) + u'/' + file;
    } else {
        const QString file = SafeFileName(name);
        if (file.isEmpty())
            return {};
        path = folder + file;
    }
    // Only a name without a suffix gets one: "talk" becomes "talk.mp3", while "talk.wav" stays.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".mp3");
    return path;
}

QString VideoFileName(const QString &title)
{
    QString name = title.trimmed();
    name.replace(u' ', u'_');
    name = SafeFileName(name);
    if (name.isEmpty())
        return {};
    const int dot = int(name.lastIndexOf(u'.'));
    // Lower-cased for the comparison only, so "clip.MP4" keeps its name, while "clip.avi" becomes
    // "clip.mp4".
    const QString extension = dot < 0 ? QString() : name.mid(dot).toLower();
    if (extension.size() < 2)
        name += QStringLiteral(".mp4");
    else if (extension != QLatin1String(".mp4"))
        name = name.left(dot) + QStringLiteral(".mp4");
    return name;
}

QVector<QRect> PlayerBars(const plat::SpectrumData &spectrum, int width, int height)
{
    QVector<QRect> bars;
    if (width <= 0 || height <= 0)
        return bars;
    // The width is split into 127 units for 125 bars, which leaves one unit free on each side.
    // Neighbours round the same edge, so no gaps or overlaps arise between them.
    const double widthUnit = width / 127.0;
    const double heightUnit = height / 100.0;
    for (int i = 0; i < 125; ++i) {
        const double value = i == 0 ? spectrum[0] : spectrum[size_t(i)] * 1000.0;
        const int left = roundEven(widthUnit * (i + 1));
        const int right = roundEven(widthUnit * (i + 2));
        // With height 100, a value of 30 gives top 69 and a bar of 30 rows above the last line.
        // The limit keeps a huge value within int; the top it gives is negative and barRect raises
        // it to 0.
        const int top = height - roundEven(std::min(heightUnit * value, double(height) + 1)) - 1;
        bars << barRect(left, top, right, height - 1);
    }
    return bars;
}

QVector<QRect> RecorderBars(const plat::SpectrumData &spectrum, int width, int height)
{
    QVector<QRect> bars;
    // Below 21 the divisor height - 20 would be zero or negative.
    if (width <= 0 || height < 21)
        return bars;
    const double barWidth = width / 256.0;
    // Stretches the bars so that they reach the top before the spectrum value reaches 1: with
    // height 120 the unit is 1.2, and 0.5 gives 60 * 1.2 = 72, so top is 48.
    const double unit = double(height) / (height - 20);
    for (int i = 0; i < 256; ++i) {
        const double value = i == 0 ? spectrum[0] : spectrum[size_t(i)] * height;
        const int left = roundEven(barWidth * i);
        const int right = roundEven(barWidth * (i + 1));
        const int top = height - roundEven(std::min(unit * value, double(height)));
        bars << barRect(left, top, right, height - 1);
    }
    return bars;
}

} // namespace media_rules
