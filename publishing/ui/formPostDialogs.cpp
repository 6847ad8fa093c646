/*
 * Builds three small dialogs that share one row of buttons. "Ok" ends a dialog with 1 and "Cancel"
 * with 2; closing the window by other means gives QDialog's own 0, so callers test for 1. The two
 * text dialogs just pass their boxes through. The picture dialog also loads the chosen file for
 * its preview and can keep its two spin boxes in proportion to the picture's own size; the caller
 * reads the outcome from public fields.
 */
#include "publishing/ui/formPostDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Creates the two buttons as children of the dialog and hands them back through the references.
// done ends exec with the given number and hides the dialog, which leaves its controls readable
// afterwards.
void addButtons(QDialog *dialog, QBoxLayout *layout, QPushButton *&ok, QPushButton *&cancel)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    ok = new QPushButton(QStringLiteral("Ok"), dialog);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->done(1); });
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(2); });
}

} // namespace

// ---------------------------------------------------------------- Insert Picture

TfrmInsertPicture::TfrmInsertPicture(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmInsertPicture"));
    setWindowTitle(QStringLiteral("Insert Picture"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *fields = new QVBoxLayout;
    auto *form = new QFormLayout;
    auto *sourceRow = new QHBoxLayout;
    edtPictureSource = new QLineEdit(this);
    edtPictureSource->setObjectName(QStringLiteral("edtPictureSource"));
    btnBrowse = new QPushButton(QStringLiteral("Browse"), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    sourceRow->addWidget(edtPictureSource, 1);
    sourceRow->addWidget(btnBrowse);
    form->addRow(QStringLiteral("Picture source:"), sourceRow);
    edtAlternateText = new QLineEdit(this);
    edtAlternateText->setObjectName(QStringLiteral("edtAlternateText"));
    form->addRow(QStringLiteral("Alternate Text:"), edtAlternateText);
    fields->addLayout(form);

    auto *groups = new QHBoxLayout;
    auto *layoutGroup = new QGroupBox(QStringLiteral("Layout"), this);
    auto *layoutForm = new QFormLayout(layoutGroup);
    cbAlignment = new QComboBox(layoutGroup);
    cbAlignment->setObjectName(QStringLiteral("cbAlignment"));
    // The order of the entries matters, because the index itself is passed on as the alignment;
    // inserting or sorting entries would change its meaning.
    cbAlignment->addItems({QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Middle")});
    layoutForm->addRow(QStringLiteral("Alignment:"), cbAlignment);
    groups->addWidget(layoutGroup);
    auto *sizeGroup = new QGroupBox(QStringLiteral("Size"), this);
    auto *sizeForm = new QFormLayout(sizeGroup);
    UDWidth = new QSpinBox(sizeGroup);
    UDWidth->setObjectName(QStringLiteral("edtWidth"));
    UDHeight = new QSpinBox(sizeGroup);
    UDHeight->setObjectName(QStringLiteral("edtHeight"));
    // The range also limits values set by code, so ChooseFile reads the boxes back after setting
    // them. It is set before the signals are connected further down, so building the dialog runs
    // no size linking.
    for (QSpinBox *box : {UDWidth, UDHeight}) {
        box->setRange(0, 1000);
        box->setSingleStep(10);
        box->setValue(0);
    }
    sizeForm->addRow(QStringLiteral("Width:"), UDWidth);
    sizeForm->addRow(QStringLiteral("Height:"), UDHeight);
    CheckBox1 = new QCheckBox(QStringLiteral("Aspect ratio"), sizeGroup);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    sizeForm->addRow(CheckBox1);
    groups->addWidget(sizeGroup);
    fields->addLayout(groups);
    top->addLayout(fields, 1);

    auto *preview = new QGroupBox(QStringLiteral("Preview image"), this);
    preview->setObjectName(QStringLiteral("pnlPreview"));
    auto *previewLayout = new QVBoxLayout(preview);
    imgPreview = new QLabel(preview);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setToolTip(QStringLiteral("Preview of current image"));
    imgPreview->setAlignment(Qt::AlignCenter);
    imgPreview->setFixedSize(140, 140);
    previewLayout->addWidget(imgPreview);
    top->addWidget(preview);
    layout->addLayout(top);
    addButtons(this, layout, btnOk, btnCancel);

    connect(btnBrowse, &QPushButton::clicked, this, [this] { btnBrowseClick(); });
    connect(cbAlignment, &QComboBox::currentIndexChanged, this, [this](int index) { AlignmentIndex = index; });
    // valueChanged fires for each keystroke and for setValue as well, so sizeChanged also runs
    // while a number is still being typed: 4, 40, 400.
    connect(UDWidth, &QSpinBox::valueChanged, this, [this] { sizeChanged(true); });
    connect(UDHeight, &QSpinBox::valueChanged, this, [this] { sizeChanged(false); });
}

QString TfrmInsertPicture::GetSource() const
{
    return edtPictureSource->text();
}

QString TfrmInsertPicture::GetAltText() const
{
    return edtAlternateText->text();
}

QString TfrmInsertPicture::BrowseForFile()
{
    return QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QString(),
                                        QStringLiteral("Pictures (*.jpg *.jpeg *.png *.gif *.bmp);;All files (*)"));
}

void TfrmInsertPicture::btnBrowseClick()
{
    const QString path = BrowseForFile();
    if (!path.isEmpty())
        ChooseFile(path);
}

// Puts the path in the source box even when the picture cannot be read; the preview is then
// cleared and the sizes become 0, since a null image measures 0 by 0.
void TfrmInsertPicture::ChooseFile(const QString &path)
{
    edtPictureSource->setText(path);
    QImageReader reader(path);
    const QImage picture = reader.read();
    imgPreview->setPixmap(picture.isNull() ? QPixmap()
                                           : QPixmap::fromImage(picture.scaled(imgPreview->size(), Qt::KeepAspectRatio,
                                                                               Qt::SmoothTransformation)));
    OwnWidth = Width = picture.width();
    OwnHeight = Height = picture.height();
    // The boxes clamp to 0..1000; with "Aspect ratio" the height follows the clamped width.
    m_linking = true;
    // With the ratio on, a 1600 by 1200 picture sets the width box to 1000, its upper limit, and
    // the height to 1000 * 1200 / 1600 = 750. The second call uses the box's value and not Width,
    // because the box has already clamped it. With the ratio off each side is clamped alone, which
    // gives 1000 by 1000.
    UDWidth->setValue(Width);
    UDHeight->setValue(CheckBox1->isChecked() && OwnWidth != 0 ? LinkedSize(UDWidth->value(), OwnWidth, OwnHeight)
                                                               : Height);
    Width = UDWidth->value();
    Height = UDHeight->value();
    m_linking = false;
}

// Computes changed * ownOther / ownChanged in double, so the product cannot overflow an int.
// nearbyint rounds halves to even in the default rounding mode: with own sizes 2 and 1, a change
// to 5 gives 2.5 and so 2, while 7 gives 3.5 and so 4. An own size of 0 has no proportion and
// yields 0.
int TfrmInsertPicture::LinkedSize(int changed, int ownChanged, int ownOther)
{
    if (ownChanged == 0)
        return 0;
    return int(std::nearbyint(double(changed) * ownOther / ownChanged));
}

// Lets the other box follow a change in one. For an 800 by 600 picture a width of 400 sets the
// height to 300. Setting that box raises its own signal and calls this method again; m_linking is
// still true then, so the nested call changes no box and the two do not chase each other. Without
// a picture the own size is 0 and nothing is linked.
void TfrmInsertPicture::sizeChanged(bool widthChanged)
{
    if (CheckBox1->isChecked() && !m_linking && (widthChanged ? OwnWidth : OwnHeight) != 0) {
        m_linking = true;
        if (widthChanged)
            UDHeight->setValue(LinkedSize(UDWidth->value(), OwnWidth, OwnHeight));
        else
            UDWidth->setValue(LinkedSize(UDHeight->value(), OwnHeight, OwnWidth));
        Width = UDWidth->value();
        Height = UDHeight->value();
    }
    m_linking = false;
}

// ---------------------------------------------------------------- Alt text

TfrmImageAltText::TfrmImageAltText(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmImageAltText"));
    setWindowTitle(QStringLiteral("Alt text"));
    setWindowFlag(Qt::Tool);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Set or edit the image \"alt\" text"), this));
    edtAltText = new QLineEdit(this);
    edtAltText->setObjectName(QStringLiteral("edtAltText"));
    edtAltText->setMinimumWidth(260);
    layout->addWidget(edtAltText);
    addButtons(this, layout, btnOk, btnCancel);
}

void TfrmImageAltText::SetAltText(const QString &text)
{
    edtAltText->setText(text);
}

QString TfrmImageAltText::GetAltText() const
{
    return edtAltText->text();
}

// ---------------------------------------------------------------- Add/edit Url

TfrmAddEditLink::TfrmAddEditLink(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAddEditLink"));
    setWindowTitle(QStringLiteral("Add/edit Url"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edtTitle = new QLineEdit(this);
    edtTitle->setObjectName(QStringLiteral("edtTitle"));
    edtTitle->setMinimumWidth(280);
    form->addRow(QStringLiteral("Title"), edtTitle);
    edtUrl = new QLineEdit(this);
    edtUrl->setObjectName(QStringLiteral("edtUrl"));
    edtUrl->setPlaceholderText(QStringLiteral("http://"));
    form->addRow(QStringLiteral("Url"), edtUrl);
    layout->addLayout(form);
    addButtons(this, layout, btnOk, btnCancel);
}

void TfrmAddEditLink::SetTitle(const QString &text)
{
    edtTitle->setText(text);
}

QString TfrmAddEditLink::GetUrl() const
{
    return edtUrl->text();
}

QString TfrmAddEditLink::GetTitle() const
{
    return edtTitle->text().isEmpty() ? edtUrl->text() : edtTitle->text();
}
