#pragma once
// TfrmQuickPublish: "Quick Publish". Turns the snippets chosen in the snippet list into new,
// unpublished posts of one blog in one step; they then wait in the post store until the user
// publishes them with "Publish Blog(s)...". The caller adds each snippet with the post content it
// prepared (its quotation), shows the dialog modally and, after OK, calls PublishSnippets.
#include "core/model/BlogItem.h"

#include <QDialog>
#include <QList>
#include <QPair>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class TCustomBlog;

class TfrmQuickPublish : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQuickPublish(QWidget *owner = nullptr);
    ~TfrmQuickPublish() override;

    QString DataFolder; // ends in "/"
    // (post content, snippet) in the order the posts are made.
    QList<QPair<QString, TGrabData>> Snippets;

    // The blogs of the accounts file into cmbxBlogs, the first chosen. Without any blog: asks
    // whether to set one up now (BlogSettingsWanted after Yes) and closes the dialog.
    void FillBlogs();
    bool BlogSettingsWanted() const { return m_wantsSettings; }
    // One new post per snippet for the chosen blog, written into the post store. Store failures
    // pass to the caller. Answers the number of posts written.
    int PublishSnippets();

    // A post's title: the snippet's title, trimmed; without one, the first five words of its text.
    static QString SnippetTitle(const TGrabData &snippet);

    QLabel *lblInfo = nullptr;
    QComboBox *cmbxBlogs = nullptr;
    QPushButton *btnPublish = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::vector<std::unique_ptr<TCustomBlog>> m_blogs; // copies: name, address, author
    bool m_wantsSettings = false;
};
