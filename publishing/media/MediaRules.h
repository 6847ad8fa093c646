#pragma once
// What the media windows decide, without widgets: where a stream's bytes are saved, the file
// names of podcasts and videos (a title never becomes a path: no separators, no "." or ".."),
// the clocks, and the bars of the two spectrum pictures.
#include "platform/media/Spectrum.h"

#include <QByteArray>
#include <QDateTime>
#include <QRect>
#include <QString>
#include <QVector>

namespace media_rules {

// Only web addresses are opened as streams (the HTTP client speaks http and https).
bool CanOpenStream(const QString &url);
// A name for a file in one folder: the characters a path or a shell gives a meaning to are
// removed, and leading dots (no hidden files; "." and ".." give "").
QString SafeFileName(const QString &name);
// The file that receives a stream's bytes: <music folder>/Quillbox/<file name of the address>.
QString StreamSaveFile(const QString &musicFolder, const QString &url);

// The player's clock: " mm:ss/mm:ss", the elapsed seconds, then the stream's length (00:00 while
// it is not known).
QString PlayerClock(int elapsedSeconds, int lengthSeconds = 0);

// The playing time of an MP3 stream, counted from its frame headers as its bytes arrive (an ID3v2
// tag at the start, an ID3v1 tag and anything that is no frame are passed over).
class TMp3Length {
public:
    void Add(const QByteArray &bytes);
    double Seconds() const { return m_seconds; }

private:
    QByteArray m_pending; // the start of a header or a frame not complete yet
    qint64 m_skip = 0;    // bytes of the current frame or tag still to pass over
    double m_seconds = 0;
};
// The recorder's clock: "hh:mm:ss".
QString RecorderClock(int elapsedMs);

// Where the podcast dialog saves: the typed name (an absolute path the user chose stays; any other
// text is a file name in the target folder), or <prefix>-yyyy-mm-dd-hhmmss.mp3 when nothing was
// typed; ".mp3" is added to a name without extension. Empty when no usable name remains.
QString PodcastFile(const QString &typed, const QString &prefix, const QDateTime &now, const QString &targetFolder);

// The saved video's file name for a title: blanks become "_", the extension becomes ".mp4"
// (appended when the name has none of two characters or more). Empty for an empty title.
QString VideoFileName(const QString &title);

// The player's spectrum picture: 125 green bars over black.
QVector<QRect> PlayerBars(const plat::SpectrumData &spectrum, int width, int height);
// The record dialog's spectrum picture: 256 bars; none below 21 pixels of height.
QVector<QRect> RecorderBars(const plat::SpectrumData &spectrum, int width, int height);

} // namespace media_rules
