/*
 * Holds a post's comments in a vector of unique_ptr, so the pointers that AddComment and GetItem
 * hand out stay valid while the vector grows and end with Delete or Clear. A comment that arrives
 * without a positive number gets one from CommentIdFor.
 */
#include "publishing/BlogComments.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <QRandomGenerator>

TBlogComment *TBlogComments::AddComment(const QString &authorName, const QString &authorEmail,
                                        const QString &authorUrl, bool published, int32_t commentId,
                                        const QString &dateCreated, const QString &url, const QString &body)
{
    auto comment = std::make_unique<TBlogComment>();
    comment->AuthorName = authorName;
    comment->AuthorEmail = authorEmail;
    comment->AuthorUrl = authorUrl;
    comment->Published = published;
    comment->CommentId = commentId > 0 ? commentId : CommentIdFor(plat::Now());
    comment->DateCreated = dateCreated;
    comment->Url = url;
    comment->Body = body;
    m_comments.push_back(std::move(comment));
    return m_comments.back().get();
}

TBlogComment *TBlogComments::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_comments[size_t(index)].get();
}

void TBlogComments::Delete(int index)
{
    // Called for its range check alone: it throws before erase can run on a bad index. Later
    // comments move down by one index.
    GetItem(index);
    m_comments.erase(m_comments.begin() + index);
}

int32_t TBlogComments::CommentIdFor(TDateTime now)
{
    const qint64 day = plat::Trunc(now);
    const int random = int(QRandomGenerator::global()->bounded(1000, 9999)); // 1000 to 9998
    bool ok = false;
    // The digits are joined as text, not added: a five-digit day gives nine digits, at most
    // 999999998, which int32_t holds.
    const int32_t id = (QString::number(day) + QString::number(random)).toInt(&ok);
    // Past the year 7700 the joined digits no longer fit; the random part alone still numbers it.
    return ok ? id : random;
}
