// The media windows: the player frame playing a tone from a local web server (with its spectrum),
// the podcast record dialog, and the capture window on a machine without a camera.
#include "platform/ui/Prompter.h"
#include "publishing/media/MediaStream.h"
#include "publishing/media/ui/formCaptureVideo.h"
#include "publishing/media/ui/formRecordPodCast.h"
#include "publishing/media/ui/mediaplayer.h"
#include "tests/publishing/MediaFixtures.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PulseTestServer.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/Screens.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// One test plays a generated tone through the player and then pictures the record dialog; the
// other pictures the capture window. The tone is served over HTTP by a local server and the sound
// goes to a local PulseAudio test server, so both have to be running before the player gets its
// entries. They are declared ahead of the player and so outlive it. In both tests the timers are
// stopped before the picture, so that what the windows show stays fixed.
TEST(MediaScreens, PlayerPlayingWithSpectrumAndTheRecordDialog)
{
    qbtest::PrepareScreens();
    qbtest::PulseTestServer pulse;
    QString error;
    ASSERT_TRUE(pulse.start(&error)) << qPrintable(error);
    QTemporaryDir dir;
    const QByteArray tone = mediatest::MakeToneMp3(dir.filePath("tone.mp3"), 3000, 6.0);
    ASSERT_FALSE(tone.isEmpty());
    qbtest::HttpTestServer server;
    server.serve("/casts/harbour.mp3", qbtest::HttpResponse::ok(tone, "audio/mpeg"));
    server.start();

    plat::ScopedPrompter prompter;
    TTqxMediaPlayer player(nullptr);
    player.SetMusicFolder(dir.filePath("Music"));
    // One entry is reused for the three titles; they share a single address, so whichever is
    // chosen plays the same tone.
    TqxMediaType entry;
    for (const char *title : {"Harbour walls mended", "Ferry times change", "The lighthouse keeper's week"}) {
        entry.title = QString::fromLatin1(title);
        entry.media = server.url("/casts/harbour.mp3");
        player.AddToPlayList(entry);
    }
    player.resize(260, 300);
    player.show();
    player.PrevButton->click();
    player.PrevButton->click();
    ASSERT_TRUE(player.IsPlaying());
    // Once the spectrum shows the tone, the picture stays as it is (no clock in the picture).
    ASSERT_TRUE(qbtest::PumpUntil([&] { return player.Stream().Spectrum()[35] > 0.05f; }, 10000));
    // The result is left unchecked on purpose of timing: this just gives the label up to three
    // seconds to change before it is overwritten below.
    qbtest::PumpUntil([&] { return player.Label1->text() != " 00:00/00:00"; }, 3000);
    // Both timers stop before the label is set, or a later tick could write the real time over the
    // fixed text.
    player.Timer1->stop();
    player.tmrVisualise->stop();
    player.Label1->setText(" 00:01/00:00");
    const QString playing = qbtest::SaveScreen(&player, QStringLiteral("largeMediaPlayer"), QSize(260, 300));
    ASSERT_FALSE(playing.isEmpty());
    // Green bars on the black picture at the top.
    const QImage picture(playing);
    // Looks for one pixel of exactly this green in the top 65 rows and stops both loops as soon as
    // it is found.
    bool green = false;
    for (int x = 0; x < picture.width() && !green; ++x)
        for (int y = 0; y < 65 && !green; ++y)
            green = picture.pixelColor(x, y) == QColor(0x00, 0x80, 0x00);
    EXPECT_TRUE(green);
    player.Stop();

    TfrmRecordPodCast dialog(nullptr);
    dialog.SetPrefix(QStringLiteral("Travel"));
    dialog.SetFolder(dir.filePath("media"));
    dialog.fileNameMp3->setText(QStringLiteral("Harbour walk"));
    ASSERT_FALSE(qbtest::SaveScreen(&dialog, QStringLiteral("frmRecordPodCast"), QSize(420, 400)).isEmpty());
    EXPECT_GT(dialog.cmbxDevices->count(), 0);
}

TEST(MediaScreens, CaptureWindowWithoutACamera)
{
    qbtest::PrepareScreens();
    TfrmCaptureVideo window(nullptr);
    window.show();
    window.tmrCamera->stop();
    // With the timer stopped, its handler is run once by hand, so the camera state is up to date
    // and no later tick changes it.
    window.tmrCameraTimer();
    window.edtTitle->setText(QStringLiteral("My first video"));
    ASSERT_FALSE(qbtest::SaveScreen(&window, QStringLiteral("frmCaptureVideo"), QSize(360, 460)).isEmpty());
    EXPECT_TRUE(window.lblCameraState->text().contains(QStringLiteral("No camera")));
}

} // namespace
