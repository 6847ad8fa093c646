#pragma once
// ID3v1 tags (the 128 bytes at the end of an MP3 file: "TAG", title, artist, album, year,
// comment, genre), with the ID3v1.1 track number and the extended genre names (ids 0 to 191).
// Texts are Latin-1, cut to their fields' lengths.
#include <QString>
#include <QStringList>

namespace plat {

struct Id3v1Tag {
    QString title;   // 30 bytes
    QString artist;  // 30
    QString album;   // 30
    QString year;    // 4
    QString comment; // 28 (ID3v1.1, with the track after it)
    int track = 0;   // 0 = none
    int genre = 255; // 255 = none
};

// Writes the tag at the end of the file, replacing one that is there; false on a write failure.
bool WriteId3v1(const QString &path, const Id3v1Tag &tag);
// Reads the tag; false when the file has none.
bool ReadId3v1(const QString &path, Id3v1Tag &tag);
// The genre's name, empty for an id without one.
QString Id3v1GenreName(int id);

} // namespace plat
