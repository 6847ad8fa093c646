#pragma once
// TBlogSettings: the blog accounts file "blogs_setting.xml" in the data folder.
//
//   <blogs>
//     <blog type="ftp|blogger|atom|quillbox"><name/><lastpublished/>...</blog>
//   </blogs>
//
// Load reads the file into Blogs; the Add... writers append one account's element to the document,
// DeleteBlog removes an account's elements, and SaveToFile writes the document. Passwords are kept
// protected for the user (platform/os/DataProtection.h): <password protected="true">Base64</password>;
// a password element without that mark holds a plain password from an older file and is read as
// it is, to be written protected the next time its account is written.
//
// A file that does not parse (or has no "blogs" element) is moved aside to
// "blogs_setting.xml.damaged" (".damaged-2", ... when taken) before anything can overwrite it;
// DamagedFileKeptAs and LoadMessage tell the caller, and the document starts empty.
#include "core/CustomXML.h"
#include "publishing/Blogs.h"

#include <QString>
#include <QStringList>

class TBlogSettings : public TCustomXML {
public:
    // An empty "blogs" document over the given data folder (ending in "/"); empty: the program's
    // data folder.
    explicit TBlogSettings(const QString &folder = QString());

    // Reads the accounts file into Blogs (emptied first). A missing file gives no accounts and no
    // message. An account whose element lacks something it should hold is still read (missing
    // values stay empty or 0) and noted in LoadWarnings; an element of an unknown kind is passed
    // over (and stays in the document); the accounts after either are read.
    void Load();

    void AddFtpBlog(const TFtpBlog &blog);
    void AddQuillboxBlog(const TAtomQuillboxBlog &blog);
    void AddBloggerBlog(const TBloggerBlog &blog);
    void AddAtomApiBlog(const TAtomAPIBlog &blog);
    // The writer of the account's kind.
    void AddBlog(const TCustomBlog &blog);

    // Removes every "blog" element with a "name" child (name and text compared without regard to
    // case) equal to the name. Blogs is not touched; nothing is saved.
    void DeleteBlog(const QString &name);

    // Every hosted-blog account of that user (case ignored) gets the password; the document is not
    // touched.
    void SetQuillboxBlogPassword(const QString &userName, const QString &password);

    static QString BoolToText(bool value);
    // 0 for an empty text or one that is no number.
    static double TextToFloat(const QString &text);

    // The data folder + "blogs_setting.xml".
    QString SettingsFileName() const;

    plat::XmlNode Root; // "blogs"
    TBlogs Blogs;
    QString Folder;

    // After Load: where a damaged file was moved, and the message for the user; empty otherwise.
    QString DamagedFileKeptAs;
    QString LoadMessage;
    QStringList LoadWarnings;
    // After Load: the accounts whose stored password could not be read here (kept as stored).
    QStringList UnreadablePasswords;
    // After the writers: the accounts whose new password could not be protected (the key file
    // cannot be read or made) and was therefore not written.
    QStringList UnprotectedPasswords;

private:
    void resetDocument();
    plat::XmlNode appendBlogElement(const QString &kind);
    void writeCommon(plat::XmlNode &element, const TCustomBlog &blog, bool withBlogUrl, bool withHeaderImage);
    void writeSiteTail(plat::XmlNode &element, const TQuillboxBlog &blog);
    void addPassword(plat::XmlNode &parent, const QString &password, const QString &kept, const QString &blogName);
    void addHostedBlog(const QString &kind, const TQuillboxBlog &blog);
    void readBlog(const plat::XmlNode &element, TCustomBlog &blog, TDateTime settingsDate);
};
