#pragma once
// A two-column grid of words and ratings: column 0 the word, column 1 a row of radio buttons
// ("  Very  ", "  Normal  ", ...). A table view over a model of the rows; the radio buttons are
// drawn and clicked through a delegate, so a row costs no widgets. Row 0 of the grid, as the dialogs
// count, is the header; data row r (from 1) is model row r - 1.
#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <vector>

class RatingGridModel : public QAbstractTableModel {
public:
    struct Row {
        QString word;
        int radio = -1; // -1: the row has no radio buttons
        bool bold = false;
    };

    RatingGridModel(const QStringList &headers, const QStringList &options, QObject *parent = nullptr);

    QStringList Options() const { return m_options; }
    bool wordsEditable = false;

    int RowCount() const { return static_cast<int>(m_rows.size()); } // data rows
    void SetRowCount(int count);
    void AddRow();
    void RemoveRow(int row);                                 // data row, from 1
    const Row &At(int row) const { return m_rows[row - 1]; } // data row, from 1
    void SetWord(int row, const QString &word);
    void SetRadio(int row, int radio); // -1 removes the buttons
    void SetBold(int row, bool bold);
    // Called with the data row (from 1) whose word the user edited.
    std::function<void(int row)> OnEditChange;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_headers;
    QStringList m_options;
    std::vector<Row> m_rows;
};

class TRatingGrid : public QTableView {
    Q_OBJECT
public:
    TRatingGrid(const QStringList &headers, const QStringList &options, QWidget *parent = nullptr);

    RatingGridModel &Rows() { return *m_model; }
    // The option whose button lies at x pixels into the radio cell, -1 for none.
    int OptionAt(int x) const;
    // Picks an option of a data row as a click on its button would.
    void ClickRadio(int row, int option);

    std::function<void()> OnClick;                       // any press in the grid
    std::function<void(int row, int col)> OnRightClickCell; // data row from 1

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    friend class RatingDelegate;
    QList<int> OptionWidths() const;
    RatingGridModel *m_model;
};
