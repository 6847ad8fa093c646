/*
 * Turns feed addresses into grid rows and then into stored sources. The thread runs
 * CheckImportLine on one entry after another and hands each result to OnLine, whose handler can
 * pass it on to Append; Save later walks the collected rows. The model does no locking of its own,
 * so its rows belong to the main thread.
 */
#include "reader/ImportRows.h"

#include "core/model/qxBaseSource.h"
#include "core/store/CustomStorage.h"
#include "feeds/qxRDF.h"

QString ImportTypeText(uint8_t type)
{
    switch (type) {
    case itRSS:
        return QStringLiteral("RSS");
    case itAtom:
        return QStringLiteral("Atom");
    case itRDF:
        return QStringLiteral("RDF");
    case itError:
        return QStringLiteral("Error");
    default:
        return QStringLiteral("Unknown");
    }
}

TImportLine CheckImportLine(const QString &line, bool readChannel)
{
    TImportLine result;
    result.url = line;
    if (!readChannel)
        return result;
    // The feed reader gets the trimmed address, while result.url keeps the line as it was entered.
    TqxRDF feed(line.trimmed());
    if (feed.ErrorCode != 0) {
        result.type = itError;
        return result;
    }
    const std::unique_ptr<TChannelInfo> channel = feed.GetChannelInfo();
    if (!channel) {
        result.type = itError;
        return result;
    }
    result.title = channel->title;
    result.version = channel->version;
    // Kinds up to fkRDF are used directly as type codes, so their numbering has to match
    // TImportType.
    result.type = channel->kind <= fkRDF ? channel->kind : uint8_t(itOther);
    return result;
}

TImportThread::TImportThread() : TMainDBThread(true) {}

TImportThread::~TImportThread()
{
    // Execute tests Terminated() between lines, so this wait can last as long as the check in
    // progress.
    Terminate();
    if (Started() && !Finished())
        WaitFor();
}

void TImportThread::Execute()
{
    const int count = Lines.size();
    for (int i = 0; i < count && !Terminated(); ++i) {
        TImportLine line;
        // A check that throws costs its own line alone: it is reported as itError and the loop
        // goes on.
        try {
            line = CheckImportLine(Lines[i], ReadChannel);
        } catch (...) {
            line.url = Lines[i];
            line.type = itError;
        }
        Synchronize([&] {
            if (OnLine)
                OnLine(this, line, count, i + 1);
        });
    }
}

void TImportRows::Reset()
{
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

void TImportRows::Append(const TImportLine &line)
{
    // The old empty row takes the new line and a fresh empty row is inserted below it. With no
    // lines yet, row is 0: the view is told that row 1 appears, then that row 0 changed.
    const int row = int(m_lines.size());
    beginInsertRows(QModelIndex(), row + 1, row + 1);
    m_lines.push_back(line);
    endInsertRows();
    emit dataChanged(index(row, 0), index(row, 3));
}

int TImportRows::Save(TCustomStorage &store, int32_t categoryId) const
{
    int stored = 0;
    for (const TImportLine &line : m_lines) {
        // "a.com" has 5 characters and is skipped; "ab.com" has 6 and is stored.
        if (line.type == itError || line.url.trimmed().size() <= 5)
            continue;
        TqxBlogSource source;
        source.title = line.title.trimmed().isEmpty() ? line.url : line.title;
        source.url = line.url;
        source.categoryID = categoryId;
        int32_t id = 0;
        store.SaveSource(&source, id);
        ++stored;
    }
    return stored;
}

int TImportRows::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_lines.size()) + 1; }

int TImportRows::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 4; }

QVariant TImportRows::data(const QModelIndex &index, int role) const
{
    // The empty last row has no entry in m_lines, so it must be turned away before the lookup.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(m_lines.size()))
        return QVariant();
    const TImportLine &line = m_lines[index.row()];
    switch (index.column()) {
    case 0:
        return line.url;
    case 1:
        return line.title;
    case 2:
        return line.version;
    default:
        return ImportTypeText(line.type);
    }
}

QVariant TImportRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const headers[] = {"Url", "Title", "Version", "Type"};
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < 4)
        return QString::fromLatin1(headers[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}
