#pragma once
// TfrmPublishItems: the "Publish Items" dialog. It lists every post of the post store with a
// check box (ticked: the post changed since its blog was last published), and publishes blog by
// blog (publishing/PublishRun.h) on a worker thread, so that the window keeps painting and Cancel
// stays usable; progress comes back to the window through its event loop. What the run published
// is recorded in the post store and the accounts file on the window's thread when it ends.
//
// The caller creates it, calls SetLocalXml with a loaded store, SetDataFolder and SetPreferences,
// shows it modally and releases it afterwards.
#include "platform/rtl/DateTime.h"
#include "publishing/PublishRun.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QThread;
class QTreeView;
class TBlogSettings;
class TLocalXML;
class TPublishItem;
class TPublishItemsModel;
class TqxPreferences;

class TfrmPublishItems : public QDialog {
    Q_OBJECT

public:
    explicit TfrmPublishItems(QWidget *parent = nullptr);
    ~TfrmPublishItems() override;

    void SetLocalXml(TLocalXML *store);
    void SetDataFolder(const QString &folder);
    void SetPreferences(TqxPreferences *preferences);

    // Handlers with the names the form's controls bind to.
    void FormShow();
    void vrtlPublishHeaderClick(int column);
    void btnPublishClick();
    void btnPublishAllClick();
    void btnCancelClick();
    void btnUnSelectClick();
    void btnSelectAllClick();
    void btnModifiedOnlyClick();

    // The posts in the list's present order and their ticks.
    std::vector<TStaticSite::TPost> Posts() const;
    void SetTicked(int row, bool ticked);
    bool Running() const { return m_worker != nullptr; }
    // The run's settings the dialog hands on (the ping service is a setting; tests point it and the
    // FTP certificates at their own servers).
    TPublishRun &Run() { return *m_run; }

    QTreeView *vrtlPublish = nullptr;
    QLabel *lblItemProgress = nullptr;
    QLabel *lblProgress = nullptr;
    QProgressBar *itemProgress = nullptr;
    QProgressBar *progress = nullptr;
    QPushButton *btnPublish = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnPublishAll = nullptr;
    QCheckBox *chkRepublish = nullptr;
    QMenu *pmnPublish = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void PublishSelected();
    void runFinished(std::vector<TPublishBlogResult> results);

    TLocalXML *m_store = nullptr;
    TqxPreferences *m_preferences = nullptr;
    QString m_dataFolder;
    std::unique_ptr<TBlogSettings> m_settings;
    std::unique_ptr<TPublishItemsModel> m_model;
    std::unique_ptr<TPublishRun> m_run;
    QThread *m_worker = nullptr;
    bool m_republishAll = false;
    bool m_closeWhenDone = false;
    int m_sortColumn = 4;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
};
