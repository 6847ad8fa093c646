/*
 * Lets the user pick a style family from a combo box and a view kind from three radio buttons, and
 * shows the details of the matching style. The constructor builds the widgets and connections;
 * LoadStyles reads the families, on the first show or earlier if the caller asks. The combo box,
 * the radio buttons and LoadStyles lead to showFamily, which makes a family current and refreshes
 * labels, text and picture. m_showing is raised while code changes the list or the buttons, so
 * their change signals do not start showFamily again. The data folder and current style file must
 * be set before the load.
 */
#include "publishing/ui/formChooseStyleSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmChooseStyle::TfrmChooseStyle(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmChooseStyle"));
    setWindowTitle(QStringLiteral("Choose style"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Please choose a style for the article view"), this));
    lstStyles = new QComboBox(this);
    lstStyles->setObjectName(QStringLiteral("lstStyles"));
    layout->addWidget(lstStyles);

    auto *middle = new QHBoxLayout;
    auto *info = new QVBoxLayout;
    lblStylename = new QLabel(this);
    lblStylename->setObjectName(QStringLiteral("lblStylename"));
    QFont big = lblStylename->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 2);
    lblStylename->setFont(big);
    info->addWidget(lblStylename);
    auto *kinds = new QGroupBox(this);
    kinds->setObjectName(QStringLiteral("rgViewType"));
    auto *kindRow = new QHBoxLayout(kinds);
    // Qt makes radio buttons with the same parent exclusive, so checking one of these clears the
    // others without a QButtonGroup.
    rbOverview = new QRadioButton(QStringLiteral("Overview"), kinds);
    rbMultiview = new QRadioButton(QStringLiteral("Multiview"), kinds);
    rbSingleview = new QRadioButton(QStringLiteral("Singleview"), kinds);
    for (QRadioButton *b : {rbOverview, rbMultiview, rbSingleview})
        kindRow->addWidget(b);
    info->addWidget(kinds);
    lblAuthor = new QLabel(this);
    lblAuthor->setObjectName(QStringLiteral("lblAuthor"));
    info->addWidget(lblAuthor);
    mDescription = new QPlainTextEdit(this);
    mDescription->setObjectName(QStringLiteral("mDescription"));
    mDescription->setReadOnly(true);
    mDescription->setMaximumHeight(70);
    info->addWidget(mDescription);
    lblHeaderInfo = new QLabel(this);
    lblHeaderInfo->setObjectName(QStringLiteral("lblHeaderInfo"));
    lblBodyInfo = new QLabel(this);
    lblBodyInfo->setObjectName(QStringLiteral("lblBodyInfo"));
    lblCreated = new QLabel(this);
    lblCreated->setObjectName(QStringLiteral("lblCreated"));
    info->addWidget(lblHeaderInfo);
    info->addWidget(lblBodyInfo);
    info->addWidget(lblCreated);
    info->addStretch(1);
    middle->addLayout(info, 1);
    imgPreview = new QLabel(this);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setFixedSize(220, 180);
    imgPreview->setAlignment(Qt::AlignCenter);
    imgPreview->setFrameShape(QFrame::StyledPanel);
    middle->addWidget(imgPreview);
    layout->addLayout(middle);

    chApplyToAll = new QCheckBox(QStringLiteral("Apply this style to all  feeds"), this);
    chApplyToAll->setObjectName(QStringLiteral("chApplyToAll"));
    chApplyToAll->setChecked(true);
    layout->addWidget(chApplyToAll);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(560, 380);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Index changes made by code arrive here too, and m_showing filters them out. With Overview
    // disabled, picking row 2 calls showFamily(2, svMultiView), even if Singleview was checked
    // before.
    connect(lstStyles, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A family is shown with its overview, or its multi view where no overview may be chosen.
        if (!m_showing)
            showFamily(index, rbOverview->isEnabled() ? svOverview : svMultiView);
    });
    const auto kindChosen = [this](QRadioButton *button, int kind) {
        // One switch makes toggled fire twice, for the button going off and for the one going on.
        // Testing on leaves a single showFamily call.
        connect(button, &QRadioButton::toggled, this, [this, kind](bool on) {
            if (on && !m_showing)
                showFamily(lstStyles->currentIndex(), kind);
        });
    };
    kindChosen(rbOverview, svOverview);
    kindChosen(rbMultiview, svMultiView);
    kindChosen(rbSingleview, svSingleView);
}

// The dialog may be shown again, or the caller may have run LoadStyles already; m_loaded keeps
// both cases from reading the families and resetting the selection a second time.
void TfrmChooseStyle::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_loaded)
        LoadStyles();
}

// Called from outside, this also refreshes the details, because checking a button that was off
// fires toggled. Before the families are loaded showFamily returns at once, so only the button
// changes. Any value other than svOverview and svMultiView selects Singleview.
void TfrmChooseStyle::SetViewType(int viewKind)
{
    (viewKind == svOverview ? rbOverview : viewKind == svMultiView ? rbMultiview : rbSingleview)->setChecked(true);
}

// The state set here also decides which kind is shown when a family is picked from the list.
void TfrmChooseStyle::SetOverviewEnabled(bool on)
{
    rbOverview->setEnabled(on);
}

// With no button checked, as right after construction, the answer is svSingleView.
int TfrmChooseStyle::SelectedViewKind() const
{
    return rbOverview->isChecked() ? svOverview : rbMultiview->isChecked() ? svMultiView : svSingleView;
}

void TfrmChooseStyle::LoadStyles()
{
    m_loaded = true;
    m_families = TChooseStyle::LoadFamilies(m_dataFolder);
    // QComboBox makes the first item added to an empty list current, which would emit
    // currentIndexChanged and show family 0. The flag stays up until the index is back at -1.
    m_showing = true;
    lstStyles->clear();
    for (int i = 0; i < m_families->Count(); ++i)
        lstStyles->addItem(m_families->Item(i)->Name);
    lstStyles->setCurrentIndex(-1);
    m_showing = false;
    // kind is passed by address so that the lookup can report which view the file belongs to; a
    // match therefore replaces a view kind set earlier. The loop turns the found pointer into a
    // list row, which equals the family index because the names were added in that order. Without
    // a match no row is selected.
    int kind = svOverview;
    if (const TqxFamilyStyle *family = m_families->FindByStyleFile(m_currentStyleFile, &kind))
        for (int i = 0; i < m_families->Count(); ++i)
            if (m_families->Item(i) == family) {
                showFamily(i, kind);
                break;
            }
}

void TfrmChooseStyle::showFamily(int index, int viewKind)
{
    if (!m_families || index < 0 || index >= m_families->Count())
        return;
    // setCurrentIndex and SetViewType emit signals when they change something. Without the flag
    // each would call showFamily again, the combo box handler possibly with another view kind.
    m_showing = true;
    m_current = m_families->Item(index);
    lstStyles->setCurrentIndex(index);
    lblStylename->setText(m_current->Name);
    SetViewType(viewKind);
    const TqxQuillboxStyle &style = m_current->Style(viewKind);
    lblAuthor->setText(QStringLiteral("Author:") + style.Author);
    mDescription->setPlainText(style.Description);
    lblHeaderInfo->setText(QStringLiteral("Header font: ") + style.HeadingFont);
    lblBodyInfo->setText(QStringLiteral("Body font: ") + style.BodyFont);
    lblCreated->setText(QStringLiteral("Created: ") + style.DateCreated);
    // Only the file name of the thumbnail entry counts: "art/blue.jpg" is looked up as
    // "styles/thumbnails/blue.jpg" below the data folder. The parts are joined without a
    // separator, so m_dataFolder must end with a slash.
    const QString thumbnails = m_dataFolder + QStringLiteral("styles/thumbnails/");
    QString picture = thumbnails + QFileInfo(style.Thumbnail).fileName();
    if (style.Thumbnail.isEmpty() || !QFileInfo(picture).isFile())
        picture = thumbnails + QStringLiteral("unavailable.jpg");
    // A missing or unreadable file gives a null pixmap. Otherwise the picture is fitted into the
    // fixed 220 x 180 box with its proportions kept: 440 x 180 becomes 220 x 90.
    const QPixmap pixmap(picture);
    // Without even the stand-in picture the box says so.
    if (pixmap.isNull())
        imgPreview->setText(QStringLiteral("No preview"));
    else
        imgPreview->setPixmap(pixmap.scaled(imgPreview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_showing = false;
}

// m_current points at m_empty until a family is shown, so it can be dereferenced even when nothing
// was picked.
QString TfrmChooseStyle::GetSelectedStyleFile() const
{
    return m_current->Style(SelectedViewKind()).FilePath;
}

bool TfrmChooseStyle::GetApplyToAll() const
{
    return chApplyToAll->isChecked();
}
