/*
 * Tags are handled as a fixed 128-byte block at the end of a file, addressed by byte offsets in a
 * QByteArray. Writing fills a zeroed block through put and stores it over an existing tag or after
 * the last byte; reading checks the marker and cuts the fields out again with take. Both
 * directions must use the same offsets: texts at 3, 33, 63, 93 and 97, the genre at 127. The genre
 * travels as a number, which Id3v1GenreName turns into text separately.
 */
#include "platform/media/Id3v1.h"

#include <QFile>

#include <iterator>

namespace plat {

namespace {

// The position in this table is the id stored in the tag, so entries must keep their order: 0 is
// Blues, 17 is Rock.
const char *const genres[] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal",
    "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip",
    "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop",
    "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk",
    "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk",
    "Jungle", "Native American", "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi",
    "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk",
    "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic", "Bluegrass",
    "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock",
    "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera",
    "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam", "Club",
    "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock",
    "Drum Solo", "A capella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore",
    "Terror", "Indie", "BritPop", "Afro-Punk", "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal",
    "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa",
    "Thrash Metal", "Anime", "JPop", "Synthpop", "Abstract", "Art Rock", "Baroque", "Bhangra", "Big Beat",
    "Breakbeat", "Chillout", "Downtempo", "Dub", "EBM", "Eclectic", "Electro", "Electroclash", "Emo",
    "Experimental", "Garage", "Global", "IDM", "Illbient", "Industro-Goth", "Jam Band", "Krautrock",
    "Leftfield", "Lounge", "Math Rock", "New Romantic", "Nu-Breakz", "Post-Punk", "Post-Rock", "Psytrance",
    "Shoegaze", "Space Rock", "Trop Rock", "World Music", "Neoclassical", "Audiobook", "Audio Theatre",
    "Neue Deutsche Welle", "Podcast", "Indie Rock", "G-Funk", "Dubstep", "Garage Rock", "Psybient"};

constexpr int TagSize = 128;

void put(QByteArray &block, int offset, int length, const QString &text)
{
    // Latin-1 gives one byte per QChar, so cutting the bytes at length never leaves half a
    // character. A shorter text leaves the block's zeros behind it as its end mark.
    const QByteArray bytes = text.toLatin1().left(length);
    for (int i = 0; i < bytes.size(); ++i)
        block[offset + i] = bytes[i];
}

QString take(const QByteArray &block, int offset, int length)
{
    QByteArray bytes = block.mid(offset, length);
    // A field filled to its last byte has no zero, and then its whole length is text.
    const int end = int(bytes.indexOf('\0'));
    if (end >= 0)
        bytes.truncate(end);
    return QString::fromLatin1(bytes).trimmed();
}

} // namespace

QString Id3v1GenreName(int id)
{
    if (id < 0 || id >= int(std::size(genres)))
        return {};
    return QString::fromLatin1(genres[id]);
}

bool WriteId3v1(const QString &path, const Id3v1Tag &tag)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    qint64 at = file.size();
    // An existing tag is overwritten by stepping back 128 bytes; without this, every write would
    // add another block. A shorter file cannot hold a tag and is simply appended to.
    if (at >= TagSize) {
        file.seek(at - TagSize);
        if (file.read(3) == "TAG")
            at -= TagSize;
    }
    QByteArray block(TagSize, '\0');
    put(block, 0, 3, QStringLiteral("TAG"));
    put(block, 3, 30, tag.title);
    put(block, 33, 30, tag.artist);
    put(block, 63, 30, tag.album);
    put(block, 93, 4, tag.year);
    // With a track number the comment gives up two bytes: 97 to 124 hold text, 125 stays zero and
    // 126 takes the number.
    put(block, 97, tag.track > 0 ? 28 : 30, tag.comment);
    if (tag.track > 0 && tag.track < 256)
        block[126] = char(tag.track);
    block[127] = char(tag.genre >= 0 && tag.genre < 256 ? tag.genre : 255);
    // The marker check moves the read position, so the seek is needed for appending as well as for
    // replacing.
    return file.seek(at) && file.write(block) == TagSize && file.resize(at + TagSize);
}

bool ReadId3v1(const QString &path, Id3v1Tag &tag)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < TagSize || !file.seek(file.size() - TagSize))
        return false;
    const QByteArray block = file.read(TagSize);
    if (block.size() != TagSize || !block.startsWith("TAG"))
        return false;
    tag.title = take(block, 3, 30);
    tag.artist = take(block, 33, 30);
    tag.album = take(block, 63, 30);
    tag.year = take(block, 93, 4);
    // A zero at 125 before a non-zero 126 means a track number; otherwise both bytes belong to a
    // 30-byte comment.
    const bool hasTrack = block[125] == '\0' && block[126] != '\0';
    tag.comment = take(block, 97, hasTrack ? 28 : 30);
    // Through uchar, track 200 stays 200 where char is signed, instead of becoming -56.
    tag.track = hasTrack ? int(uchar(block[126])) : 0;
    tag.genre = int(uchar(block[127]));
    return true;
}

} // namespace plat
