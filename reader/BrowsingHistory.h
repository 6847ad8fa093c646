#pragma once
// The browser's two histories: the pages visited ("history.txt") and the addresses the user
// went to directly ("historyentered.txt"), kept in memory and rewritten after every change.
//
// A line: "url","title", firstVisit,visitTime,visitCount (numbers with a point, whatever the
// locale). url and title are written escaped (\\ \q \c \t \r \n for backslash, double quote,
// comma, tab, CR, LF), so that any title survives a save and a load; a backslash before any other
// character is read as itself, so files of older versions read as before.
#include "reader/TabInformation.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class THistoryItem : public TTabHistoryItem {
public:
    TDateTime firstVisit = 0;
    int32_t visitCount = 1;
    QDate day;   // the day of the last visit the entry was filed under (visit history)
    QString key; // the time of the visit it was added with (typed addresses)
};

class TBrowsingHistory {
public:
    using Items = std::vector<std::unique_ptr<THistoryItem>>;

    explicit TBrowsingHistory(const QString &folder = QString());
    void SetFolder(const QString &folder) { m_folder = folder; }
    QString Folder() const { return m_folder; }

    // Hands a visit entry to the History folder of the source tree.
    std::function<void(const THistoryItem &)> OnHistoryItem;
    // The clock (tests set it).
    std::function<TDateTime()> Now;

    void AddToHistory(const QString &url, const QString &title, TDateTime lastVisit, TDateTime firstVisit,
                      int32_t initialCount, bool countVisit);
    void AddTypedAddress(const QString &url, const QString &title, bool countVisit, TDateTime visitTime);
    // The first entry with that url (case ignored), null when none.
    static THistoryItem *FindHistoryItem(const QString &url, const Items &list);
    void LoadHistory();
    void SaveHistory() const;
    // Typed addresses, newest first; visits by count, highest first (ties: older entry first).
    QList<THistoryItem *> GetEnteredUrls() const;
    QList<THistoryItem *> GetMostVisited(int n) const;

    const Items &Visits() const { return m_visits; }
    const Items &Typed() const { return m_typed; }

    static QString FormatLine(const THistoryItem &item);
    // False when the line does not hold exactly five fields.
    static bool ParseLine(const QString &line, THistoryItem &item);

private:
    TDateTime now() const;
    bool m_typedLoaded = false;
    bool m_loading = false;
    QString m_folder;
    Items m_visits;
    Items m_typed;
};
