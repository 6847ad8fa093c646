#pragma once
// TfrmChooseStyle: "Choose style". The user picks a reading-style family and a view kind; the
// dialog shows the style's description, fonts, author, date and preview picture. The caller sets
// the data folder, the style file in use, the view kind and whether "Overview" may be chosen;
// after OK it reads the chosen style file and "Apply this style to all  feeds".
#include "publishing/ChooseStyle.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TfrmChooseStyle : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChooseStyle(QWidget *owner = nullptr);

    void SetDataFolder(const QString &folder) { m_dataFolder = folder; }
    void SetCurrentStyleFile(const QString &path) { m_currentStyleFile = path; }
    void SetViewType(int viewKind);
    void SetOverviewEnabled(bool on);
    // Fills the families and selects the one of the current style file (the dialog does this when
    // shown).
    void LoadStyles();
    QString GetSelectedStyleFile() const;
    bool GetApplyToAll() const;
    int SelectedViewKind() const;

    QComboBox *lstStyles = nullptr;
    QLabel *lblStylename = nullptr;
    QRadioButton *rbOverview = nullptr; // the radio group rgViewType
    QRadioButton *rbMultiview = nullptr;
    QRadioButton *rbSingleview = nullptr;
    QLabel *lblAuthor = nullptr;
    QPlainTextEdit *mDescription = nullptr;
    QLabel *lblHeaderInfo = nullptr;
    QLabel *lblBodyInfo = nullptr;
    QLabel *lblCreated = nullptr;
    QLabel *imgPreview = nullptr;
    QCheckBox *chApplyToAll = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showFamily(int index, int viewKind);
    QString m_dataFolder;
    QString m_currentStyleFile;
    std::unique_ptr<TqxFamilyStyles> m_families;
    TqxFamilyStyle m_empty;
    const TqxFamilyStyle *m_current = &m_empty;
    bool m_loaded = false;
    bool m_showing = false;
};
