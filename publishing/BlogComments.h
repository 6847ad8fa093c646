#pragma once
// The comments of one post.
#include "platform/rtl/DateTime.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TBlogComment {
public:
    QString Body;
    QString Url; // the comment's key: its address at its server, or the key the mail reader makes
    QString AuthorName;
    QString AuthorEmail;
    QString DateCreated; // as the source gave it
    int32_t CommentId = 0;
    bool Published = false;
    QString AuthorUrl;
};

class TBlogComments {
public:
    TBlogComments() = default;
    TBlogComments(const TBlogComments &) = delete;
    TBlogComments &operator=(const TBlogComments &) = delete;

    // Appends a comment; a CommentId of 0 or less gets a number made from the clock.
    TBlogComment *AddComment(const QString &authorName, const QString &authorEmail, const QString &authorUrl,
                             bool published, int32_t commentId, const QString &dateCreated, const QString &url,
                             const QString &body);
    // Raises for an index out of range.
    TBlogComment *GetItem(int index) const;
    int Count() const { return int(m_comments.size()); }
    void Delete(int index);
    void Clear() { m_comments.clear(); }

    // The number of a comment made at that moment: the whole day number followed by a random
    // number from 1000 to 9998 (day 46005 and 1234 give 460051234).
    static int32_t CommentIdFor(TDateTime now);

private:
    std::vector<std::unique_ptr<TBlogComment>> m_comments;
};
