#pragma once
// "Import...": feed addresses from a text file, one per line, checked in a worker thread and saved
// as feed subscriptions of a chosen category.
// Use: SetCategories(names with their category ids as objects), Store = the store, exec(). The
// check runs once per dialog ("Import"); "Save" stores the listed lines and the dialog stays open.
#include <QDialog>
#include <memory>

namespace Ui {
class frmImport;
}
class TCustomStorage;
class TImportRows;
class TImportThread;
class TStringList;
struct TImportLine;

class TfrmImport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImport(QWidget *owner = nullptr);
    ~TfrmImport() override;

    void SetCategories(const TStringList &categories);
    TCustomStorage *Store = nullptr; // not owned

    void btnImportClick();
    void btnSaveClick();
    // Reads the file into lines; raises EFOpenError when it cannot be read.
    QStringList ImportFile(const QString &fileName) const;
    // True once the check has ended.
    bool ImportDone() const { return m_done; }

    std::unique_ptr<Ui::frmImport> ui;
    std::unique_ptr<TImportRows> rows;

private:
    void btnBrowseClick();
    void StartImport(const QStringList &lines);
    void LineImported(const TImportLine &line, int lineCount, int lineNumber);
    std::unique_ptr<TImportThread> m_thread;
    bool m_done = false;
};
