/*
 * Edits the title and the three word lists of a readlist. SetSmartFeed copies a source into the
 * edits through TReadListFields, and GetSmartFeed writes the edits back the same way, creating a
 * source if none was set. Typing and the Ok button alone change no source; that happens when the
 * caller asks for the result, so after Cancel it should not ask. m_source is the object being
 * edited, while m_created owns it only if it was made here.
 */
#include "reader/ui/formSmartFeed.h"

#include "core/qxSmartFeeds.h"
#include "reader/ReadListWords.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSmartFeed::TfrmSmartFeed(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSmartFeed"));
    setWindowTitle(QStringLiteral("Add/Edit Readlist"));
    auto *title = new QLabel(QStringLiteral("Readlist"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    auto *text = new QLabel(QStringLiteral("A Readlist will allow you to focus on what is important to you, you can "
                                           "specify what keywords you want the Readlist to contain"),
                            this);
    text->setWordWrap(true);
    auto make = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    edtSmartFeedName = make("edtSmartFeedName");
    edtAndWords = make("edtAndWords");
    edtOrWords = make("edtOrWords");
    edtNotWords = make("edtNotWords");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Readlist Title"), edtSmartFeedName);
    form->addRow(QStringLiteral("With all these words"), edtAndWords);
    form->addRow(QStringLiteral("With at least one of these words"), edtOrWords);
    form->addRow(QStringLiteral("Without the words"), edtNotWords);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(440, 250);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here, where TqxSmartFeedSource is a complete type, as deleting m_created requires.
TfrmSmartFeed::~TfrmSmartFeed() = default;

// The source stays the caller's and has to live until the last GetSmartFeed. Null leaves the edits
// as they are and makes the next GetSmartFeed create a source.
void TfrmSmartFeed::SetSmartFeed(TqxSmartFeedSource *source)
{
    m_source = source;
    if (!source)
        return;
    const TReadListFields fields = TReadListFields::FromSource(*source);
    edtSmartFeedName->setText(fields.title);
    edtAndWords->setText(fields.andWords);
    edtOrWords->setText(fields.orWords);
    edtNotWords->setText(fields.notWords);
}

TqxSmartFeedSource *TfrmSmartFeed::GetSmartFeed()
{
    // Runs once for a new readlist: m_source is set afterwards, so a second call updates the same
    // object instead of creating another.
    if (!m_source) {
        m_created = std::make_unique<TqxSmartFeedSource>();
        m_source = m_created.get();
    }
    // All four texts are handed over, including emptied ones, not just those that were edited.
    TReadListFields fields;
    fields.title = edtSmartFeedName->text();
    fields.andWords = edtAndWords->text();
    fields.orWords = edtOrWords->text();
    fields.notWords = edtNotWords->text();
    fields.ApplyTo(*m_source);
    return m_source;
}

std::unique_ptr<TqxSmartFeedSource> TfrmSmartFeed::TakeNewSmartFeed()
{
    // Makes sure a new source exists and holds the current texts before it is given away. If
    // SetSmartFeed supplied the source and none was created here, the texts go into that one and
    // the result is null. After the move m_source still points to the object the caller now owns,
    // so a later GetSmartFeed writes to it.
    GetSmartFeed();
    return std::move(m_created);
}
