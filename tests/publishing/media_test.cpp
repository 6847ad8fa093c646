// The media engines without windows: MP3 in and out, ID3v1 tags, the file-name and clock rules,
// the spectrum bars, the play list, the stream player against a local web server and a
// PulseAudio null sink, the recorder recording that sink, and the video conversion by ffmpeg.
#include "platform/media/Id3v1.h"
#include "platform/media/Mp3Codec.h"
#include "platform/media/RunProgram.h"
#include "platform/media/SoundDevices.h"
#include "platform/media/Spectrum.h"
#include "publishing/media/MediaRules.h"
#include "publishing/media/MediaStream.h"
#include "publishing/media/PlayList.h"
#include "publishing/media/VideoConvert.h"
#include "publishing/media/clsMediaBase.h"
#include "tests/core/QtPrint.h"
#include "tests/publishing/MediaFixtures.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PulseTestServer.h"
#include "tests/support/PumpUntil.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

QByteArray readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Starts at bin 1 because bin 0 holds the constant part of the signal, not a tone. On equal values
// the lower bin wins, so silence gives 1.
int peakBin(const plat::SpectrumData &spectrum)
{
    int best = 1;
    for (int k = 1; k < plat::SpectrumValues; ++k)
        if (spectrum[size_t(k)] > spectrum[size_t(best)])
            best = k;
    return best;
}

// ---- MP3 in and out ----

TEST(Mp3Codec, EncodedToneDecodesToTheSameFrequencyAtTheAverageRate)
{
    QTemporaryDir dir;
    // A low rate keeps the test quick: three seconds are 33075 samples, and 700 Hz lies far below
    // the upper limit of 5512 Hz.
    const int rate = 11025;
    QVector<int16_t> tone(rate * 3);
    for (int i = 0; i < tone.size(); ++i)
        tone[i] = int16_t(12000 * std::sin(2 * std::numbers::pi * 700 * i / rate));
    plat::Mp3Encoder encoder(rate, 1, 80);
    ASSERT_TRUE(encoder.IsValid());
    QByteArray mp3;
    // Feeds 33 blocks of 1000 samples and a last one of 75. The encoder may hold samples back
    // between calls, so the pieces it returns need not match the blocks.
    for (int at = 0; at < tone.size(); at += 1000)
        mp3 += encoder.Encode(tone.constData() + at, int(std::min<qsizetype>(1000, tone.size() - at)));
    // The samples still held inside the encoder come out only here; without this the end of the
    // tone would be missing.
    mp3 += encoder.Flush();
    EXPECT_TRUE(encoder.Encode(tone.constData(), 100).isEmpty()); // nothing after the flush
    const QString file = dir.filePath("tone.mp3");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(mp3);
    // Closing writes out what QFile has buffered, which must happen before the file is decoded by
    // name.
    out.close();

    int decodedRate = 0;
    double seconds = 0;
    EXPECT_NEAR(mediatest::PeakOfMp3(file, &decodedRate, &seconds), 700, 5);
    EXPECT_EQ(decodedRate, rate);
    // The tolerance leaves room for the silence that MP3 encoding adds around the sound.
    EXPECT_NEAR(seconds, 3.0, 0.2);
    // At most the average of 80 kbit/s (a pure tone needs far less).
    EXPECT_LE(mp3.size() * 8.0 / 3 / 1000, 90);
    // Bytes times 8 over 3 seconds gives kbit/s: the limits of 8 and 90 stand for 3000 and 33750
    // bytes. The lower one catches an encoder that returns next to nothing.
    EXPECT_GE(mp3.size() * 8.0 / 3 / 1000, 8);
}

// Pieces of 333 bytes don't line up with MP3 frames, so the decoder has to keep the incomplete
// rest from one Feed to the next.
TEST(Mp3Codec, DecoderFedInPiecesResamplesToTheOutputRate)
{
    QTemporaryDir dir;
    const QByteArray mp3 = mediatest::MakeToneMp3(dir.filePath("t.mp3"), 1000, 1.0, 22050);
    ASSERT_FALSE(mp3.isEmpty()) << "ffmpeg could not make the test tone";
    plat::Mp3Decoder decoder(44100);
    QVector<int16_t> samples;
    // Room for 1000 frames of two interleaved 16-bit samples. Read counts in frames, so the sample
    // count is twice its result.
    int16_t buffer[2 * 1000];
    for (int at = 0; at < mp3.size(); at += 333) {
        decoder.Feed(mp3.mid(at, 333));
        // Empties the decoder after each piece; Read returning 0 means that it needs more bytes,
        // not that the sound is over.
        while (const int frames = decoder.Read(buffer, 1000))
            samples.append(QVector<int16_t>(buffer, buffer + frames * 2));
    }
    EXPECT_EQ(decoder.Rate(), 44100);
    // Half the samples are frames, and frames over 44100 are seconds. Without resampling, the one
    // second made at 22050 would come out as half a second.
    EXPECT_NEAR(samples.size() / 2 / 44100.0, 1.0, 0.1);
    EXPECT_NEAR(plat::PeakFrequency(plat::MonoOf(samples.constData(), int(samples.size() / 2), 2), 44100), 1000, 5);
    // Bytes that are no MP3 give nothing, and no crash.
    plat::Mp3Decoder junk;
    junk.Feed(QByteArray(5000, 'x'));
    EXPECT_EQ(junk.Read(buffer, 1000), 0);
}

// ---- ID3v1 ----

TEST(Id3v1, WrittenTagReadsBackAndReplacesAnOlderOne)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("cast.mp3");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The bytes are no MP3 at all, which shows that writing a tag doesn't depend on the sound data
    // in front of it.
    out.write(QByteArray(1000, '\x55'));
    out.close();

    plat::Id3v1Tag tag;
    // An ID3v1 title has 30 bytes, so this one fills the field. The shorter title written later
    // must not leave its tail behind.
    tag.title = "A title that is longer than thirty characters";
    tag.artist = QString::fromUtf8("Zoë");
    tag.year = "2007";
    tag.comment = "Recorded at home";
    tag.genre = 12;
    ASSERT_TRUE(plat::WriteId3v1(file, tag));
    // An ID3v1 tag is 128 bytes at the very end of the file, hence 1000 + 128.
    EXPECT_EQ(QFileInfo(file).size(), 1128);
    tag.title = "Second";
    ASSERT_TRUE(plat::WriteId3v1(file, tag)); // replaces, does not append
    EXPECT_EQ(QFileInfo(file).size(), 1128);

    plat::Id3v1Tag read;
    ASSERT_TRUE(plat::ReadId3v1(file, read));
    EXPECT_EQ(read.title, "Second");
    EXPECT_EQ(read.artist, QString::fromUtf8("Zoë"));
    EXPECT_EQ(read.year, "2007");
    EXPECT_EQ(read.comment, "Recorded at home");
    EXPECT_EQ(read.genre, 12);
    // Replacing the tag must leave the sound data before it as it was.
    EXPECT_EQ(readFile(file).left(1000), QByteArray(1000, '\x55'));

    const QByteArray bytes = readFile(file);
    // Checks the raw layout too, since a writer and a reader with the same mistake would still
    // agree. The tag starts at 1000 with its three-letter mark, the title follows at 1003, and the
    // genre is the last byte, at 1127.
    EXPECT_EQ(bytes.mid(1000, 3), "TAG");
    EXPECT_EQ(bytes.mid(1003, 6), "Second");
    EXPECT_EQ(bytes.at(1127), char(12));
}

// The known numbers run from 0 to 191. Those just outside, 192 and -1, give an empty name instead
// of reading past the table.
TEST(Id3v1, GenreNames)
{
    EXPECT_EQ(plat::Id3v1GenreName(0), "Blues");
    EXPECT_EQ(plat::Id3v1GenreName(12), "Other");
    EXPECT_EQ(plat::Id3v1GenreName(80), "Folk");
    EXPECT_EQ(plat::Id3v1GenreName(186), "Podcast");
    EXPECT_EQ(plat::Id3v1GenreName(191), "Psybient");
    EXPECT_EQ(plat::Id3v1GenreName(192), "");
    EXPECT_EQ(plat::Id3v1GenreName(-1), "");
}

// ---- rules ----

TEST(MediaRules, PodcastFileNames)
{
    // A fixed moment, so that the name made for an empty title is known: 2007-03-05-142530.
    const QDateTime at(QDate(2007, 3, 5), QTime(14, 25, 30));
    // An absolute path is kept, and any other text is a bare name inside the media folder. For
    // "../../etc/passwd" the slashes go and then the leading dots, which leaves "etcpasswd". A
    // name that already has an extension gets no second one, and a name with nothing left gives no
    // file at all.
    const struct {
        const char *typed;
        const char *prefix;
        const char *expected;
    } cases[] = {
        {"", "Travel", "/blog/media/Travel-2007-03-05-142530.mp3"},
        {"show", "Travel", "/blog/media/show.mp3"},
        {"show.mp3", "Travel", "/blog/media/show.mp3"},
        {"show.ogg", "Travel", "/blog/media/show.ogg"},
        {"/home/me/casts/show", "Travel", "/home/me/casts/show.mp3"},     // chosen in the save dialog
        {"../../etc/passwd", "Travel", "/blog/media/etcpasswd.mp3"},       // a title is no path
        {"a/b\\c:d", "Travel", "/blog/media/abcd.mp3"},
        {"..", "Travel", ""},
        {"", "My/Blog", "/blog/media/MyBlog-2007-03-05-142530.mp3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(media_rules::PodcastFile(c.typed, c.prefix, at, "/blog/media"), c.expected) << c.typed;
}

TEST(MediaRules, VideoFileNames)
{
    // Blanks become underscores and a foreign extension is replaced, while one that is mp4 in any
    // letter case stays as typed. "notes." has a dot but no extension, so the new one is added
    // after it. An empty result means there is no usable name.
    const struct {
        const char *title;
        const char *expected;
    } cases[] = {
        {"my first video", "my_first_video.mp4"},
        {"clip.AVI", "clip.mp4"},
        {"clip.mp4", "clip.mp4"},
        {"clip.MP4", "clip.MP4"}, // the extension is compared in lower case
        {"notes.", "notes..mp4"},
        {"  ", ""},
        {"", ""},
        {"../secret", "secret.mp4"}, // no separator reaches the folder, no hidden file
        {"..", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(media_rules::VideoFileName(c.title), c.expected) << c.title;
}

TEST(MediaRules, StreamSaveFilesStayInTheMusicFolder)
{
    const QString music = "/home/me/Music";
    // The name is what follows the last slash of the address; a folder given with or without a
    // final slash leads to the same place.
    EXPECT_EQ(media_rules::StreamSaveFile(music, "http://example.com/casts/show.mp3"), "/home/me/Music/Quillbox/show.mp3");
    EXPECT_EQ(media_rules::StreamSaveFile(music + "/", "http://example.com/get.mp3?id=4"), "/home/me/Music/Quillbox/get.mp3");
    // Percent codes are not decoded, so "%2F" stays plain text and never becomes a folder
    // separator. Only the leading dots are dropped.
    EXPECT_EQ(media_rules::StreamSaveFile(music, "http://example.com/..%2F..%2Fx.mp3"), "/home/me/Music/Quillbox/%2F..%2Fx.mp3");
    EXPECT_EQ(media_rules::StreamSaveFile(music, "http://example.com/"), "/home/me/Music/Quillbox/example.com");
    // Nothing remains of ".." once its dots are gone, so the fixed name stream.mp3 steps in.
    EXPECT_EQ(media_rules::StreamSaveFile(music, "http://example.com/.."), "/home/me/Music/Quillbox/stream.mp3");
    EXPECT_TRUE(media_rules::CanOpenStream("http://a.b/c.mp3"));
    EXPECT_TRUE(media_rules::CanOpenStream("https://a.b/c.mp3"));
    // The scheme is compared exactly, so capital letters are refused, as is any scheme other than
    // http and https.
    EXPECT_FALSE(media_rules::CanOpenStream("HTTP://a.b/c.mp3"));
    EXPECT_FALSE(media_rules::CanOpenStream("file:///etc/passwd"));
}

TEST(MediaRules, Clocks)
{
    // The player clock takes seconds and begins with a blank. It has no hours: 3605 seconds show
    // as 60:05. An unknown length shows as 00:00.
    EXPECT_EQ(media_rules::PlayerClock(0), " 00:00/00:00");
    EXPECT_EQ(media_rules::PlayerClock(75), " 01:15/00:00");
    EXPECT_EQ(media_rules::PlayerClock(3600 + 5), " 60:05/00:00");
    EXPECT_EQ(media_rules::PlayerClock(7, 10), " 00:07/00:10");
    EXPECT_EQ(media_rules::RecorderClock(0), "00:00:00");
    // The recorder clock takes milliseconds and cuts off the rest, so 999 is still zero; 3723000
    // is 3600 + 120 + 3 seconds.
    EXPECT_EQ(media_rules::RecorderClock(999), "00:00:00");
    EXPECT_EQ(media_rules::RecorderClock(3723000), "01:02:03");
}

// The length of an MP3 from its frame headers, whatever pieces its bytes come in, with tags
// before and after the frames and at the rates the recorder and the player use.
TEST(MediaRules, Mp3LengthFromItsFrames)
{
    QTemporaryDir dir;
    for (const int rate : {11025, 44100}) {
        SCOPED_TRACE(rate);
        QByteArray mp3 = mediatest::MakeToneMp3(dir.filePath("tone.mp3"), 440, 10.0, rate);
        ASSERT_FALSE(mp3.isEmpty());
        // An ID3v2 tag of 300 bytes in front (its size in 7-bit pieces) and an ID3v1 tag behind.
        QByteArray tag("ID3\x03\x00\x00\x00\x00\x02\x2c", 10);
        // The size bytes 02 and 2c mean 2 * 128 + 44 = 300. The filling of ff bytes looks like the
        // start of MP3 frames, so the count goes wrong unless the tag is skipped by its size.
        tag += QByteArray(300, '\xff');
        // The mark and 125 blanks make up the 128 bytes of an ID3v1 tag.
        mp3 = tag + mp3 + "TAG" + QByteArray(125, ' ');
        // The whole file at once, pieces that cut through frames, and pieces of 3 bytes, which are
        // shorter than the 4-byte frame header and so split each header across calls.
        for (const int piece : {int(mp3.size()), 1000, 3}) {
            media_rules::TMp3Length length;
            for (qsizetype at = 0; at < mp3.size(); at += piece)
                length.Add(mp3.mid(at, piece));
            EXPECT_NEAR(length.Seconds(), 10.0, 0.3) << piece; // the encoder adds a frame and its delay
        }
    }
}

TEST(MediaRules, SpectrumBars)
{
    plat::SpectrumData spectrum{};
    spectrum[1] = 0.05f; // x 1000 = 50: half the height
    spectrum[2] = 1.0f;  // far above: the whole height
    const QVector<QRect> bars = media_rules::PlayerBars(spectrum, 254, 100);
    ASSERT_EQ(bars.size(), 125);
    // QRect::right() is the last pixel inside, one less than left plus width: bar 0 covers pixels
    // 2 and 3.
    EXPECT_EQ(bars[0].left(), 2); // width unit 2: bar i from 2(i+1) to 2(i+2)
    EXPECT_EQ(bars[0].right(), 3);
    // A value of 50 makes a bar 50 pixels high, from row 49 down to row 98.
    EXPECT_EQ(bars[1].top(), 49);
    EXPECT_EQ(bars[1].bottom(), 98);
    // 1.0 times 1000 would be ten times the height, so the bar is cut at the top edge.
    EXPECT_EQ(bars[2].top(), 0);
    EXPECT_EQ(bars[3].height(), 0); // silence: no bar
    EXPECT_EQ(bars[124].right(), 251);

    const QVector<QRect> recorder = media_rules::RecorderBars(spectrum, 512, 120);
    ASSERT_EQ(recorder.size(), 256);
    EXPECT_EQ(recorder[1].left(), 2);
    EXPECT_EQ(recorder[1].right(), 3);
    // 0.05 * 120 * 120 / 100 is 7.2, rounded to 7, so the bar begins at row 113.
    EXPECT_EQ(recorder[1].top(), 120 - int(std::nearbyint(0.05 * 120 * 120 / 100.0)));
    // A strip only 20 pixels high is too low to draw in, and no bars are returned at all.
    EXPECT_TRUE(media_rules::RecorderBars(spectrum, 512, 20).isEmpty());
}

TEST(Spectrum, PeaksAtTheToneBin)
{
    float samples[512];
    for (int i = 0; i < 512; ++i)
        samples[i] = float(std::sin(2 * std::numbers::pi * 1000 * i / 44100.0));
    const plat::SpectrumData spectrum = plat::ComputeSpectrum(samples, 512);
    // A bin is 44100 / 512, about 86 Hz wide, so 1000 Hz falls at 11.6, between two bins, and
    // either neighbour may hold the peak.
    EXPECT_NEAR(peakBin(spectrum), 1000 * 512 / 44100.0, 1);
    EXPECT_NEAR(spectrum[size_t(peakBin(spectrum))], 0.45, 0.1);
    // A count of 0 must give all zeros even though the array still holds the tone.
    const plat::SpectrumData silence = plat::ComputeSpectrum(samples, 0);
    EXPECT_EQ(silence[10], 0.0f);
}

// ---- the play list ----

TqxMediaType entry(const char *title)
{
    // The address is built from the title only to fill the field; the play list tests never open
    // it.
    TqxMediaType media;
    media.title = title;
    media.media = QStringLiteral("http://127.0.0.1/") + title + ".mp3";
    return media;
}

TEST(PlayList, AddMovesAndDelete)
{
    // A new list already has two rows, the header and the empty last row, and neither holds an
    // entry.
    TMediaPlayList list;
    EXPECT_EQ(list.RowCount(), 2);
    EXPECT_EQ(list.Entry(1), nullptr);
    list.Add(entry("a"));
    list.Add(entry("b"));
    list.Add(entry("c"));
    EXPECT_EQ(list.RowCount(), 5); // header, three entries, the empty last row
    // Adding makes the new entry current, so after three calls the current row is 3.
    EXPECT_EQ(list.CurrentRow(), 3);
    EXPECT_EQ(list.Entry(0), nullptr);
    EXPECT_EQ(list.Entry(4), nullptr);

    // Next on the last entry: NextButton off, the entry stays current, nothing new plays.
    TMediaPlayList::Move move = list.Next();
    EXPECT_EQ(move.row, 3);
    EXPECT_FALSE(move.nextEnabled);
    EXPECT_FALSE(move.play);
    EXPECT_TRUE(move.prevEnabled);

    // A step reports the row it lands on, whether that row should start to play, and which buttons
    // remain usable there.
    move = list.Prev();
    EXPECT_EQ(move.row, 2);
    EXPECT_TRUE(move.play);
    EXPECT_TRUE(move.prevEnabled);
    EXPECT_TRUE(move.nextEnabled);
    move = list.Prev();
    EXPECT_EQ(move.row, 1);
    // The first entry row is reached and the way further back is closed at once, without waiting
    // for a step that fails.
    EXPECT_FALSE(move.prevEnabled);
    move = list.Prev(); // never above the first entry row
    EXPECT_EQ(move.row, 1);
    EXPECT_EQ(list.Entry(move.row)->title, "a");

    // A deleted row is skipped and keeps no entry.
    list.SetCurrentRow(2);
    // The row is hidden, not removed: the rows below keep their numbers, and the next visible one,
    // 3, becomes current.
    list.DeleteCurrent();
    EXPECT_EQ(list.CurrentRow(), 3);
    EXPECT_TRUE(list.IsHidden(2));
    EXPECT_EQ(list.Entry(2), nullptr);
    list.SetCurrentRow(1);
    move = list.Next();
    EXPECT_EQ(move.row, 3);
    EXPECT_EQ(list.Entry(3)->title, "c");
    move = list.Prev();
    // Stepping back passes over the hidden row 2, just as stepping forward did.
    EXPECT_EQ(move.row, 1);
    EXPECT_TRUE(move.play);

    // The copy is the list's own.
    TqxMediaType original = entry("d");
    list.Add(original);
    // Changing the caller's object after Add must not reach the stored entry.
    original.title = "changed";
    EXPECT_EQ(list.Entry(list.CurrentRow())->title, "d");
}

// ---- external programs ----

TEST(RunProgram, MissingProgramFailingProgramAndTimeLimit)
{
    // A program that is not found is told apart from one that ran and failed: started stays false,
    // and the description says so.
    plat::ProgramResult missing = plat::RunProgram("quillbox-no-such-program", {}, 5000);
    EXPECT_FALSE(missing.started);
    EXPECT_TRUE(missing.Describe("quillbox-no-such-program").contains("could not be started"));

    // The shell writes to its error output and ends with code 3; both must be available to the
    // caller, the text as part of the description.
    plat::ProgramResult failing = plat::RunProgram("sh", {"-c", "echo broken input >&2; exit 3"}, 5000);
    EXPECT_TRUE(failing.started);
    EXPECT_EQ(failing.exitCode, 3);
    EXPECT_TRUE(failing.Describe("sh").contains("broken input"));

    // The program would need 30 seconds but may run for 300 milliseconds. Passing the limit counts
    // as a failure although the program did start.
    plat::ProgramResult slow = plat::RunProgram("sleep", {"30"}, 300);
    EXPECT_TRUE(slow.timedOut);
    EXPECT_FALSE(slow.Succeeded());
}

// ---- the stream player and the recorder on a PulseAudio null sink ----

class SoundTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // sound server.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(m_pulse.start(&error)) << qPrintable(error);
    }
    // The server belongs to the fixture and so outlives the streams and recorders that the test
    // bodies create.
    qbtest::PulseTestServer m_pulse;
    QTemporaryDir m_dir;
};

TEST_F(SoundTest, StreamFromTheWebPlaysSavesItsBytesAndShowsTheTone)
{
    const QByteArray mp3 = mediatest::MakeToneMp3(m_dir.filePath("served.mp3"), 1000, 4.0);
    ASSERT_FALSE(mp3.isEmpty());
    qbtest::HttpTestServer server;
    server.serve("/casts/show.mp3", qbtest::HttpResponse::ok(mp3, "audio/mpeg"));
    server.start();

    const QString save = m_dir.filePath("Quillbox/show.mp3");
    QDir().mkpath(m_dir.filePath("Quillbox"));
    // The stream and the caller share this switch, which decides whether downloaded bytes also go
    // into the save file. It is atomic so that it can be changed while a download runs.
    auto record = std::make_shared<std::atomic<bool>>(true);
    TMediaStream stream;
    ASSERT_TRUE(stream.OpenUrl(server.url("/casts/show.mp3"), save, record));
    ASSERT_TRUE(stream.Play()) << qPrintable(stream.OutputError());
    // The event loop has to run while waiting, since the download makes progress through it.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return stream.DownloadFinished(); }));
    EXPECT_EQ(stream.DownloadError(), "");
    // The saved file holds exactly the served bytes; nothing is decoded and encoded again on the
    // way.
    EXPECT_EQ(readFile(save), mp3);

    // The spectrum of what plays peaks at the tone's bin (1000 Hz: bin 11.6).
    int bin = 0;
    // A finished download doesn't mean that sound is already being heard, so this waits up to 10
    // seconds for a clear level. It keeps the bin seen last for the check below.
    ASSERT_TRUE(qbtest::PumpUntil([&] {
        bin = peakBin(stream.Spectrum());
        return stream.Spectrum()[size_t(bin)] > 0.05f;
    }, 10000));
    EXPECT_NEAR(bin, 1000 * 512 / 44100.0, 1);
    EXPECT_TRUE(stream.IsPlaying());

    // Pause and Play resume; Stop frees the stream, so Play fails until it is opened anew.
    stream.Pause();
    EXPECT_FALSE(stream.IsPlaying());
    EXPECT_TRUE(stream.Play());
    EXPECT_TRUE(stream.IsPlaying());
    stream.Stop();
    EXPECT_FALSE(stream.IsPlaying());
    EXPECT_FALSE(stream.Play());
}

// The switch governs the bytes, not the file: with it off the download completes and the save file
// exists with size 0.
TEST_F(SoundTest, RecordSwitchOffLeavesTheSaveFileEmptyAndBrokenAddressesPlayNothing)
{
    const QByteArray mp3 = mediatest::MakeToneMp3(m_dir.filePath("served.mp3"), 500, 1.0);
    qbtest::HttpTestServer server;
    server.serve("/show.mp3", qbtest::HttpResponse::ok(mp3, "audio/mpeg"));
    server.start();
    auto record = std::make_shared<std::atomic<bool>>(false);
    const QString save = m_dir.filePath("show.mp3");
    TMediaStream stream;
    ASSERT_TRUE(stream.OpenUrl(server.url("/show.mp3"), save, record));
    ASSERT_TRUE(qbtest::PumpUntil([&] { return stream.DownloadFinished(); }));
    EXPECT_TRUE(QFileInfo::exists(save));
    EXPECT_EQ(QFileInfo(save).size(), 0);

    // A refused address also leaves nothing to play, although the same object had opened a good
    // one before.
    EXPECT_FALSE(stream.OpenUrl("ftp://127.0.0.1/show.mp3", save, record));
    EXPECT_FALSE(stream.Play());

    // Opening succeeds because the answer of the server is not known yet; the 404 shows up only
    // once the download has ended.
    ASSERT_TRUE(stream.OpenUrl(server.url("/missing.mp3"), QString(), record));
    ASSERT_TRUE(qbtest::PumpUntil([&] { return stream.DownloadFinished(); }));
    EXPECT_TRUE(stream.DownloadError().contains("404")) << qPrintable(stream.DownloadError());
}

TEST_F(SoundTest, RecorderRecordsTheSinkIntoAnMp3OfTheTone)
{
    // The tone plays into the null sink; the recorder records the sink's monitor.
    const int toneRate = 48000;
    // Counts frames across calls, so that the sine runs on without a jump where one buffer ends
    // and the next begins. A jump would add other frequencies to the recording.
    qint64 position = 0;
    plat::SoundOutput tone;
    ASSERT_TRUE(tone.Start(toneRate, 2, [&](char *data, qint64 maxBytes) {
        auto *samples = reinterpret_cast<int16_t *>(data);
        // A frame is 4 bytes, two channels of 16 bits. At most 4800 frames are filled per call, a
        // tenth of a second at this rate.
        const qint64 frames = std::min<qint64>(maxBytes / 4, 4800);
        for (qint64 i = 0; i < frames; ++i, ++position)
            samples[2 * i] = samples[2 * i + 1] = int16_t(16000 * std::sin(2 * std::numbers::pi * 880 * position / toneRate));
        // The result is in bytes, as is the limit passed in.
        return frames * 4;
    })) << qPrintable(tone.ErrorText());

    TqxMediaRecorder recorder;
    ASSERT_FALSE(recorder.GetDevices().isEmpty());
    EXPECT_EQ(recorder.GetInputs(0).size(), 1);
    const QString file = m_dir.filePath("cast.mp3");
    ASSERT_TRUE(recorder.StartRecording(file, -1, 0)) << qPrintable(recorder.LastError());
    EXPECT_TRUE(recorder.Recording());
    QDeadlineTimer fourSeconds(4000);
    // The wait is for time alone, so its result is ignored; running the event loop lets tone and
    // recorder work meanwhile.
    qbtest::PumpUntil([&] { return fourSeconds.hasExpired(); });
    // Must be taken before Stop, while the recorder still has live sound to analyse.
    const plat::SpectrumData live = recorder.GetData();
    recorder.Stop();
    EXPECT_FALSE(recorder.Recording());
    tone.Stop();

    int rate = 0;
    double seconds = 0;
    EXPECT_NEAR(mediatest::PeakOfMp3(file, &rate, &seconds), 880, 10);
    EXPECT_EQ(rate, TqxMediaRecorder::RecordRate);
    // Well below the four seconds waited, because the recording starts with a delay that differs
    // between machines.
    EXPECT_GT(seconds, 1.0);
    // The live spectrum showed the tone too (bin 880 * 512 / 11025 = 40.9).
    EXPECT_NEAR(peakBin(live), 880 * 512 / 11025.0, 2);

    // Playing it back, pausing, stopping; a later play starts again.
    ASSERT_TRUE(recorder.PlayRecording()) << qPrintable(recorder.LastError());
    EXPECT_TRUE(recorder.Playing());
    recorder.Pause();
    EXPECT_FALSE(recorder.Playing());
    recorder.Stop();
    EXPECT_FALSE(recorder.Playing());
    // After Stop the finished file can be played again without a new recording.
    EXPECT_TRUE(recorder.PlayRecording());
    recorder.Stop();
}

TEST(Recorder, WithoutASoundSystemStartingFailsWithAReason)
{
    // No PulseAudio here: the sound client finds no server.
    qputenv("PULSE_SERVER", "unix:/nonexistent/quillbox-no-pulse");
    // With no server to reach, the failure must come back as false with a text in LastError, and
    // the recorder must not think that it is running.
    TqxMediaRecorder recorder;
    QTemporaryDir dir;
    EXPECT_FALSE(recorder.StartRecording(dir.filePath("x.mp3"), -1, 0));
    EXPECT_FALSE(recorder.LastError().isEmpty());
    EXPECT_FALSE(recorder.Recording());
}

// ---- the video conversion ----

QJsonObject probe(const QString &file)
{
    // If ffprobe is missing or fails, its output is no JSON and the result is an empty object, so
    // a caller sees zero streams.
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-show_streams", "-show_format", "-of", "json", file});
    ffprobe.waitForFinished(30000);
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

TEST(VideoConvert, ClipBecomesAnMp4WithH264AacAndItsTitle)
{
    QTemporaryDir dir;
    const QString clip = dir.filePath("zudud_clip.mkv");
    QProcess ffmpeg;
    // Builds a two-second clip from generated picture and sound. Its codecs and its size of
    // 640x480 all differ from what is expected later, so a mere copy of the streams would not
    // pass.
    ffmpeg.start("ffmpeg", {"-nostdin", "-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=duration=2:size=640x480:rate=30",
                            "-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-c:v", "mpeg4", "-c:a", "pcm_s16le", clip});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().constData();

    // Quotes, a semicolon and blanks in the title would break apart if a shell read the command;
    // the title must arrive in the file unchanged.
    const TVideoConversion result = ConvertToMp4(clip, 25, 320, 240, "My \"first\" video; rm -rf /");
    ASSERT_TRUE(result.ok) << qPrintable(result.error);
    const QJsonObject info = probe(result.output);
    const QJsonArray streams = info["streams"].toArray();
    ASSERT_EQ(streams.size(), 2);
    QStringList codecs;
    for (const QJsonValue &stream : streams) {
        codecs << stream["codec_name"].toString();
        if (stream["codec_type"] == "video") {
            EXPECT_EQ(stream["width"].toInt(), 320);
            EXPECT_EQ(stream["height"].toInt(), 240);
        }
    }
    // The order of the streams in the file is no rule, so the names are sorted before they are
    // compared.
    codecs.sort();
    EXPECT_EQ(codecs, QStringList({"aac", "h264"}));
    EXPECT_NEAR(info["format"]["duration"].toString().toDouble(), 2.0, 0.2);
    EXPECT_EQ(info["format"]["tags"]["title"].toString(), "My \"first\" video; rm -rf /");
    // The index comes first, so that a browser starts playing early.
    const QByteArray head = readFile(result.output).left(4096);
    // Both marks have to lie within these 4096 bytes for the comparison to mean anything, as
    // indexOf gives -1 for one that isn't found.
    EXPECT_LT(head.indexOf("moov"), head.indexOf("mdat"));
}

TEST(VideoConvert, MissingOrBrokenRecordingFailsWithWhatFfmpegSaid)
{
    QTemporaryDir dir;
    TVideoConversion missing = ConvertToMp4(dir.filePath("none.avi"), 25, 320, 240, "t");
    EXPECT_FALSE(missing.ok);
    // A file that doesn't exist gets the short message alone, with nothing from ffmpeg behind it.
    EXPECT_EQ(missing.error, "No file is recorded");

    const QString broken = dir.filePath("broken.avi");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file exists but holds plain text, so the failure comes from ffmpeg itself.
    file.write("not a video at all");
    file.close();
    const TVideoConversion failed = ConvertToMp4(broken, 25, 320, 240, "t");
    EXPECT_FALSE(failed.ok);
    // The message opens like the one for a missing file and then adds what ffmpeg reported,
    // including the name of the input.
    EXPECT_TRUE(failed.error.startsWith("No file is recorded"));
    EXPECT_TRUE(failed.error.contains("ffmpeg failed")) << qPrintable(failed.error);
    EXPECT_TRUE(failed.error.contains("broken.avi")) << qPrintable(failed.error);
}

} // namespace
