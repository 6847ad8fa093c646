#pragma once
// "Set default search engine": orders the tool bar's search engines and ticks the default one.
// Use: SetEngines(list.GetEngines()), exec(), and after Ok hand GetEngines() to
// TSearchEngines::SaveEngines of the same list (the engines are renumbered in the dialog's order).
#include "reader/clsSearchEngines.h"

#include <QDialog>

class QListWidget;
class QListWidgetItem;
class QPushButton;

class TfrmSetDefaultSearchEngine : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetDefaultSearchEngine(QWidget *owner = nullptr);

    void SetEngines(const std::vector<TSearchEngine *> &engines); // not owned
    std::vector<TSearchEngine *> GetEngines();

    QListWidget *chkListBox = nullptr;
    QPushButton *btnMoveUp = nullptr;
    QPushButton *btnMoveDown = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnMoveUpClick();
    void btnMoveDownClick();

private:
    void chkListBoxClickCheck(QListWidgetItem *item);
    void refill(int current);
    TSearchEngineOrder m_order;
    bool m_filling = false;
};
