#pragma once
// The user's blog accounts: one object per configured blog, of four kinds, in a TBlogs collection,
// each with its author profile and, for the kinds whose site the program builds or hosts, a blog
// roll. The accounts file (BlogSettings.h) reads and writes them.
//
//   TCustomBlog                 every account
//     TQuillboxBlog             the site family: site options and a blog roll
//       TFtpBlog                "ftp": a static site mirrored by FTP
//       TAtomAPIBlog            "atom": an Atom API account
//       TAtomQuillboxBlog       "quillbox": a blog hosted by the maker's web service
//     TBloggerBlog              "blogger": a Blogger blog
#include "platform/rtl/DateTime.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TBlogs;

// A coordinate pair; both 0 when not given.
class TGPSCoord {
public:
    double Latitude = 0;
    double Longitude = 0;
};

// "male" for 0, "female" for 1, "secret" for 2; any other value leaves the text as it was.
void GenderToText(uint8_t gender, QString &text);

class TBlogProfile {
public:
    int32_t Age = 0;    // -1 when the stored text is no number
    uint8_t Gender = 0; // 0 male, 1 female, 2 not told
    QString Url;
    QString Location;
    QString Interests;
    TGPSCoord Gps;
    QString AboutMe;
    QString NickName;
};

class TBlogRollEntry {
public:
    int32_t SortIndex = 0; // 0 or less: not published
    QString Url;           // one character or none: not written to the accounts file
    QString Title;
};

class TBlogRoll {
public:
    TBlogRollEntry *AddEntry(); // empty title and address, sort index 0
    TBlogRollEntry *GetItem(int index) const; // raises for an index out of range
    int Count() const { return int(m_entries.size()); }
    void Clear() { m_entries.clear(); }
    void Delete(int index);

private:
    std::vector<std::unique_ptr<TBlogRollEntry>> m_entries;
};

// The kinds, as the accounts file names them in the "type" attribute.
enum class TBlogKind { Custom, Quillbox, Ftp, AtomAPI, AtomQuillbox, Blogger };

class TCustomBlog {
public:
    TCustomBlog() = default;
    virtual ~TCustomBlog() = default;
    TCustomBlog(const TCustomBlog &) = delete;
    TCustomBlog &operator=(const TCustomBlog &) = delete;

    virtual TBlogKind Kind() const { return TBlogKind::Custom; }
    // "ftp", "blogger", "atom", "quillbox"; empty for the two bases.
    QString KindKey() const;
    // True for TQuillboxBlog and its three descendants.
    bool IsSiteFamily() const;

    QString Name; // compared without regard to letter case
    QString Link;
    QString AuthorEmail;
    QString AuthorName;
    QString Description;
    QString Language;
    QString Copyright;
    QString UserName;
    QString Password; // plain in memory only; the accounts file keeps it protected
    // A stored password that does not decrypt here (the key was lost, the file is another user's):
    // its stored form, written back unchanged while Password stays empty, so that it is not lost.
    QString KeptPassword;
    TDateTime LastPublished = 0; // 0: never
    bool PingEnabled = false;
    TBlogProfile Profile;
    TDateTime SettingsDate = 0; // the accounts file's modification time when read from it
    QString BlogUrl;

    TBlogs *Collection = nullptr; // the collection holding the account, when it is in one
};

class TQuillboxBlog : public TCustomBlog {
public:
    TBlogKind Kind() const override { return TBlogKind::Quillbox; }
    // The roll, made when missing.
    TBlogRoll *EnsureBlogRoll();

    int32_t ItemsOnIndex = 0; // -1 when the stored text is no number
    std::unique_ptr<TBlogRoll> BlogRoll; // absent until first needed
    bool PublishOpml = false;
    bool PublishMostRead = false;
    bool PublishFavorites = false;
    QString Template;
    QString HeaderImage;
};

class TFtpBlog : public TQuillboxBlog {
public:
    TBlogKind Kind() const override { return TBlogKind::Ftp; }

    bool Passive = false;
    bool UseTls = false; // explicit TLS (AUTH TLS) for the login and the data
    int32_t Port = 0; // -1 when the stored text is no number
    QString HostName;
    QString InitialDir;
    bool CommentsEnabled = false;
    QString CommentsPassword; // plain in memory only
    QString KeptCommentsPassword; // as KeptPassword
    QString CommentsPop3;
    QString CommentsEmail;
};

class TAtomAPIBlog : public TQuillboxBlog {
public:
    TBlogKind Kind() const override { return TBlogKind::AtomAPI; }
};

class TAtomQuillboxBlog : public TQuillboxBlog {
public:
    TBlogKind Kind() const override { return TBlogKind::AtomQuillbox; }

    // Link + "profile/" and Link + "roll/", set by the account editor; not kept in the file.
    QString ProfileUrl;
    QString RollUrl;
};

class TBloggerBlog : public TCustomBlog {
public:
    TBlogKind Kind() const override { return TBlogKind::Blogger; }
};

// A new account of the kind named by the key (compared without regard to case); null for an
// unknown key.
std::unique_ptr<TCustomBlog> CreateBlogOfKind(const QString &kindKey);

// The accounts; owns them.
class TBlogs {
public:
    TBlogs() = default;
    TBlogs(const TBlogs &) = delete;
    TBlogs &operator=(const TBlogs &) = delete;

    template <class TBlog>
    TBlog *Add()
    {
        return static_cast<TBlog *>(Add(std::make_unique<TBlog>()));
    }
    TCustomBlog *Add(std::unique_ptr<TCustomBlog> blog);

    // The account at the index; null for an index out of range.
    TCustomBlog *GetItem(int index) const;
    int Count() const { return int(m_blogs.size()); }
    void Clear() { m_blogs.clear(); }
    void Delete(int index);
    std::unique_ptr<TCustomBlog> Extract(int index);
    int IndexOf(const TCustomBlog *blog) const;
    // The first account of that name (letter case ignored); null when none.
    TCustomBlog *FindByName(const QString &name) const;

private:
    std::vector<std::unique_ptr<TCustomBlog>> m_blogs;
};
