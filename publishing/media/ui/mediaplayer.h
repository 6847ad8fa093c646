#pragma once
// TTqxMediaPlayer: the main window's audio player frame (largeMediaPlayer): a play list of
// podcast enclosures, play controls, a clock, a "now playing" line and a spectrum picture. While a
// stream plays, its downloaded bytes are saved under the user's music folder ("Record", on at
// start); a file of that name that this player did not write itself is replaced only when the
// user says so.
//
// The engine is TMediaStream (publishing/media/MediaStream.h, which says why this road); the
// play list's decisions are TMediaPlayList, the clock and the bars media_rules.
#include "core/model/BlogItem.h"
#include "publishing/media/PlayList.h"

#include <QColor>
#include <QFrame>
#include <QSet>

#include <atomic>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTableWidget;
class QTimer;
class QToolButton;
class TMediaStream;

class TTqxMediaPlayer : public QFrame {
public:
    explicit TTqxMediaPlayer(QWidget *owner);
    ~TTqxMediaPlayer() override;

    // Appends a copy of the entry, makes it the current row and fires OnFileAdded.
    void AddMedia(const TqxMediaType &entry, bool startPlay);
    void AddToPlayList(const TqxMediaType &entry) { AddMedia(entry, false); }
    void Play();
    void Pause();
    void Stop();
    bool IsPlaying() const;
    // Stops, opens the current row's entry anew and plays it (what Next and Prev do).
    void PlayCurrentRow();
    void SetFontName(const QString &font);

    // Published properties.
    bool ShowPlayList() const;
    void SetShowPlayList(bool on);
    bool ShowVisualise() const;
    void SetShowVisualise(bool on);
    bool Showplaying() const;
    void SetShowplaying(bool on);
    QColor ActiveColor() const { return m_activeColor; }
    void SetActiveColor(const QColor &color);
    // After AddMedia: the player and whether the entry is to be played at once.
    std::function<void(TTqxMediaPlayer *sender, bool startPlay)> OnFileAdded;
    // A click on the play list (after the clicked row became current).
    std::function<void(TTqxMediaPlayer *sender)> OnPlayListClick;

    // The entry being played or about to be played; null when none.
    const TqxMediaType *CurrentEntry() const;
    const TMediaPlayList &PlayList() const { return m_list; }
    // The folder below which "Quillbox/" receives the saved streams (the user's music folder).
    void SetMusicFolder(const QString &folder) { m_musicFolder = folder; }
    QString SavePath() const { return m_savePath; }
    TMediaStream &Stream() { return *m_stream; }

    QTableWidget *gPlayList;
    QToolButton *PlayButton;
    QToolButton *PauseButton;
    QToolButton *StopButton;
    QToolButton *PrevButton;
    QToolButton *NextButton;
    QLabel *Label1;
    QFrame *pnlNowPlaying;
    QLabel *elblNowPlaying;
    QWidget *imgVisualizer;
    QTimer *Timer1;
    QTimer *tmrVisualise;
    QMenu *pmnPlayer;
    QAction *Showplaylist1;
    QAction *Showvisualizer1;
    QAction *Shownowplaying1;
    QAction *Record1;
    QAction *Delete1;

    void PlayButtonClick();
    void PauseButtonClick();
    void StopButtonClick();
    void NextButtonClick();
    void PrevButtonClick();
    void Delete1Click();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool openStream(const QString &url);
    void openCurrent();
    void rowClicked(int row);
    void applyMove(const TMediaPlayList::Move &move);
    void refreshGrid();
    void drawVisualiser(bool black);
    void setNowPlaying(const QString &text);

    TMediaPlayList m_list;
    std::unique_ptr<TMediaStream> m_stream;
    int m_currentEntryRow = 0; // 0: none
    int m_openRow = 0;         // the row whose stream was opened last
    bool m_reopen = true;
    int m_elapsed = 0;
    QColor m_activeColor = QColor(0xC0, 0xDC, 0xC0);
    std::shared_ptr<std::atomic<bool>> m_record;
    QString m_musicFolder;
    QString m_savePath;
    QSet<QString> m_ownFiles; // save files this player wrote: replaced without asking
    QString m_nowPlaying;
};
