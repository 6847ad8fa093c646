/*
 * Times the user reading a fixed passage and reports the result in a message. One button switches
 * between start and stop, with its state kept in a property on the button itself. Starting resets
 * the seconds and counts the words; a one-second timer then adds to the count until the stop, when
 * both numbers go into the message.
 */
#include "reader/ui/formReadSpeed.h"

#include "platform/ui/Prompter.h"
#include "reader/VocabularyRules.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Name of the property on btnStart that holds the state. The constructor has to set it to 1,
// because an unset property reads as 0, which means timing.
const char *const kTag = "tag";
}

// The line breaks also separate words: without the one after "hills," the text would run on as
// "hills,the" and the count would be too low.
QString TfrmReadSpeed::Passage()
{
    return QStringLiteral(
        "The river town woke slowly on market days. Before the sun had cleared the hills,\n"
        "the baker had pulled the first loaves from his oven, and the smell of warm bread\n"
        "drifted down the lane towards the water, where gulls argued over scraps.\n"
        "By seven the square was full of carts. Farmers from the valley brought apples,\n"
        "cheese and honey. Children ran between the stalls, trading marbles and secrets,\n"
        "until a parent called them back to carry a basket or hold a restless horse.\n"
        "The schoolmaster walked through the crowd every week with a notebook in his pocket.\n"
        "He wrote down the prices of things, the names of visitors and any story worth keeping.\n"
        "Over the years his notes grew into a quiet history of the town, one morning at a time.\n"
        "Nobody thought much of it while he lived. After his death, his daughter found the\n"
        "notebooks in a cupboard and read them aloud in the evenings. Neighbours came to listen,\n"
        "and they laughed when they recognised themselves, younger and sillier, bargaining over\n"
        "a sack of potatoes. It is strange, they said, how the small things last longest, and how\n"
        "a plain record of a busy square can hold a whole town together long after the carts have gone.");
}

TfrmReadSpeed::TfrmReadSpeed(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmReadSpeed"));
    setWindowTitle(QStringLiteral("Test read speed"));
    auto *layout = new QVBoxLayout(this);
    mRead = new QPlainTextEdit(this);
    mRead->setObjectName(QStringLiteral("mRead"));
    mRead->setReadOnly(true);
    mRead->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mRead->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    mRead->setPlainText(Passage());
    QFont reading = mRead->font();
    reading.setPointSize(reading.pointSize() + 2);
    mRead->setFont(reading);
    layout->addWidget(mRead, 1);

    auto *bottom = new QHBoxLayout;
    lblTimer = new QLabel(plat::TimerText(0), this);
    lblTimer->setObjectName(QStringLiteral("lblTimer"));
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(14);
    lblTimer->setFont(fixed);
    bottom->addWidget(lblTimer);
    lblSeconds = new QLabel(QStringLiteral(" s "), this);
    lblSeconds->setObjectName(QStringLiteral("lblSeconds"));
    bottom->addWidget(lblSeconds);
    btnStart = new QPushButton(QStringLiteral("Start"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->setProperty(kTag, 1);
    bottom->addWidget(btnStart);
    bottom->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    // Push buttons in a QDialog are auto-default, so Enter could otherwise press one of them, for
    // example start the test by accident.
    for (QPushButton *button : {btnStart, btnOk, btnCancel})
        button->setAutoDefault(false);
    layout->addLayout(bottom);
    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    tmrReadSpeed = new QTimer(this);
    tmrReadSpeed->setObjectName(QStringLiteral("tmrReadSpeed"));
    // The tick length is the unit of the result: FSeconds counts ticks, so another interval would
    // make it stop meaning seconds.
    tmrReadSpeed->setInterval(1000);
    connect(tmrReadSpeed, &QTimer::timeout, this, [this] { tmrReadSpeedTimer(); });
    resize(700, 420);
}

TfrmReadSpeed::~TfrmReadSpeed() = default;

int TfrmReadSpeed::StartTag() const
{
    return btnStart->property(kTag).toInt();
}

// Handles both presses. With state 1 it resets, switches to 0 and returns; otherwise it stops and
// reports. Stopping after 90 ticks reports the word count with 90 seconds, and stopping before the
// first tick reports 0 seconds.
void TfrmReadSpeed::btnStartClick()
{
    if (StartTag() == 1) {
        FSeconds = 0;
        lblTimer->setText(plat::TimerText(0));
        // Counted from the text on display, so the number matches what the user actually reads.
        FWordCount = plat::PassageWordCount(mRead->toPlainText());
        btnStart->setText(QStringLiteral("Stop"));
        btnStart->setProperty(kTag, 0);
        tmrReadSpeed->start();
        return;
    }
    btnStart->setText(QStringLiteral("Start"));
    btnStart->setProperty(kTag, 1);
    // Stopped before the message is shown, so that no further tick can change FSeconds while it is
    // open. The answer is ignored, so both buttons of the message have the same effect.
    tmrReadSpeed->stop();
    plat::AskQuestion(plat::ReadingSpeedMessage(FWordCount, FSeconds), plat::pbOk | plat::pbCancel, plat::pbOk,
                      windowTitle(), plat::PromptKind::Information);
}

// FSeconds keeps its value after the stop and goes back to 0 only at the next start, so Seconds()
// still gives the last result.
void TfrmReadSpeed::tmrReadSpeedTimer()
{
    ++FSeconds;
    lblTimer->setText(plat::TimerText(FSeconds));
}
