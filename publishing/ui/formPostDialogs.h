#pragma once
// The post editor's three small dialogs: "Insert Picture" (TfrmInsertPicture: a picture file, its
// alternate text, alignment and size), "Alt text" (TfrmImageAltText) and "Add/edit Url"
// (TfrmAddEditLink). Made by the editor frame when needed, filled through setters, shown modally,
// read through getters after "Ok" (result 1; "Cancel" gives 2).
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TfrmInsertPicture : public QDialog {
public:
    explicit TfrmInsertPicture(QWidget *owner);

    QString GetSource() const;
    QString GetAltText() const;
    // The size handed to the caller (0: leave that attribute out) and the alignment index
    // (0 left, 1 right, 2 middle).
    int Width = 0;
    int Height = 0;
    int AlignmentIndex = 0;
    // The picture's own size once one was chosen.
    int OwnWidth = 0;
    int OwnHeight = 0;

    // Takes the file as Browse does: the source box, the preview and the sizes.
    void ChooseFile(const QString &path);
    // The file chooser of "Browse" (a test may answer it); returns the chosen path or empty.
    QString BrowseForFile();

    QLineEdit *edtPictureSource = nullptr;
    QPushButton *btnBrowse = nullptr;
    QLineEdit *edtAlternateText = nullptr;
    QComboBox *cbAlignment = nullptr;
    QSpinBox *UDWidth = nullptr;  // the width box and its up-down buttons
    QSpinBox *UDHeight = nullptr;
    QCheckBox *CheckBox1 = nullptr; // "Aspect ratio"
    QLabel *imgPreview = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    // The linked size rule: the other side in proportion, halves to the even neighbour.
    static int LinkedSize(int changed, int ownChanged, int ownOther);

private:
    void btnBrowseClick();
    void sizeChanged(bool widthChanged);
    bool m_linking = false;
};

class TfrmImageAltText : public QDialog {
public:
    explicit TfrmImageAltText(QWidget *owner);
    void SetAltText(const QString &text);
    QString GetAltText() const;

    QLineEdit *edtAltText = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};

class TfrmAddEditLink : public QDialog {
public:
    explicit TfrmAddEditLink(QWidget *owner);
    void SetTitle(const QString &text);
    QString GetUrl() const;
    // The title box, or the address when the title box is empty.
    QString GetTitle() const;

    QLineEdit *edtTitle = nullptr;
    QLineEdit *edtUrl = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};
