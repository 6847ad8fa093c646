// The media windows: the player frame against a local web server and a PulseAudio null sink, the
// podcast record dialog recording that sink, and the capture window on a machine without a camera.
#include "platform/ui/Prompter.h"
#include "platform/media/Id3v1.h"
#include "platform/media/SoundDevices.h"
#include "publishing/media/MediaRules.h"
#include "publishing/media/MediaStream.h"
#include "publishing/media/VideoConvert.h"
#include "publishing/media/clsMediaBase.h"
#include "publishing/media/ui/formCaptureVideo.h"
#include "publishing/media/ui/formRecordPodCast.h"
#include "publishing/media/ui/mediaplayer.h"
#include "tests/publishing/MediaFixtures.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PulseTestServer.h"
#include "tests/support/PumpUntil.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

QByteArray readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void wait(int ms)
{
    QDeadlineTimer until(ms);
    qbtest::PumpUntil([&] { return until.hasExpired(); });
}

class MediaWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(m_pulse.start(&error)) << qPrintable(error);
    }
    qbtest::PulseTestServer m_pulse;
    QTemporaryDir m_dir;
    plat::ScopedPrompter m_prompter;
};

TqxMediaType media(const QString &title, const QString &url)
{
    TqxMediaType entry;
    entry.title = title;
    entry.media = url;
    return entry;
}

TEST_F(MediaWindows, PlayerPlaysTheListSavesTheStreamAndKeepsTheUsersFiles)
{
    const QByteArray first = mediatest::MakeToneMp3(m_dir.filePath("a.mp3"), 1000, 3.0);
    const QByteArray second = mediatest::MakeToneMp3(m_dir.filePath("b.mp3"), 2000, 3.0);
    ASSERT_FALSE(first.isEmpty());
    qbtest::HttpTestServer server;
    server.serve("/casts/show.mp3", qbtest::HttpResponse::ok(first, "audio/mpeg"));
    server.serve("/casts/mine.mp3", qbtest::HttpResponse::ok(second, "audio/mpeg"));
    server.start();
    const QString music = m_dir.filePath("Music");
    // A file of the user's with the second stream's name.
    QDir().mkpath(music + "/Quillbox");
    QFile mine(music + "/Quillbox/mine.mp3");
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("the user's own");
    mine.close();

    TTqxMediaPlayer player(nullptr);
    player.SetMusicFolder(music);
    int added = 0;
    player.OnFileAdded = [&](TTqxMediaPlayer *sender, bool start) {
        EXPECT_EQ(sender, &player);
        EXPECT_FALSE(start);
        ++added;
    };
    player.resize(300, 300);
    player.show();
    EXPECT_FALSE(player.PlayButton->isEnabled());
    player.AddToPlayList(media("Show", server.url("/casts/show.mp3")));
    player.AddToPlayList(media("Mine", server.url("/casts/mine.mp3")));
    EXPECT_EQ(added, 2);
    EXPECT_EQ(player.gPlayList->rowCount(), 3); // two entries and the empty last row
    EXPECT_EQ(player.gPlayList->item(0, 0)->text(), "Show");
    EXPECT_TRUE(player.gPlayList->item(0, 0)->font().bold());
    EXPECT_TRUE(player.PlayButton->isEnabled());

    // Back to the first entry and play it.
    player.PrevButton->click();
    ASSERT_NE(player.CurrentEntry(), nullptr);
    EXPECT_EQ(player.CurrentEntry()->title, "Show");
    EXPECT_TRUE(player.StopButton->isEnabled());
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(player.elblNowPlaying->text(), "Show");
    ASSERT_TRUE(qbtest::PumpUntil([&] { return player.Stream().DownloadFinished(); }));
    EXPECT_EQ(readFile(music + "/Quillbox/show.mp3"), first);
    // The clock: the time played against the stream's length (a tone of 3 seconds).
    EXPECT_TRUE(qbtest::PumpUntil([&] { return player.Label1->text() == " 00:01/00:03"; }, 5000))
        << qPrintable(player.Label1->text());

    // Pause keeps the position; Play resumes the same stream.
    player.PauseButton->click();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(player.PauseButton->isEnabled());
    player.PlayButton->click();
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(server.requestCount(), 1);
    // At the end the clock stands at the length; it does not run on.
    EXPECT_TRUE(qbtest::PumpUntil([&] { return player.Label1->text() == " 00:03/00:03"; }, 8000))
        << qPrintable(player.Label1->text());
    QTest::qWait(1500);
    EXPECT_EQ(player.Label1->text(), " 00:03/00:03");

    // Stop: the clock back to zero, the entry played (no longer bold).
    player.StopButton->click();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.Label1->text(), " 00:00/00:00");
    EXPECT_FALSE(player.gPlayList->item(0, 0)->font().bold());
    EXPECT_FALSE(player.StopButton->isEnabled());
    // Play after Stop opens the stream anew; the file it wrote itself is replaced without asking.
    player.PlayButton->click();
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(m_prompter->asked.size(), 0u);

    // Next: the second stream would replace the user's own file: asked, and No keeps it.
    m_prompter->Queue(plat::mrNo);
    player.NextButton->click();
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_TRUE(m_prompter->asked[0].text.contains("mine.mp3"));
    EXPECT_EQ(player.CurrentEntry()->title, "Mine");
    EXPECT_TRUE(player.IsPlaying());
    ASSERT_TRUE(qbtest::PumpUntil([&] { return player.Stream().DownloadFinished(); }));
    EXPECT_EQ(readFile(music + "/Quillbox/mine.mp3"), "the user's own");

    // Next on the last entry: NextButton off, the entry stays.
    player.NextButton->click();
    EXPECT_FALSE(player.NextButton->isEnabled());
    EXPECT_EQ(player.CurrentEntry()->title, "Mine");

    // "Delete " hides the row and stops its stream.
    player.Delete1->trigger();
    EXPECT_TRUE(player.gPlayList->isRowHidden(1));
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.CurrentEntry(), nullptr);
    player.Stop();
}

TEST_F(MediaWindows, PlayerMenuSwitchesAndRecordOff)
{
    const QByteArray tone = mediatest::MakeToneMp3(m_dir.filePath("a.mp3"), 1000, 1.0);
    qbtest::HttpTestServer server;
    server.serve("/x/show.mp3", qbtest::HttpResponse::ok(tone, "audio/mpeg"));
    server.start();
    TTqxMediaPlayer player(nullptr);
    player.SetMusicFolder(m_dir.filePath("Music"));
    player.resize(300, 300);
    player.show();
    player.Showplaylist1->trigger();
    EXPECT_FALSE(player.ShowPlayList());
    EXPECT_TRUE(player.gPlayList->isHidden());
    player.Showplaylist1->trigger();
    EXPECT_EQ(player.imgVisualizer->height(), 65);
    player.Shownowplaying1->trigger();
    EXPECT_TRUE(player.pnlNowPlaying->isHidden());
    player.Showvisualizer1->trigger();
    EXPECT_TRUE(player.imgVisualizer->isHidden());

    // Record off: the save file is made, and stays empty.
    player.Record1->trigger();
    player.AddToPlayList(media("Show", server.url("/x/show.mp3")));
    player.PlayButton->click();
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_FALSE(player.tmrVisualise->isActive()); // the picture is hidden
    ASSERT_TRUE(qbtest::PumpUntil([&] { return player.Stream().DownloadFinished(); }));
    EXPECT_TRUE(QFileInfo::exists(player.SavePath()));
    EXPECT_EQ(QFileInfo(player.SavePath()).size(), 0);

    // An address that is not a web address plays nothing.
    player.AddToPlayList(media("Local", "file:///etc/passwd"));
    player.PlayCurrentRow();
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(MediaWindows, RecordDialogRecordsTheToneAndSavesItWithItsTag)
{
    // The tone plays into the null sink whose monitor is the default input (which gives nothing
    // while the sink is idle: the tone plays until the end).
    qint64 position = 0;
    plat::SoundOutput tone;
    ASSERT_TRUE(tone.Start(48000, 2, [&](char *data, qint64 maxBytes) {
        auto *samples = reinterpret_cast<int16_t *>(data);
        const qint64 frames = std::min<qint64>(maxBytes / 4, 4800);
        for (qint64 i = 0; i < frames; ++i, ++position)
            samples[2 * i] = samples[2 * i + 1] = int16_t(16000 * std::sin(2 * std::numbers::pi * 660 * position / 48000));
        return frames * 4;
    }));
    const QString folder = m_dir.filePath("publish/Travel/media");
    TfrmRecordPodCast dialog(nullptr);
    dialog.SetPrefix("Travel");
    dialog.SetFolder(folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    dialog.Now = [] { return QDateTime(QDate(2007, 3, 5), QTime(14, 25, 30)); };
    dialog.show();
    ASSERT_GT(dialog.cmbxDevices->count(), 0);
    EXPECT_EQ(dialog.cmbxInputs->count(), 1);
    EXPECT_EQ(dialog.cmbxGenres->currentText(), "Other");
    EXPECT_EQ(dialog.cmbxGenres->currentData().toInt(), 12);
    dialog.cmbxGenres->setCurrentIndex(2); // choosing a genre leaves the inputs alone
    EXPECT_EQ(dialog.cmbxInputs->count(), 1);
    EXPECT_FALSE(dialog.btnStop->isEnabled());

    dialog.btnRecord->click();
    ASSERT_TRUE(dialog.Recorder().Recording()) << qPrintable(dialog.Recorder().LastError());
    EXPECT_TRUE(dialog.btnStop->isEnabled());
    EXPECT_TRUE(dialog.btnPause->isEnabled());
    EXPECT_TRUE(qbtest::PumpUntil([&] { return dialog.lblTime->text() == "00:00:01"; }, 10000));
    wait(2500);
    dialog.btnStop->click();
    EXPECT_TRUE(dialog.Unsaved());
    EXPECT_TRUE(dialog.btnPlay->isEnabled());
    EXPECT_FALSE(dialog.btnPause->isEnabled());
    EXPECT_NEAR(mediatest::PeakOfMp3(dialog.WorkingFile()), 660, 10);

    // Play it back, then stop.
    dialog.btnPlay->click();
    EXPECT_TRUE(dialog.Recorder().Playing());
    EXPECT_FALSE(dialog.btnRecord->isEnabled());
    dialog.btnStop->click();

    // Record with an unsaved recording: No dismisses it and starts nothing; Record again starts.
    m_prompter->Queue(plat::mrNo);
    dialog.btnRecord->click();
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_EQ(m_prompter->asked[0].text, "You have an unsaved audio file, do you want to save it?");
    EXPECT_FALSE(dialog.Recorder().Recording());
    EXPECT_FALSE(dialog.Unsaved());
    dialog.btnRecord->click();
    EXPECT_TRUE(dialog.Recorder().Recording());
    wait(1500);
    dialog.btnStop->click();

    // Saved with an empty name: prefix and time, with the tag.
    dialog.edtTitle->setText("Episode one");
    dialog.edtArtist->setText("Ann");
    dialog.edtYear->setText("2007");
    dialog.mComment->setPlainText("From the road");
    dialog.btnSave->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const QString saved = folder + "/Travel-2007-03-05-142530.mp3";
    EXPECT_EQ(dialog.SavedFile(), saved);
    plat::Id3v1Tag tag;
    ASSERT_TRUE(plat::ReadId3v1(saved, tag));
    EXPECT_EQ(tag.title, "Episode one");
    EXPECT_EQ(tag.artist, "Ann");
    EXPECT_EQ(tag.year, "2007");
    EXPECT_EQ(tag.comment, "From the road");
    EXPECT_EQ(tag.genre, dialog.cmbxGenres->currentData().toInt());
    double seconds = 0;
    mediatest::PeakOfMp3(saved, nullptr, &seconds);
    EXPECT_GT(seconds, 0.5); // the second recording, a playable MP3
    tone.Stop();
}

TEST(RecordDialog, TitlesStayInTheFolderAndExistingFilesAreKeptUnlessReplaced)
{
    plat::ScopedPrompter prompter;
    QTemporaryDir dir;
    TfrmRecordPodCast dialog(nullptr);
    dialog.SetPrefix("Travel");
    dialog.SetFolder(dir.filePath("media"));
    // A recording made elsewhere stands in for one of the sound input.
    QFile working(dialog.WorkingFile());
    ASSERT_TRUE(working.open(QIODevice::WriteOnly));
    working.write(QByteArray(500, 'm'));
    working.close();

    dialog.fileNameMp3->setText("../../outside");
    ASSERT_TRUE(dialog.SaveRecording());
    EXPECT_EQ(dialog.SavedFile(), dir.filePath("media/outside.mp3"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("outside.mp3")));

    // The same name again: asked; No keeps the file and the dialog open.
    QFile existing(dialog.SavedFile());
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("kept");
    existing.close();
    prompter->Queue(plat::mrNo);
    dialog.btnSave->click();
    EXPECT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(readFile(dialog.SavedFile()), "kept");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    prompter->Queue(plat::mrYes);
    dialog.btnSave->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(readFile(dialog.SavedFile()).left(500), QByteArray(500, 'm'));
}

// The raw recording in the temporary folder goes with the window, saved or not.
TEST(RecordDialog, TheRawRecordingGoesWithTheWindow)
{
    plat::ScopedPrompter prompter;
    QTemporaryDir dir;
    for (const bool save : {false, true}) {
        QString working;
        {
            TfrmRecordPodCast dialog(nullptr);
            dialog.SetFolder(dir.filePath("media"));
            working = dialog.WorkingFile();
            QFile file(working);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(500, 'm'));
            file.close();
            if (save) {
                dialog.fileNameMp3->setText("kept");
                ASSERT_TRUE(dialog.SaveRecording());
            }
        }
        EXPECT_FALSE(QFileInfo::exists(working)) << save;
    }
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("media/kept.mp3")));
}

TEST(CaptureWindow, WithoutACameraItSaysSoAndSaveAsksToRecord)
{
    plat::ScopedPrompter prompter;
    QTemporaryDir dir;
    TfrmCaptureVideo window(nullptr);
    window.SetMediaFolder(dir.filePath("publish/Travel/media"));
    EXPECT_TRUE(QFileInfo(dir.filePath("publish/Travel/media")).isDir());
    ASSERT_FALSE(window.CameraFound()) << "this test expects a machine without a camera";
    EXPECT_EQ(window.cmbxCaptureList->itemText(0), "Default");
    EXPECT_EQ(window.cmbxCaptureList->itemText(1), "None");
    EXPECT_EQ(window.cmbxCaptureList->currentText(), "None");
    window.show();
    EXPECT_TRUE(window.tmrCamera->isActive());
    EXPECT_EQ(window.lblCameraState->text(), "Camera is being loaded");
    window.tmrCamera->setInterval(0);
    window.tmrCamera->start();
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !window.tmrCamera->isActive(); }));
    EXPECT_TRUE(window.lblCameraState->text().contains("No camera was found"));
    EXPECT_FALSE(window.btnRecord->isEnabled());
    EXPECT_FALSE(window.btnStop->isEnabled());

    prompter->Queue(plat::mrNo);
    window.btnSave->click();
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text, "Do you want to record a video before you close this dialog?");
    EXPECT_EQ(window.result(), 2);
    EXPECT_EQ(window.ResultFile(), "");
}

TEST(CaptureWindow, RecordingIsConvertedAndCopiedUnderTheTitlesName)
{
    QTemporaryDir dir;
    const QString clip = dir.filePath("zudud_capture.mkv");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin", "-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=duration=1:size=320x240:rate=25",
                            "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:v", "mpeg4", "-c:a", "pcm_s16le", clip});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0);
    const QString destination = dir.filePath("media/") + media_rules::VideoFileName("my first video");
    const TVideoSave saved = SaveVideoAs(clip, destination, "my first video");
    ASSERT_TRUE(saved.ok) << qPrintable(saved.error);
    EXPECT_TRUE(destination.endsWith("/media/my_first_video.mp4"));
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-show_streams", "-show_format", "-of", "json", destination});
    ASSERT_TRUE(ffprobe.waitForFinished(30000));
    const QJsonObject info = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
    EXPECT_EQ(info["streams"].toArray().size(), 2);
    EXPECT_EQ(info["format"]["tags"]["title"].toString(), "my first video");
    EXPECT_GT(info["format"]["duration"].toString().toDouble(), 0.5);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("zudud_capture-converted.mp4"))); // the converted copy is gone
}

} // namespace
