#pragma once
// The feed finder's results: every feed found once, with its favorite's category and a tick;
// after "Save" each ticked row shows whether its subscription was made.
#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

class TDiscoveredFeeds : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Saved { No, Ok, Failed };
    struct Row {
        bool ticked = false;
        QString address;
        QString category;
        Saved saved = Saved::No;
    };
    using QAbstractTableModel::QAbstractTableModel;

    // Adds the feeds not listed yet, each with the category; answers how many were new.
    int AddFeeds(const QStringList &feeds, const QString &category);
    const Row &At(int row) const { return m_rows.at(row); }
    int Count() const { return int(m_rows.size()); }
    void SetTicked(int row, bool ticked);
    void SetSaved(int row, Saved saved);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    std::vector<Row> m_rows;
    QStringList m_found; // sorted: every address listed
};
