// The preferences command: the dialog over the form's settings, and what the running window takes
// over from the settings once the dialog closes with OK.
#include "mainwindow/ui/Form1.h"

#include "core/qxPreferences.h"
#include "feeds/VocaBase.h"
#include "mainwindow/FormLoading.h"
#include "mainwindow/ui/formCalendar.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formPreferences.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include <algorithm>

// Adds the preferences action to the window and the Tools menu, and carries the settings from the
// dialog into the running window. Triggering the action runs the dialog on the shared settings
// object; any result but Accepted ends there. On OK, ApplyPreferences loads the settings again and
// pushes them to lists, browser, calendars and timers, so no restart is needed for these.
void TForm1::buildPreferencesCommand()
{
    aPreferences = new QAction(QStringLiteral("Show Preferences..."), this);
    aPreferences->setObjectName(QStringLiteral("aPreferences"));
    aPreferences->setToolTip(QStringLiteral("Change preferences"));
    connect(aPreferences, &QAction::triggered, this, &TForm1::aPreferencesExecute);
    if (mnuTools)
        mnuTools->addAction(aPreferences);
}

bool TForm1::vocabularyInUse() const
{
    // The update's threads and the page analyser read the base while they run.
    return FUpdateRunning || FAnalyser != nullptr;
}

void TForm1::aPreferencesExecute()
{
    if (!FPreferences)
        return;
    TfrmPreferences dialog(this);
    dialog.Settings = FPreferences.get();
    dialog.DataFolder = GetDataFolder();
    dialog.OnViewVocaBase = [this] { ShowVocaBaseViewer(); };
    dialog.OnAddWords = [this] { return ShowAddWords(); };
    // Loading is skipped while the update or the analyser reads the base, since it would change
    // the data under them.
    if (FVocaBase && !vocabularyInUse())
        FVocaBase->LoadFromFile();
    const int result = OnShowPreferences ? OnShowPreferences(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    ApplyPreferences();
    // The use check is repeated because an update may have started while the dialog's event loop
    // ran.
    if (dialog.GetVocabularyChanged() && FVocaBase && !vocabularyInUse())
        FVocaBase->LoadFromFile();
}

// FPreferences must be set: it is dereferenced unchecked, and aPreferencesExecute returns early
// without it.
void TForm1::ApplyPreferences()
{
    TqxPreferences &prefs = *FPreferences;
    prefs.Load();
    applyArticleSettings();
    applyListColours();
    ApplyGridFont();
    ShowFocusBorders(prefs.GetShowFocus());
    if (mainBrowser) {
        // The info panel follows "quillboxpanel" (its View menu switch), not the dialog's hidden
        // "showinfopanel", which would hide the panel on every OK.
        mainBrowser->SetShowInfoPanel(prefs.GetQuillboxPanel());
        mainBrowser->SetPreferences(FPreferences.get());
        // Seconds to milliseconds, at least one second: 0 gives 1000, 3 gives 3000.
        mainBrowser->tmrPreviewUrl->setInterval(std::max(1, prefs.GetPreviewDelay()) * 1000);
    }

    // Starts from the window's font, so an empty family or a size of 0 keeps the window's value.
    QFont calendarFont = font();
    if (!prefs.GetCalendarFontFamily().isEmpty())
        calendarFont.setFamily(prefs.GetCalendarFontFamily());
    if (prefs.GetCalendarFontSize() > 0)
        calendarFont.setPointSize(prefs.GetCalendarFontSize());
    for (TfrmCalendar *calendar : FCalendars)
        calendar->setFont(calendarFont);
    if (frmCalendar)
        frmCalendar->SetAutoResize(prefs.GetCalendarResize());
    LayoutCalendars();

    // The lower bound avoids a zero interval, with which a QTimer fires on every pass of the event
    // loop.
    tmrDownloadNewFeeds->setInterval(std::max(1, plat::MinutesInterval(prefs.GetNewFeedsIntervall())));
    // While the wizard runs, only the interval changes; the timer is neither started nor stopped
    // here.
    if (!FWizardRunning) {
        if (prefs.GetNewFeedsIntervall() != 0)
            tmrDownloadNewFeeds->start();
        else
            tmrDownloadNewFeeds->stop();
    }
    tmrCheckForComments->setInterval(std::max(1, plat::MinutesInterval(prefs.GetCommentCheckInterval())));
    if (prefs.GetCommentCheckInterval() != 0)
        tmrCheckForComments->start();
    else
        tmrCheckForComments->stop();
    // This setting is used directly as milliseconds, unlike the minutes above; zero or less falls
    // back to 1800000, half an hour.
    trmShareData->setInterval(prefs.GetShareInterval() > 0 ? prefs.GetShareInterval() : 1800000);
    if (prefs.GetShareData())
        trmShareData->start();
    else
        trmShareData->stop();
}
