#pragma once
// The text import of feed addresses: TImportThread checks one address per line (optionally
// reading each channel's title and format) and reports every line to the main thread;
// TImportRows keeps the checked lines for the dialog's grid and saves them as feed
// subscriptions of one category.
#include "core/store/MainDBThread.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class TCustomStorage;

// Type codes of a checked line.
enum TImportType : uint8_t { itRSS = 0, itAtom = 1, itRDF = 2, itOther = 3, itError = 4 };
QString ImportTypeText(uint8_t type); // "RSS", "Atom", "RDF", "Unknown", "Error"

struct TImportLine {
    QString url;
    QString title;
    QString version;
    uint8_t type = itOther;
};

// One line checked: without reading the channel its type is "other" with no title; read, a line
// that does not load is an error, else the channel gives title, version and kind.
TImportLine CheckImportLine(const QString &line, bool readChannel);

class TImportThread : public TMainDBThread {
public:
    using TLineEvent = std::function<void(TImportThread *sender, const TImportLine &line, int lineCount, int lineNumber)>;

    // Created suspended; set Lines, ReadChannel and the events, then Start().
    TImportThread();
    ~TImportThread() override;

    QStringList Lines;
    bool ReadChannel = true;
    // Called on the main thread for each line, in order (line numbers from 1).
    TLineEvent OnLine;

protected:
    void Execute() override;
};

// The grid's rows: "Url", "Title", "Version", "Type", one row per checked line and one empty row
// always last.
class TImportRows : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void Reset();
    void Append(const TImportLine &line);
    const std::vector<TImportLine> &Lines() const { return m_lines; }

    // Saves every listed line as a feed subscription of the category (title: the line's title, or
    // its address when blank), in order; lines of type "Error" and lines whose trimmed address has
    // 5 characters or fewer are left out. Answers the number stored.
    int Save(TCustomStorage &store, int32_t categoryId) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<TImportLine> m_lines;
};
