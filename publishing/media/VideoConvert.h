#pragma once
// The capture window's conversion: the camera's recording becomes an MP4 file (H.264 video, AAC
// sound) that browsers play in an HTML5 <video>, with its index at the front so that playing can
// start before the whole file arrived, and the title in its metadata. Debian's ffmpeg does it,
// started with an argument list and a time limit. Blocking: call it off the window's thread.
#include <QString>

struct TVideoConversion {
    bool ok = false;
    QString output; // the converted file (beside the recording)
    QString error;  // for the user: what failed and ffmpeg's own last words
};

// frameRate, width and height of the converted picture; the title goes into the metadata.
TVideoConversion ConvertToMp4(const QString &recording, int frameRate, int width, int height, const QString &title,
                              int timeoutMs = 10 * 60 * 1000);

// Save of the capture window: the recording converted and copied over destination (the media
// folder + media_rules::VideoFileName of the title, which the window has checked and, when the file
// exists, asked about). Blocking: off the window's thread.
struct TVideoSave {
    bool ok = false;
    QString error;
};
TVideoSave SaveVideoAs(const QString &recording, const QString &destination, const QString &title);
