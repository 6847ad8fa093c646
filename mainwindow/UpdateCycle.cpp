/*
 * Holds the decisions and texts around a feed update: whether the timer may start one, what to
 * show while it runs, and what to announce and reload at its end. Days are compared as whole
 * numbers from DayNumber, both for the once-a-day check and for the date filter. Only IsNewDay and
 * StoreDailyReadList change an object passed to them; the other functions just compute a result.
 */
#include "mainwindow/UpdateCycle.h"

#include "core/Stringutils.h"
#include "core/qxPreferences.h"
#include "core/qxSmartFeeds.h"

#include <cmath>
#include <exception>

namespace plat {

bool TimerMayStartUpdate(bool updateIdle, bool dictionaryLoaded, bool wizardRunning)
{
    return updateIdle && dictionaryLoaded && !wizardRunning;
}

int DayNumber(TDateTime when)
{
    // The fraction is the time of day, so 45000.75 gives 45000. Rounding down also holds below
    // zero, where a plain cast would move towards zero.
    return static_cast<int>(std::floor(when));
}

bool IsNewDay(TqxPreferences &preferences, TDateTime now)
{
    const int today = DayNumber(now);
    // Only a later day counts, so a clock set back gives false and leaves the stored day alone.
    // Storing today at once makes a second call on the same day return false.
    const bool newDay = today > preferences.GetDownloadDay();
    if (newDay)
        preferences.SetDownloadDay(today);
    // The preferences are saved whether or not the day changed. A failed save does not alter the
    // answer, which is already decided.
    try {
        preferences.Save();
    } catch (const std::exception &) {
    }
    return newDay;
}

bool DateRangeHidesToday(bool filterOn, TDateTime from, TDateTime to, TDateTime now)
{
    if (!filterOn)
        return false;
    const int today = DayNumber(now);
    // Both ends belong to the range as whole days: with an end of 45000.0, the time 45000.9 is
    // still inside.
    return today < DayNumber(from) || today > DayNumber(to);
}

bool OfferWordsForRating(bool aborted, bool hasUpdateVocabulary, bool newDay, bool automatic)
{
    // The new day matters only for an automatic update; one started otherwise offers the words on
    // any day.
    return !aborted && hasUpdateVocabulary && (newDay || !automatic);
}

QString SynchronizedText(int feedsDone, int feedTotal, int articlesFound)
{
    return QStringLiteral("%1 of %2 feeds synchronized, %3 articles found").arg(feedsDone).arg(feedTotal).arg(articlesFound);
}

TUpdateEnd EndOfUpdate(bool scored, int newArticles, bool windowVisible, bool minimised)
{
    TUpdateEnd end;
    end.trayHint = QStringLiteral("Quillbox");
    // An update that was not scored is reported as aborted, whatever the number of new articles.
    if (!scored) {
        end.alert = QStringLiteral("&nbsp;&nbsp;<br><b>The update was<br> aborted</b><br>");
        return end;
    }
    // With no new articles, or with the window hidden or minimised, only the plain tray hint is
    // set.
    if (newArticles > 0 && windowVisible && !minimised) {
        end.trayHint = QString::number(newArticles) + QStringLiteral(" New Items");
        end.trayImage = 1;
        end.alert = QStringLiteral("&nbsp;&nbsp;<br><b>New Feeds</b><br>") + QString::number(newArticles)
                    + QStringLiteral(" new articles");
        end.reload = true;
    }
    return end;
}

bool StoreDailyReadList(TqxSmartFeeds &readLists, const QStringList &words)
{
    // Without words nothing is stored, so an existing daily list stays as it is.
    if (words.isEmpty())
        return false;
    TqxSmartFeed daily;
    daily.name = QStringLiteral("Daily");
    daily.daily = true;
    daily.dirty = true;
    for (const QString &word : words)
        daily.orwords.Add(word);
    // The new list takes over the uid of a stored daily list, so StoreFeed receives it under the
    // same identity. This has to happen before the call.
    if (TqxSmartFeed *stored = readLists.FindDaily())
        daily.uid = stored->uid;
    readLists.StoreFeed(daily);
    return true;
}

std::optional<TProgressPhase> ProgressPhaseFor(const QString &status)
{
    // The phase is recognised by the start of the status text, with case respected, so rewording a
    // status where it is produced requires the same change here.
    if (status.startsWith(QLatin1String("About to update")))
        return TProgressPhase{QStringLiteral("1/3 Synchronizing feeds"),
                              QStringLiteral("Quillbox is now synchronizing all the feeds you have subscribed to. The "
                                             "speed depends on how many feeds you have subscribed to and your Internet "
                                             "connection. "),
                              false};
    if (status.startsWith(QLatin1String("About to save")))
        return TProgressPhase{QStringLiteral("2/3 Saving and analysing"),
                              QStringLiteral("Quillbox will now save and analyse all the updated subscriptions. This step "
                                             "is necessary for Quillbox to be able to find the most appropriate articles "
                                             "for you."),
                              true};
    if (status.startsWith(QLatin1String("About to score")))
        return TProgressPhase{QStringLiteral("3/3 Scoring feeds"),
                              QStringLiteral("Quillbox is now scoring all the new articles. The score depends on past "
                                             "scores and what new words have come in. "),
                              false};
    return std::nullopt;
}

int ProgressRowFor(int workerNumber)
{
    // Workers 2 to 6 have rows of their own; any other number, such as 0 or 7, uses row 1.
    return workerNumber >= 2 && workerNumber <= 6 ? workerNumber : 1;
}

QString ShortenUrl(const QString &url, int rowWidth, const std::function<int(const QString &)> &width)
{
    // The row width must be in the same unit that the caller's measuring function returns.
    if (width(url) <= rowWidth)
        return url;
    QString text = TStringutils::ExtractDomain(url, false) + QStringLiteral("/.../") + TStringutils::GetUrlFileName(url);
    if (width(text) > rowWidth)
        text = QStringLiteral("/.../") + text;
    return text;
}

} // namespace plat

namespace plat {

QString ReadingText(const TArticleReadInfo &article)
{
    // One filled field is enough: the title "Rain" with an empty description gives "Rain. ".
    if (article.title.trimmed().isEmpty() && article.description.trimmed().isEmpty())
        return QString();
    return article.title + QStringLiteral(". ") + article.description;
}

} // namespace plat
