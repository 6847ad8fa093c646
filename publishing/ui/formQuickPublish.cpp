/*
 * Loads the blogs into a combo box each time the dialog is shown and turns the chosen row back
 * into a blog when the posts are made. Pressing Publish only accepts the dialog; nothing is
 * written until PublishSnippets runs, so the dialog must still exist then. DataFolder has to be
 * set before the show, because both the blog settings and the post store are opened from it.
 */
#include "publishing/ui/formQuickPublish.h"

#include "core/Stringutils.h"
#include "platform/ui/Prompter.h"
#include "publishing/BlogSettings.h"
#include "publishing/Blogs.h"
#include "publishing/PublishItem.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmQuickPublish::TfrmQuickPublish(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmQuickPublish"));
    setWindowTitle(QStringLiteral("Quick Publish"));
    setModal(true);
    resize(400, 140);
    auto *layout = new QVBoxLayout(this);
    lblInfo = new QLabel(QStringLiteral("Choose a blog and click publish to add a new entry to your blog"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    layout->addWidget(lblInfo);
    cmbxBlogs = new QComboBox(this);
    cmbxBlogs->setObjectName(QStringLiteral("cmbxBlogs"));
    layout->addWidget(cmbxBlogs);
    layout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnPublish = new QPushButton(QStringLiteral("Publish"), this);
    btnPublish->setObjectName(QStringLiteral("btnPublish"));
    btnPublish->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnPublish);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnPublish, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here, where TCustomBlog is a complete type; the header only forward-declares it, and the
// unique_ptrs in m_blogs need the full type to delete it.
TfrmQuickPublish::~TfrmQuickPublish() = default;

void TfrmQuickPublish::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FillBlogs();
}

// Row i of the combo box and m_blogs[i] are the same blog, which PublishSnippets relies on. Both
// are cleared first, so showing the dialog again does not double the entries.
void TfrmQuickPublish::FillBlogs()
{
    cmbxBlogs->clear();
    m_blogs.clear();
    {
        TBlogSettings settings(DataFolder);
        settings.Load();
        for (int i = 0; i < settings.Blogs.Count(); ++i) {
            const TCustomBlog *blog = settings.Blogs.GetItem(i);
            // The copy outlives the settings object, which ends with this block. Fields not
            // assigned here keep the defaults of a new TCustomBlog.
            auto copy = std::make_unique<TCustomBlog>();
            copy->Name = blog->Name;
            copy->Link = blog->Link;
            copy->AuthorName = blog->AuthorName;
            copy->AuthorEmail = blog->AuthorEmail;
            cmbxBlogs->addItem(copy->Name);
            m_blogs.push_back(std::move(copy));
        }
    }
    if (!m_blogs.empty()) {
        cmbxBlogs->setCurrentIndex(0);
        return;
    }
    // Each answer closes the dialog; only Yes sets the flag.
    m_wantsSettings = plat::AskQuestion(QStringLiteral("No blog specified! Do you want to specify one now?"),
                                        plat::pbYes | plat::pbNo | plat::pbCancel, plat::pbYes, QString(),
                                        plat::PromptKind::Information)
                      == plat::mrYes;
    // Closed once the show has finished; the caller opens the blog settings after Yes.
    QMetaObject::invokeMethod(this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
}

QString TfrmQuickPublish::SnippetTitle(const TGrabData &snippet)
{
    const QString title = snippet.title.trimmed();
    if (!title.isEmpty())
        return title;
    // With a blank title, the text "one two three four five six" gives "one two three four five";
    // a shorter text is used whole, and an empty one gives an empty title.
    const TStringList words = TStringutils::SplitString(snippet.text, QStringLiteral(" "), true, false);
    QStringList first;
    for (int i = 0; i < words.Count() && i < 5; ++i)
        first << words[i];
    return first.join(u' ').trimmed();
}

int TfrmQuickPublish::PublishSnippets()
{
    const int chosen = cmbxBlogs->currentIndex();
    // The index is -1 while the combo box is empty.
    if (chosen < 0 || chosen >= int(m_blogs.size()))
        return 0;
    TCustomBlog *blog = m_blogs[size_t(chosen)].get();
    TPublishItems items;
    items.Folder = DataFolder;
    int written = 0;
    for (const auto &[content, snippet] : Snippets) {
        TPublishItem *post = items.Add(std::make_unique<TPublishItem>()); // a new key, made now
        post->Content = content;
        // A snippet always has its date; one without keeps the post's own (now), so the post
        // does not land in a month file of 1899.
        if (snippet.date > 0)
            post->DateCreated = snippet.date;
        post->Title = SnippetTitle(snippet);
        post->Published = false;
        post->Modified = false;
        post->Comments.reset();
        post->Blog = blog;
        // Posts are saved one at a time: if the third save throws, the first two have already gone
        // through and no count is returned.
        items.SavePost(post);
        ++written;
    }
    return written;
}
