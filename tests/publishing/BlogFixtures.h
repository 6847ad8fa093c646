/*
 * Fills a blog account of whichever kind it is given, then compares it with the copy read back
 * from storage. The first helper decorates texts with characters that are hard to store, the
 * second puts them into the account, and the third checks the copy field by field. The comparison
 * is not plain equality: it also encodes which fields an FTP or Blogger account drops or replaces.
 * A field added to an account class needs a value in the filler and a check in the comparison, or
 * its loss goes unnoticed.
 */
#pragma once
// Accounts filled with awkward values in every field, and a field-by-field comparison.
#include "publishing/Blogs.h"

#include <QString>
#include <gtest/gtest.h>

namespace blogtest {

// Text that trips XML writers: markup, entities, a CDATA end, non-Latin letters, blanks at the ends.
inline QString awkward(const QString &base)
{
    // The blank at both ends exposes a reader that trims. The literal "&amp;" must come back as
    // five characters, not as "&", and "]]>" would end a CDATA section early if written as it is.
    return " " + base + QString::fromUtf8(" <b>&amp; \"q\" 'a' ]]> Ærøskøbing 東京 Ωμέγα</b> ");
}

inline void fill(TCustomBlog &blog, const QString &name)
{
    blog.Name = name;
    blog.Link = "http://blog.example/" + name + "/";
    blog.AuthorEmail = "ann@example.org";
    blog.AuthorName = awkward("Ann");
    blog.Description = awkward("About");
    blog.Language = "nb-NO";
    blog.Copyright = QString::fromUtf8("© 2008 Ann");
    blog.UserName = "ann";
    blog.Password = QString::fromUtf8("pa<ss>&wörd ]]> ");
    // Noon on 22 February 2008: the whole part counts days and .5 is half a day. The fraction is
    // exact in binary, so the value itself adds no rounding.
    blog.LastPublished = 39500.5;
    blog.PingEnabled = true;
    blog.BlogUrl = "http://hosted.example/" + name;
    blog.Profile.Age = 30;
    blog.Profile.Gender = 1;
    blog.Profile.Url = "http://ann.example/?a=1&b=2";
    blog.Profile.Location = QString::fromUtf8("Tromsø");
    blog.Profile.Interests = awkward("boats");
    blog.Profile.Gps.Latitude = 69.6496;
    blog.Profile.Gps.Longitude = -18.956;
    blog.Profile.AboutMe = "line one\nline two with ]]> inside and <tags> & ]]]]> twice";
    blog.Profile.NickName = QString::fromUtf8("アン");
    // The two casts are separate tests, not alternatives: an FTP blog is also a TQuillboxBlog and
    // gets both sets of fields.
    if (auto *site = dynamic_cast<TQuillboxBlog *>(&blog)) {
        site->ItemsOnIndex = 15;
        site->PublishOpml = true;
        site->PublishMostRead = false;
        site->PublishFavorites = true;
        site->Template = "classic.templ";
        site->HeaderImage = "header.png";
        // A new account has no blog roll, so it is created here. expectSame reads the written roll
        // without a null check and relies on this.
        TBlogRoll *roll = site->EnsureBlogRoll();
        TBlogRollEntry *a = roll->AddEntry();
        a->Title = awkward("Friend");
        a->Url = "http://friend.example/?x=1&y=2";
        a->SortIndex = 2;
        TBlogRollEntry *b = roll->AddEntry();
        b->Title = "Hidden";
        b->Url = "http://hidden.example/";
        // The list order gives sort indexes 2, 0. A reader that sorted the entries would fail the
        // comparison by position.
        b->SortIndex = 0;
    }
    if (auto *ftp = dynamic_cast<TFtpBlog *>(&blog)) {
        ftp->Passive = true;
        ftp->Port = 2121;
        ftp->HostName = "ftp.example.org";
        ftp->InitialDir = "/www/blog";
        ftp->CommentsEnabled = true;
        ftp->CommentsPassword = "mail&pass";
        ftp->CommentsPop3 = "pop.example.org";
        ftp->CommentsEmail = "comments@example.org";
    }
}

// What the file keeps of each kind.
inline void expectSame(const TCustomBlog &written, const TCustomBlog &read)
{
    // Adds the kind to failure messages, since one test may run this for several kinds. A failed
    // ASSERT below leaves this function but not the test that called it.
    SCOPED_TRACE(written.KindKey().toStdString());
    EXPECT_EQ(read.Kind(), written.Kind());
    EXPECT_EQ(read.Name, written.Name);
    EXPECT_EQ(read.Link, written.Link);
    EXPECT_EQ(read.AuthorEmail, written.AuthorEmail);
    EXPECT_EQ(read.AuthorName, written.AuthorName);
    EXPECT_EQ(read.Description, written.Description);
    EXPECT_EQ(read.Language, written.Language);
    EXPECT_EQ(read.Copyright, written.Copyright);
    EXPECT_EQ(read.UserName, written.UserName);
    EXPECT_EQ(read.Password, written.Password);
    EXPECT_DOUBLE_EQ(read.LastPublished, written.LastPublished);
    EXPECT_EQ(read.PingEnabled, written.PingEnabled);
    if (written.Kind() == TBlogKind::Ftp)
        EXPECT_EQ(read.BlogUrl, written.Link); // an FTP blog is published at its link
    else if (written.Kind() == TBlogKind::Blogger)
        EXPECT_EQ(read.BlogUrl, "");
    else
        EXPECT_EQ(read.BlogUrl, written.BlogUrl);

    const TBlogProfile &w = written.Profile;
    const TBlogProfile &r = read.Profile;
    if (written.Kind() == TBlogKind::Blogger) {
        EXPECT_EQ(r.Age, 0); // a Blogger account keeps no profile
        EXPECT_EQ(r.AboutMe, "");
    } else {
        EXPECT_EQ(r.Age, w.Age);
        EXPECT_EQ(r.Gender, w.Gender);
        EXPECT_EQ(r.Url, w.Url);
        EXPECT_EQ(r.Location, w.Location);
        EXPECT_EQ(r.Interests, w.Interests);
        EXPECT_DOUBLE_EQ(r.Gps.Latitude, w.Gps.Latitude);
        EXPECT_DOUBLE_EQ(r.Gps.Longitude, w.Gps.Longitude);
        EXPECT_EQ(r.AboutMe, w.AboutMe);
        EXPECT_EQ(r.NickName, w.NickName);
    }

    const auto *ws = dynamic_cast<const TQuillboxBlog *>(&written);
    const auto *rs = dynamic_cast<const TQuillboxBlog *>(&read);
    // Both objects must belong to the family or neither, otherwise rs could be null where it is
    // used below.
    ASSERT_EQ(ws != nullptr, rs != nullptr);
    if (ws) {
        EXPECT_EQ(rs->ItemsOnIndex, ws->ItemsOnIndex);
        EXPECT_EQ(rs->PublishOpml, ws->PublishOpml);
        EXPECT_EQ(rs->PublishMostRead, ws->PublishMostRead);
        EXPECT_EQ(rs->PublishFavorites, ws->PublishFavorites);
        EXPECT_EQ(rs->Template, ws->Template);
        // An FTP account reads back without its header image, even though fill gave it one.
        EXPECT_EQ(rs->HeaderImage, written.Kind() == TBlogKind::Ftp ? QString() : ws->HeaderImage);
        ASSERT_TRUE(rs->BlogRoll);
        // The loop takes its limit from the written roll, so the counts must match before items
        // are fetched from the read one.
        ASSERT_EQ(rs->BlogRoll->Count(), ws->BlogRoll->Count());
        for (int i = 0; i < ws->BlogRoll->Count(); ++i) {
            EXPECT_EQ(rs->BlogRoll->GetItem(i)->Title, ws->BlogRoll->GetItem(i)->Title);
            EXPECT_EQ(rs->BlogRoll->GetItem(i)->Url, ws->BlogRoll->GetItem(i)->Url);
            EXPECT_EQ(rs->BlogRoll->GetItem(i)->SortIndex, ws->BlogRoll->GetItem(i)->SortIndex);
        }
    }
    const auto *wf = dynamic_cast<const TFtpBlog *>(&written);
    const auto *rf = dynamic_cast<const TFtpBlog *>(&read);
    if (wf) {
        ASSERT_TRUE(rf);
        EXPECT_EQ(rf->Passive, wf->Passive);
        EXPECT_EQ(rf->UseTls, wf->UseTls);
        EXPECT_EQ(rf->Port, wf->Port);
        EXPECT_EQ(rf->HostName, wf->HostName);
        EXPECT_EQ(rf->InitialDir, wf->InitialDir);
        EXPECT_EQ(rf->CommentsEnabled, wf->CommentsEnabled);
        EXPECT_EQ(rf->CommentsPassword, wf->CommentsPassword);
        EXPECT_EQ(rf->CommentsPop3, wf->CommentsPop3);
        EXPECT_EQ(rf->CommentsEmail, wf->CommentsEmail);
    }
}

} // namespace blogtest
