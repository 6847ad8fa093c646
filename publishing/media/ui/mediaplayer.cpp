/*
 * Plays the entries of a list through a single stream object and keeps grid, clock, spectrum and
 * buttons in step with it. Choosing a row does not open anything: it may set m_reopen, and the
 * next Play then opens the stream through openCurrent. The list's current row is the selection,
 * m_currentEntryRow the entry that Play and Stop mark, and m_openRow the row the stream was last
 * opened for. List rows count from 1 and grid rows from 0, so each crossing between them adds or
 * subtracts one.
 */
#include "publishing/media/ui/mediaplayer.h"

#include "platform/ui/Prompter.h"
#include "publishing/media/MediaRules.h"
#include "publishing/media/ui/SpectrumView.h"
#include "publishing/media/MediaStream.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *controlButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon, const char *tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(QString::fromLatin1(tip));
    button->setAutoRaise(true);
    return button;
}

// The action is checked before the constructor connects its toggled signal, so building the menu
// does not run the setters. All switches therefore start on, which matches the initial state of
// the widgets and of m_record.
QAction *switchAction(QMenu *menu, const char *name, const QString &text)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    action->setChecked(true);
    return action;
}

} // namespace

// m_record is a shared atomic flag: openStream passes it to the stream, and the Record menu item
// can flip it while the stream plays, even if it is read on another thread.
TTqxMediaPlayer::TTqxMediaPlayer(QWidget *owner)
    : QFrame(owner), m_stream(std::make_unique<TMediaStream>()), m_record(std::make_shared<std::atomic<bool>>(true))
{
    // Qt returns an empty string when the platform names no music folder; the fallback keeps the
    // save path from starting at the root.
    m_musicFolder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (m_musicFolder.isEmpty())
        m_musicFolder = QDir::homePath() + QStringLiteral("/Music");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    imgVisualizer = new TSpectrumView(this, QStringLiteral("imgVisualizer"));
    imgVisualizer->setFixedHeight(65);
    layout->addWidget(imgVisualizer);

    gPlayList = new QTableWidget(1, 2, this);
    gPlayList->setObjectName(QStringLiteral("gPlayList"));
    gPlayList->setHorizontalHeaderLabels({QStringLiteral("Title"), QStringLiteral("Length")});
    gPlayList->verticalHeader()->hide();
    gPlayList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gPlayList->setSelectionMode(QAbstractItemView::SingleSelection);
    gPlayList->setSelectionBehavior(QAbstractItemView::SelectRows);
    gPlayList->setShowGrid(false);
    gPlayList->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    QFont bold = gPlayList->horizontalHeader()->font();
    bold.setBold(true);
    gPlayList->horizontalHeader()->setFont(bold);
    gPlayList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    gPlayList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The title column takes the frame's width but the last 60 pixels, which the length column fills.
    gPlayList->horizontalHeader()->setStretchLastSection(true);
    gPlayList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(gPlayList, 1);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(1);
    PrevButton = controlButton(this, "PrevButton", QStyle::SP_MediaSkipBackward, "Previous");
    PlayButton = controlButton(this, "PlayButton", QStyle::SP_MediaPlay, "Play");
    PauseButton = controlButton(this, "PauseButton", QStyle::SP_MediaPause, "Pause");
    StopButton = controlButton(this, "StopButton", QStyle::SP_MediaStop, "Stop");
    NextButton = controlButton(this, "NextButton", QStyle::SP_MediaSkipForward, "Next");
    for (QToolButton *button : {PrevButton, PlayButton, PauseButton, StopButton, NextButton})
        controls->addWidget(button);
    // With an empty list there is nothing to play. AddMedia enables Play, and after that
    // rowClicked sets it according to the chosen row.
    PlayButton->setEnabled(false);
    PauseButton->setEnabled(false);
    StopButton->setEnabled(false);
    controls->addStretch(1);
    Label1 = new QLabel(media_rules::PlayerClock(0), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    controls->addWidget(Label1);
    layout->addLayout(controls);

    pnlNowPlaying = new QFrame(this);
    pnlNowPlaying->setObjectName(QStringLiteral("pnlNowPlaying"));
    auto *nowLayout = new QHBoxLayout(pnlNowPlaying);
    nowLayout->setContentsMargins(2, 0, 2, 2);
    elblNowPlaying = new QLabel(pnlNowPlaying);
    elblNowPlaying->setObjectName(QStringLiteral("elblNowPlaying"));
    // A label normally demands the width of its text. The small explicit minimum lets the frame
    // become narrower than a long title, which setNowPlaying shortens.
    elblNowPlaying->setMinimumWidth(10);
    nowLayout->addWidget(elblNowPlaying);
    layout->addWidget(pnlNowPlaying);
    setNowPlaying(QStringLiteral("Now Playing:"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    tmrVisualise = new QTimer(this);
    tmrVisualise->setObjectName(QStringLiteral("tmrVisualise"));
    // Twenty pictures a second, while the clock above needs only one tick a second. Play starts
    // both timers, but this one only if the visualizer is switched on.
    tmrVisualise->setInterval(50);
    // The length is rounded and the played time cut off, so the two can differ by one at the end.
    // With 183.6 seconds the length is 184 but the played time gives 183; setting it to the length
    // at the end makes the clock finish on 184. An unknown length of 0 must not cap the time, or
    // the clock would stand at zero.
    connect(Timer1, &QTimer::timeout, this, [this] {
        // The time played, not the time the timer ran (a stream that waits for the network or
        // has ended does not count on), against the stream's length once it is known.
        const int length = int(std::lround(m_stream->LengthSeconds()));
        m_elapsed = int(m_stream->PlayedSeconds());
        if (length > 0)
            m_elapsed = std::min(m_elapsed, length);
        if (m_stream->AtEnd()) {
            Timer1->stop();
            if (length > 0)
                m_elapsed = length;
        }
        Label1->setText(media_rules::PlayerClock(m_elapsed, length));
    });
    connect(tmrVisualise, &QTimer::timeout, this, [this] { drawVisualiser(false); });

    pmnPlayer = new QMenu(this);
    pmnPlayer->setObjectName(QStringLiteral("pmnPlayer"));
    Showplaylist1 = switchAction(pmnPlayer, "Showplaylist1", QStringLiteral("Show playlist"));
    Showvisualizer1 = switchAction(pmnPlayer, "Showvisualizer1", QStringLiteral("Show visualizer"));
    Shownowplaying1 = switchAction(pmnPlayer, "Shownowplaying1", QStringLiteral("Show \"now playing\""));
    Record1 = switchAction(pmnPlayer, "Record1", QStringLiteral("Record"));
    pmnPlayer->addSeparator();
    Delete1 = pmnPlayer->addAction(QStringLiteral("Delete "));
    Delete1->setObjectName(QStringLiteral("Delete1"));
    connect(Showplaylist1, &QAction::toggled, this, &TTqxMediaPlayer::SetShowPlayList);
    connect(Showvisualizer1, &QAction::toggled, this, &TTqxMediaPlayer::SetShowVisualise);
    connect(Shownowplaying1, &QAction::toggled, this, &TTqxMediaPlayer::SetShowplaying);
    connect(Record1, &QAction::toggled, this, [this](bool on) { m_record->store(on); });
    connect(Delete1, &QAction::triggered, this, &TTqxMediaPlayer::Delete1Click);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The position is relative to the widget that reports it, and a table reports it relative to
    // its viewport. Mapping from the table itself would put the menu off by the height of the
    // header.
    const auto popup = [this](QWidget *from, QPoint at) { pmnPlayer->popup(from->mapToGlobal(at)); };
    connect(this, &QWidget::customContextMenuRequested, this, [this, popup](QPoint at) { popup(this, at); });
    connect(gPlayList, &QWidget::customContextMenuRequested, this,
            [this, popup](QPoint at) { popup(gPlayList->viewport(), at); });

    connect(PlayButton, &QToolButton::clicked, this, &TTqxMediaPlayer::PlayButtonClick);
    connect(PauseButton, &QToolButton::clicked, this, &TTqxMediaPlayer::PauseButtonClick);
    connect(StopButton, &QToolButton::clicked, this, &TTqxMediaPlayer::StopButtonClick);
    connect(NextButton, &QToolButton::clicked, this, &TTqxMediaPlayer::NextButtonClick);
    connect(PrevButton, &QToolButton::clicked, this, &TTqxMediaPlayer::PrevButtonClick);
    // The press that begins a double click arrives here first, so the row is already current when
    // the double click calls PlayButtonClick.
    connect(gPlayList, &QTableWidget::cellPressed, this, [this](int row, int) { rowClicked(row + 1); });
    connect(gPlayList, &QTableWidget::cellDoubleClicked, this, [this](int, int) { PlayButtonClick(); });
    refreshGrid();
    drawVisualiser(true);
}

TTqxMediaPlayer::~TTqxMediaPlayer() = default;

// Does not start playback. The wish to play is only passed on to OnFileAdded, which is called last
// so that the handler finds the list, the grid and the Play button up to date.
void TTqxMediaPlayer::AddMedia(const TqxMediaType &entry, bool startPlay)
{
    m_list.Add(entry);
    refreshGrid();
    gPlayList->selectRow(m_list.CurrentRow() - 1);
    PlayButton->setEnabled(true);
    if (OnFileAdded)
        OnFileAdded(this, startPlay);
}

// Row 0 stands for no entry, and callers test the result for null before they use it.
const TqxMediaType *TTqxMediaPlayer::CurrentEntry() const
{
    return m_currentEntryRow > 0 ? m_list.Entry(m_currentEntryRow) : nullptr;
}

// A refused address returns before any folder is created. Saving is separate from playing: an
// empty save path still opens the stream.
bool TTqxMediaPlayer::openStream(const QString &url)
{
    if (!media_rules::CanOpenStream(url))
        return false;
    const QString folder = m_musicFolder + QStringLiteral("/Quillbox");
    QDir().mkpath(folder);
    m_savePath = media_rules::StreamSaveFile(m_musicFolder, url);
    QString save = m_savePath;
    // Files this player has already chosen as targets are replaced without a question. If the same
    // address is played twice, the first run adds the path to m_ownFiles and the second finds it
    // there; a file from elsewhere needs a yes, and No is the default.
    if (QFileInfo::exists(save) && !m_ownFiles.contains(save)) {
        const int answer = plat::AskQuestion(
            QStringLiteral("The file %1 exists already. Replace it with the stream being played?").arg(save),
            plat::pbYes | plat::pbNo, plat::pbNo);
        if (answer != plat::mrYes)
            save.clear(); // played, not saved
    }
    if (!save.isEmpty())
        m_ownFiles.insert(save);
    return m_stream->OpenUrl(url, save, m_record);
}

// Brings the selected, marked and opened rows together. A row without an entry gives 0 for both
// numbers, so CurrentEntry is null and no stream is opened.
void TTqxMediaPlayer::openCurrent()
{
    m_currentEntryRow = m_list.Entry(m_list.CurrentRow()) ? m_list.CurrentRow() : 0;
    m_openRow = m_currentEntryRow;
    if (const TqxMediaType *entry = CurrentEntry()) {
        openStream(entry->media);
        setNowPlaying(entry->title);
    }
    m_reopen = false;
}

// Resumes the open stream unless m_reopen asks for a new one. If the stream will not play, it is
// opened again and tried once more, not in a loop. The timers start only when one of the two
// attempts succeeded.
void TTqxMediaPlayer::Play()
{
    if (m_reopen)
        openCurrent();
    if (!CurrentEntry())
        return;
    bool playing = m_stream->Play();
    if (!playing) {
        openCurrent();
        playing = m_stream->Play();
    }
    if (playing) {
        Timer1->start();
        if (Showvisualizer1->isChecked())
            tmrVisualise->start();
    }
    // The entry is fetched again from the list because CurrentEntry returns a const pointer and
    // the flag has to be written. The tooltip gains the address, which setNowPlaying did not put
    // there.
    if (TqxMediaType *entry = m_list.Entry(m_currentEntryRow)) {
        entry->playing = true;
        elblNowPlaying->setToolTip(entry->title + QStringLiteral("\r") + entry->media);
    }
    refreshGrid();
}

// The time and the entry's flags stay, and m_reopen is not set, so the next Play goes on with the
// same stream unless another row is chosen.
void TTqxMediaPlayer::Pause()
{
    m_stream->Pause();
    Timer1->stop();
    tmrVisualise->stop();
    drawVisualiser(true);
}

// Marking the entry as played is what takes the bold type off its row in refreshGrid. The mark
// goes to m_currentEntryRow, so a caller that changes this number must call Stop first.
void TTqxMediaPlayer::Stop()
{
    m_stream->Stop();
    Timer1->stop();
    tmrVisualise->stop();
    m_elapsed = 0;
    Label1->setText(media_rules::PlayerClock(0));
    if (TqxMediaType *entry = m_list.Entry(m_currentEntryRow)) {
        entry->playing = false;
        entry->played = true;
    }
    drawVisualiser(true);
    refreshGrid();
}

bool TTqxMediaPlayer::IsPlaying() const
{
    return m_stream->IsPlaying();
}

// Stop has to come first, while m_currentEntryRow still names the entry that was playing. Setting
// m_reopen then forces a fresh stream, even for the row that is already open.
void TTqxMediaPlayer::PlayCurrentRow()
{
    Stop();
    m_reopen = true;
    Play();
    if (CurrentEntry()) {
        StopButton->setEnabled(true);
        PauseButton->setEnabled(true);
    }
}

// Each child's own font is copied and only the family replaced, so sizes and the bold header
// survive. The grid's items hold fonts of their own and get the new family from refreshGrid.
void TTqxMediaPlayer::SetFontName(const QString &font)
{
    QFont own = this->font();
    own.setFamily(font);
    setFont(own);
    for (QWidget *child : findChildren<QWidget *>()) {
        QFont f = child->font();
        f.setFamily(font);
        child->setFont(f);
    }
    refreshGrid();
}

bool TTqxMediaPlayer::ShowPlayList() const
{
    return Showplaylist1->isChecked();
}

// Also runs from the menu item's toggled signal. A call from code changes the check mark, which
// calls this method a second time with the same value; setChecked then changes nothing and sends
// no signal, so it ends there. SetShowVisualise and SetShowplaying rely on the same behaviour.
void TTqxMediaPlayer::SetShowPlayList(bool on)
{
    Showplaylist1->setChecked(on);
    gPlayList->setVisible(on);
    // Without the list the picture fills the frame.
    if (on)
        imgVisualizer->setFixedHeight(65);
    else {
        // setFixedHeight had set both limits to 65, so both must be lifted before the picture can
        // grow.
        imgVisualizer->setMinimumHeight(0);
        imgVisualizer->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    // The cast holds because the constructor installs a QVBoxLayout. The list has stretch 1, so
    // the picture gets a share only while the list is hidden.
    static_cast<QVBoxLayout *>(layout())->setStretchFactor(imgVisualizer, on ? 0 : 1);
}

bool TTqxMediaPlayer::ShowVisualise() const
{
    return Showvisualizer1->isChecked();
}

// The timer runs only when the picture is visible and something plays, which saves reading the
// spectrum for a hidden widget. When switched on, one picture is drawn at once instead of waiting
// for the first tick.
void TTqxMediaPlayer::SetShowVisualise(bool on)
{
    Showvisualizer1->setChecked(on);
    imgVisualizer->setVisible(on);
    if (on && IsPlaying())
        tmrVisualise->start();
    else
        tmrVisualise->stop();
    if (on)
        drawVisualiser(!IsPlaying());
}

bool TTqxMediaPlayer::Showplaying() const
{
    return Shownowplaying1->isChecked();
}

void TTqxMediaPlayer::SetShowplaying(bool on)
{
    Shownowplaying1->setChecked(on);
    pnlNowPlaying->setVisible(on);
}

void TTqxMediaPlayer::SetActiveColor(const QColor &color)
{
    m_activeColor = color;
    refreshGrid();
}

// Expects a list row, counted from 1. A running stream is not interrupted: with row 2 open, a
// click on row 3 only sets m_reopen, and Play then opens row 3. The callback comes last, so it
// sees the new CurrentEntry.
void TTqxMediaPlayer::rowClicked(int row)
{
    m_list.SetCurrentRow(row);
    m_currentEntryRow = m_list.Entry(m_list.CurrentRow()) ? m_list.CurrentRow() : 0;
    PlayButton->setEnabled(CurrentEntry() != nullptr);
    // Another row than the open stream's: Play opens that row's entry.
    if (m_list.CurrentRow() != m_openRow)
        m_reopen = true;
    refreshGrid();
    if (OnPlayListClick)
        OnPlayListClick(this);
}

// Play itself leaves the buttons alone, so they are set here; the same split holds between Pause,
// Stop and their click handlers. PlayCurrentRow sets them itself because it calls Play directly.
void TTqxMediaPlayer::PlayButtonClick()
{
    if (!m_list.Entry(m_list.CurrentRow()))
        return;
    Play();
    StopButton->setEnabled(true);
    PauseButton->setEnabled(true);
}

// Stop stays enabled, so a paused stream can still be ended.
void TTqxMediaPlayer::PauseButtonClick()
{
    Pause();
    PauseButton->setEnabled(false);
}

void TTqxMediaPlayer::StopButtonClick()
{
    Stop();
    PauseButton->setEnabled(false);
    StopButton->setEnabled(false);
}

// selectRow does not send cellPressed, so rowClicked does not run and m_currentEntryRow still
// names the old entry when PlayCurrentRow stops it.
void TTqxMediaPlayer::applyMove(const TMediaPlayList::Move &move)
{
    NextButton->setEnabled(move.nextEnabled);
    PrevButton->setEnabled(move.prevEnabled);
    gPlayList->selectRow(move.row - 1);
    if (move.play) {
        PlayCurrentRow();
    }
    refreshGrid();
}

void TTqxMediaPlayer::NextButtonClick()
{
    applyMove(m_list.Next());
}

void TTqxMediaPlayer::PrevButtonClick()
{
    applyMove(m_list.Prev());
}

// Stop writes its flags into the entry, so it must run before the entry is deleted. The row number
// is then set to 0 so that it cannot point at whatever the list holds there afterwards. Deleting a
// row other than the marked one leaves the stream alone.
void TTqxMediaPlayer::Delete1Click()
{
    if (m_list.CurrentRow() == m_currentEntryRow) {
        // The entry goes: its stream with it.
        Stop();
        m_currentEntryRow = 0;
        m_reopen = true;
    }
    m_list.DeleteCurrent();
    refreshGrid();
}

void TTqxMediaPlayer::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // At a width of 300 the title gets 240. The lower bound matters for very narrow frames: 70
    // would leave 10, so 20 is used.
    gPlayList->setColumnWidth(0, std::max(20, width() - 60));
}

// The list's RowCount includes row 0, which is not shown: a count of 4 gives grid rows 0 to 2 for
// list rows 1 to 3. Cells are created once and then reused, so this can be called after every
// change. Bold marks entries not yet played, and the active colour marks the current row.
void TTqxMediaPlayer::refreshGrid()
{
    const int rows = m_list.RowCount() - 1;
    gPlayList->setRowCount(rows);
    const QColor base = gPlayList->palette().color(QPalette::Base);
    for (int r = 0; r < rows; ++r) {
        const int listRow = r + 1;
        const TqxMediaType *entry = m_list.Entry(listRow);
        gPlayList->setRowHidden(r, m_list.IsHidden(listRow));
        for (int c = 0; c < 2; ++c) {
            QTableWidgetItem *item = gPlayList->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                gPlayList->setItem(r, c, item);
            }
            item->setText(c == 0 && entry ? entry->title : QString());
            QFont f = font();
            f.setBold(entry && !entry->played);
            item->setFont(f);
            item->setBackground(listRow == m_list.CurrentRow() ? m_activeColor : base);
        }
    }
}

// An empty set of bars clears the picture without reading the stream. The cast relies on the
// constructor having made imgVisualizer a TSpectrumView.
void TTqxMediaPlayer::drawVisualiser(bool black)
{
    auto *picture = static_cast<TSpectrumView *>(imgVisualizer);
    if (black) {
        picture->SetBars({});
        return;
    }
    picture->SetBars(media_rules::PlayerBars(m_stream->Spectrum(), picture->width(), picture->height()));
}

// The text is shortened to the width the label has at this moment, but never to less than 10
// pixels. The full text stays available in m_nowPlaying and in the tooltip.
void TTqxMediaPlayer::setNowPlaying(const QString &text)
{
    m_nowPlaying = text;
    elblNowPlaying->setText(elblNowPlaying->fontMetrics().elidedText(text, Qt::ElideRight, std::max(10, elblNowPlaying->width())));
    elblNowPlaying->setToolTip(text);
}
