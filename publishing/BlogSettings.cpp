/*
 * Moves blog accounts between an XML document and account objects. Load parses the file, keeps it
 * as Document and Root and fills Blogs from it; the two then live apart, so a changed account
 * reaches the document only through a writer. Writers append under Root without looking for an
 * older element, so replacing an account takes DeleteBlog first, then AddBlog, then the save. A
 * password that cannot be decrypted travels in its stored form beside the empty one, from
 * readPassword to addPassword, so rewriting the account does not lose it.
 */
#include "publishing/BlogSettings.h"

#include "core/qxPreferences.h"
#include "platform/os/DataProtection.h"
#include "publishing/BlogValues.h"

#include <QFile>
#include <QFileInfo>

using plat::XmlNode;

namespace {

const QString kName = QStringLiteral("name");

// An empty text still makes an element. That matters on reading, where BlogReader notes a missing
// element but takes an empty one as an empty value.
XmlNode addText(XmlNode &parent, const QString &name, const QString &text)
{
    XmlNode element = parent.ownerDocument().createElement(name);
    element.setText(text);
    return parent.appendChild(element);
}

XmlNode addElement(XmlNode &parent, const QString &name)
{
    return parent.appendChild(parent.ownerDocument().createElement(name));
}

// A protected value that does not decrypt reads as empty and is handed back in its stored form.
QString readPassword(const XmlNode &element, QString &kept)
{
    // Cleared before the early returns, so a filled value afterwards means that stored text was
    // there and did not decrypt.
    kept.clear();
    if (element.getAttribute(QStringLiteral("protected")) != u"true")
        return element.text();
    // Blanks are cut only here, around Base64; the plain password returned above keeps its own, as
    // they may belong to it.
    const QString stored = element.text().trimmed();
    if (stored.isEmpty())
        return QString();
    const QString plain = plat::UnprotectFromBase64(stored);
    // addPassword never protects an empty password, so an empty result for a non-empty text counts
    // as a failure.
    if (plain.isEmpty())
        kept = stored;
    return plain;
}

// The place a damaged file is moved to: "<file>.damaged", then ".damaged-2", ...
QString damagedName(const QString &path)
{
    QString candidate = path + QStringLiteral(".damaged");
    // Stops at the first free name, so a damaged file kept earlier is not replaced: with
    // ".damaged" and ".damaged-2" present the result is ".damaged-3".
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = path + QStringLiteral(".damaged-%1").arg(n);
    return candidate;
}

// Reads the values of one "blog" element; a value that should be there and is not is noted.
class BlogReader {
public:
    BlogReader(const XmlNode &element, QStringList &warnings, const QString &blogLabel)
        : m_element(element), m_warnings(warnings), m_label(blogLabel)
    {
    }

    XmlNode node(const QString &path) const { return m_element.selectSingleNode(path); }

    // The required flag decides only whether a missing element is noted; the result is empty
    // either way. An element that is present but empty is not noted.
    QString text(const QString &path, bool required = true) const
    {
        const XmlNode found = node(path);
        if (found.isNull()) {
            if (required)
                m_warnings << QStringLiteral("%1: no \"%2\"").arg(m_label, path);
            return QString();
        }
        return found.text();
    }
    // A missing element and a text that is no number both give -1, but only the missing one leaves
    // a warning.
    int number(const QString &path) const { return plat::BlogTextToInt(text(path), -1); }

private:
    XmlNode m_element;
    QStringList &m_warnings;
    QString m_label;
};

} // namespace

TBlogSettings::TBlogSettings(const QString &folder) : Folder(folder)
{
    if (Folder.isEmpty())
        Folder = TqxPreferences::DataFolder();
    // SettingsFileName joins folder and file name without a separator, so Folder has to end in a
    // slash: "data" becomes "data/".
    if (!Folder.endsWith(u'/'))
        Folder += u'/';
    // With Root in place the writers work on a new object without a Load before them;
    // appendBlogElement throws when it is null.
    Root = Document.appendChild(Document.createElement(QStringLiteral("blogs")));
}

QString TBlogSettings::SettingsFileName() const { return Folder + QStringLiteral("blogs_setting.xml"); }

void TBlogSettings::resetDocument()
{
    // Root still points into the old document after this line, so it has to be made anew below.
    // The declaration goes in first because XML allows nothing before it.
    Document = plat::XmlDocument();
    AddXmlDeclaration(Document);
    Root = Document.appendChild(Document.createElement(QStringLiteral("blogs")));
}

QString TBlogSettings::BoolToText(bool value) { return plat::BlogBoolText(value); }

double TBlogSettings::TextToFloat(const QString &text)
{
    double value = 0;
    if (text.isEmpty() || !plat::TryBlogTextToFloat(text, value))
        return 0;
    return value;
}

void TBlogSettings::Load()
{
    // Results of an earlier Load are dropped before any return. UnprotectedPasswords is left
    // alone, as the writers fill it.
    Blogs.Clear();
    DamagedFileKeptAs.clear();
    LoadMessage.clear();
    LoadWarnings.clear();
    UnreadablePasswords.clear();
    const QString path = SettingsFileName();
    const QFileInfo info(path);
    if (!info.isFile())
        return;
    const TDateTime settingsDate = plat::DateTimeFromQDateTime(info.lastModified());

    // Parsed into a local document, so a file that fails never becomes Document; that branch puts
    // in an empty one instead.
    plat::XmlDocument loaded;
    loaded.setPreserveWhiteSpace(true); // passwords and texts keep their blanks
    const bool parsed = loaded.load(path);
    // A file that does not parse and one whose root element is not "blogs" both end as a null node
    // and share the branch below.
    const XmlNode blogs = parsed ? loaded.selectSingleNode(QStringLiteral("/blogs")) : XmlNode();
    if (blogs.isNull()) {
        // Reading this as "no accounts" would let the next save wipe every account: keep the file.
        const QString reason = parsed ? QStringLiteral("it holds no \"blogs\" element") : loaded.parseError().reason.trimmed();
        const QString aside = damagedName(path);
        // The copy is tried when the rename fails. Should both fail, DamagedFileKeptAs stays empty
        // beside a filled LoadMessage, which tells the caller that nothing was kept aside.
        if (QFile::rename(path, aside) || QFile::copy(path, aside)) {
            DamagedFileKeptAs = aside;
            LoadMessage = QStringLiteral("The blog accounts file %1 could not be read (%2). It was kept as %3; "
                                         "the blog accounts start empty.")
                              .arg(path, reason, aside);
        } else {
            LoadMessage = QStringLiteral("The blog accounts file %1 could not be read (%2), and it could not be "
                                         "kept aside as %3.")
                              .arg(path, reason, aside);
        }
        resetDocument();
        return;
    }
    // The two change together: Root must be a node of Document, because appendBlogElement makes
    // elements with one and the writers append them to the other.
    Document = loaded;
    Root = blogs;

    const plat::XmlNodeList elements = Root.selectNodes(QStringLiteral("blog"));
    for (int i = 0; i < elements.length(); ++i) {
        const XmlNode element = elements.item(i);
        const QString kind = element.getAttribute(QStringLiteral("type"));
        std::unique_ptr<TCustomBlog> blog = CreateBlogOfKind(kind);
        if (!blog) {
            LoadWarnings << QStringLiteral("blog %1: unknown kind \"%2\", passed over").arg(i + 1).arg(kind);
            continue;
        }
        TCustomBlog *added = Blogs.Add(std::move(blog));
        readBlog(element, *added, settingsDate);
        // An FTP account has two passwords, and either one unreadable puts its name on the list,
        // once even when both are.
        const auto *ftp = dynamic_cast<const TFtpBlog *>(added);
        if (!added->KeptPassword.isEmpty() || (ftp && !ftp->KeptCommentsPassword.isEmpty()))
            UnreadablePasswords << added->Name;
    }
}

void TBlogSettings::readBlog(const XmlNode &element, TCustomBlog &blog, TDateTime settingsDate)
{
    // Read straight from the node, not through the reader, so a missing name is noted once, by the
    // text() call below.
    const XmlNode nameNode = element.selectSingleNode(kName);
    const QString label = QStringLiteral("blog \"%1\"").arg(nameNode.isNull() ? QString() : nameNode.text());
    BlogReader r(element, LoadWarnings, label);
    blog.SettingsDate = settingsDate;

    blog.Name = r.text(kName);
    blog.Description = r.text(QStringLiteral("description"));
    const double lastPublished = TextToFloat(r.text(QStringLiteral("lastpublished")));
    // A missing or unreadable number has already become 0 and passes. A value such as 3000000 lies
    // above 2958466, so it is noted and read as 0.
    if (lastPublished < plat::MinDateTimeNumber || lastPublished > plat::MaxDateTimeNumber) {
        LoadWarnings << QStringLiteral("%1: \"lastpublished\" out of range, read as never").arg(label);
        blog.LastPublished = 0;
    } else {
        blog.LastPublished = lastPublished;
    }
    blog.Link = r.text(QStringLiteral("link"));
    blog.Copyright = r.text(QStringLiteral("copyright"));
    blog.Language = r.text(QStringLiteral("language"));
    // Only the exact lower-case word counts as true; a missing element or "True" reads as false.
    blog.PingEnabled = r.text(QStringLiteral("pingEnabled")) == u"true";
    blog.AuthorName = r.text(QStringLiteral("author/name"));
    blog.AuthorEmail = r.text(QStringLiteral("author/email"));

    blog.UserName = r.text(QStringLiteral("connection/username"), false);
    // Taken as a node because readPassword needs the "protected" attribute as well as the text. A
    // missing element leaves Password as it was and is not noted.
    const XmlNode password = r.node(QStringLiteral("connection/password"));
    if (!password.isNull())
        blog.Password = readPassword(password, blog.KeptPassword);
    // Only addHostedBlog writes this element, so its absence is normal for the other kinds and is
    // not noted.
    const XmlNode blogUrl = r.node(QStringLiteral("blogUrl"));
    if (!blogUrl.isNull())
        blog.BlogUrl = blogUrl.text();

    if (auto *ftp = dynamic_cast<TFtpBlog *>(&blog)) {
        // The FTP writer stores no blogUrl; the address comes from the link, and this replaces
        // whatever was read above.
        ftp->BlogUrl = ftp->Link;
        ftp->Port = r.number(QStringLiteral("connection/port"));
        ftp->InitialDir = r.text(QStringLiteral("connection/initialdir"));
        ftp->Passive = r.text(QStringLiteral("connection/passive")) == u"true";
        ftp->UseTls = r.text(QStringLiteral("connection/tls"), false) == u"true";
        ftp->HostName = r.text(QStringLiteral("connection/hostname"));
        const XmlNode comments = r.node(QStringLiteral("comments"));
        if (comments.isNull())
            LoadWarnings << QStringLiteral("%1: no \"comments\"").arg(label);
        ftp->CommentsEnabled = comments.getAttribute(QStringLiteral("enabled")) == u"true";
        ftp->CommentsEmail = r.text(QStringLiteral("comments/email"));
        ftp->CommentsPop3 = r.text(QStringLiteral("comments/pop3"));
        const XmlNode commentsPassword = r.node(QStringLiteral("comments/password"));
        if (commentsPassword.isNull())
            LoadWarnings << QStringLiteral("%1: no \"comments/password\"").arg(label);
        else
            ftp->CommentsPassword = readPassword(commentsPassword, ftp->KeptCommentsPassword);
        ftp->ItemsOnIndex = r.number(QStringLiteral("itemsonindex"));
        ftp->Template = r.text(QStringLiteral("template"));
    }

    // TFtpBlog is a TQuillboxBlog too, as writeSiteTail shows by taking it, so an FTP account runs
    // through both blocks and gets its roll and publish flags here.
    if (auto *site = dynamic_cast<TQuillboxBlog *>(&blog)) {
        site->HeaderImage = r.text(QStringLiteral("headerimage"), false);
        site->ItemsOnIndex = r.number(QStringLiteral("itemsonindex"));
        // Unlike pingEnabled, these flags accept any letter case, such as "True".
        const auto flag = [&](const QString &path) {
            return r.text(path).compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
        };
        site->PublishOpml = flag(QStringLiteral("publishopml"));
        site->PublishFavorites = flag(QStringLiteral("publishfavorites"));
        site->PublishMostRead = flag(QStringLiteral("publishmostread"));
        TBlogRoll *roll = site->EnsureBlogRoll();
        roll->Clear();
        const plat::XmlNodeList entries = element.selectNodes(QStringLiteral("blogroll/blogentry"));
        for (int i = 0; i < entries.length(); ++i) {
            BlogReader e(entries.item(i), LoadWarnings, label + QStringLiteral(" roll entry %1").arg(i + 1));
            TBlogRollEntry *entry = roll->AddEntry();
            entry->Url = e.text(QStringLiteral("url"));
            entry->SortIndex = e.number(QStringLiteral("sortindex"));
            entry->Title = e.text(QStringLiteral("title"));
        }
        site->Template = r.text(QStringLiteral("template"));
    }

    TBlogProfile &profile = blog.Profile;
    // An absent element leaves the field at the value the object was made with, where r.text()
    // would overwrite it with an empty one.
    const auto optional = [&](const QString &path, const auto &take) {
        const XmlNode node = r.node(path);
        if (!node.isNull())
            take(node.text());
    };
    optional(QStringLiteral("profile/age"), [&](const QString &t) { profile.Age = plat::BlogTextToInt(t, -1); });
    // A text that is no number gives -1, which the cast to uint8_t turns into 255.
    optional(QStringLiteral("profile/gender"),
             [&](const QString &t) { profile.Gender = uint8_t(plat::BlogTextToInt(t, -1)); });
    // The writer puts the text in a CDATA section, which the serializer splits where the text holds
    // "]]>": the whole element text is the value.
    optional(QStringLiteral("profile/aboutme"), [&](const QString &t) { profile.AboutMe = t; });
    optional(QStringLiteral("profile/location"), [&](const QString &t) { profile.Location = t; });
    optional(QStringLiteral("profile/interests"), [&](const QString &t) { profile.Interests = t; });
    optional(QStringLiteral("profile/nickname"), [&](const QString &t) { profile.NickName = t; });
    optional(QStringLiteral("profile/url"), [&](const QString &t) { profile.Url = t; });
    profile.Gps.Longitude = TextToFloat(r.text(QStringLiteral("profile/gps/longitude"), false));
    profile.Gps.Latitude = TextToFloat(r.text(QStringLiteral("profile/gps/latitude"), false));
}

XmlNode TBlogSettings::appendBlogElement(const QString &kind)
{
    if (Root.isNull())
        throw plat::EXmlError(QStringLiteral("The blog accounts document has no \"blogs\" element"));
    // Made but not yet attached: the writers append it to Root as their last step, so an exception
    // midway leaves no half-written account in the document.
    XmlNode element = Document.createElement(QStringLiteral("blog"));
    element.setAttribute(QStringLiteral("type"), kind);
    return element;
}

// name, lastpublished, [blogUrl], link, description, copyright, [headerimage], author, language,
// pingEnabled
void TBlogSettings::writeCommon(XmlNode &element, const TCustomBlog &blog, bool withBlogUrl, bool withHeaderImage)
{
    addText(element, kName, blog.Name);
    addText(element, QStringLiteral("lastpublished"), plat::BlogDateTimeText(blog.LastPublished));
    if (withBlogUrl)
        addText(element, QStringLiteral("blogUrl"), blog.BlogUrl);
    addText(element, QStringLiteral("link"), blog.Link);
    addText(element, QStringLiteral("description"), blog.Description);
    addText(element, QStringLiteral("copyright"), blog.Copyright);
    // The cast below is unchecked, so the flag may be set only for an object that really is a
    // TQuillboxBlog; addHostedBlog is the caller that sets it.
    if (withHeaderImage)
        addText(element, QStringLiteral("headerimage"), static_cast<const TQuillboxBlog &>(blog).HeaderImage);
    XmlNode author = addElement(element, QStringLiteral("author"));
    addText(author, kName, blog.AuthorName);
    addText(author, QStringLiteral("email"), blog.AuthorEmail);
    addText(element, QStringLiteral("language"), blog.Language);
    addText(element, QStringLiteral("pingEnabled"), BoolToText(blog.PingEnabled));
}

// itemsonindex, blogroll, profile, publishopml, publishmostread, publishfavorites
void TBlogSettings::writeSiteTail(XmlNode &element, const TQuillboxBlog &blog)
{
    addText(element, QStringLiteral("itemsonindex"), QString::number(blog.ItemsOnIndex));
    if (blog.BlogRoll) {
        XmlNode roll = addElement(element, QStringLiteral("blogroll"));
        for (int i = 0; i < blog.BlogRoll->Count(); ++i) {
            const TBlogRollEntry *entry = blog.BlogRoll->GetItem(i);
            // An entry whose address has fewer than two characters is left out, so it is gone
            // after the next Load.
            if (entry->Url.size() <= 1)
                continue;
            XmlNode e = addElement(roll, QStringLiteral("blogentry"));
            addText(e, QStringLiteral("title"), entry->Title);
            addText(e, QStringLiteral("sortindex"), QString::number(entry->SortIndex));
            addText(e, QStringLiteral("url"), entry->Url);
        }
    }
    const TBlogProfile &p = blog.Profile;
    XmlNode profile = addElement(element, QStringLiteral("profile"));
    addText(profile, QStringLiteral("age"), QString::number(p.Age));
    addText(profile, QStringLiteral("gender"), QString::number(p.Gender));
    XmlNode about = addElement(profile, QStringLiteral("aboutme"));
    about.appendChild(Document.createCDATASection(p.AboutMe));
    XmlNode gps = addElement(profile, QStringLiteral("gps"));
    // Not dates: the date-time form is used because it writes a decimal point whatever the locale,
    // which TextToFloat reads back.
    addText(gps, QStringLiteral("longitude"), plat::BlogDateTimeText(p.Gps.Longitude));
    addText(gps, QStringLiteral("latitude"), plat::BlogDateTimeText(p.Gps.Latitude));
    addText(profile, QStringLiteral("location"), p.Location);
    addText(profile, QStringLiteral("interests"), p.Interests);
    addText(profile, QStringLiteral("url"), p.Url);
    addText(profile, QStringLiteral("nickname"), p.NickName);
    addText(element, QStringLiteral("publishopml"), BoolToText(blog.PublishOpml));
    addText(element, QStringLiteral("publishmostread"), BoolToText(blog.PublishMostRead));
    addText(element, QStringLiteral("publishfavorites"), BoolToText(blog.PublishFavorites));
}

// Written protected for the user; an empty password stays an empty element, or the stored form
// of one that could not be read here. A password that cannot be protected is never written in
// clear: the element stays as it was stored (or empty) and the account is named for the user.
void TBlogSettings::addPassword(XmlNode &parent, const QString &password, const QString &kept,
                                const QString &blogName)
{
    XmlNode element = parent.ownerDocument().createElement(QStringLiteral("password"));
    // Set in each case, also for an empty or kept text, because the mark tells readPassword to
    // decrypt and not to take the text as a plain password.
    element.setAttribute(QStringLiteral("protected"), QStringLiteral("true"));
    // A new password wins over the kept form, which is written only when the new one is empty or
    // cannot be protected.
    if (!password.isEmpty()) {
        try {
            element.setText(plat::ProtectToBase64(password));
        } catch (const plat::EDataProtectionError &) {
            if (!kept.isEmpty())
                element.setText(kept);
            // AddFtpBlog calls this twice under one name, for the connection and for the comments;
            // the account is listed once.
            if (!UnprotectedPasswords.contains(blogName))
                UnprotectedPasswords << blogName;
        }
    } else if (!kept.isEmpty()) {
        element.setText(kept);
    }
    parent.appendChild(element);
}

void TBlogSettings::AddFtpBlog(const TFtpBlog &blog)
{
    XmlNode element = appendBlogElement(QStringLiteral("ftp"));
    writeCommon(element, blog, false, false);
    XmlNode connection = addElement(element, QStringLiteral("connection"));
    addText(connection, QStringLiteral("hostname"), blog.HostName);
    addText(connection, QStringLiteral("port"), QString::number(blog.Port));
    addText(connection, QStringLiteral("initialdir"), blog.InitialDir);
    addText(connection, QStringLiteral("passive"), BoolToText(blog.Passive));
    if (blog.UseTls) // written only when asked for: older files and readers stay as they were
        addText(connection, QStringLiteral("tls"), BoolToText(true));
    addText(connection, QStringLiteral("username"), blog.UserName);
    addPassword(connection, blog.Password, blog.KeptPassword, blog.Name);
    addText(element, QStringLiteral("template"), blog.Template);
    XmlNode comments = addElement(element, QStringLiteral("comments"));
    comments.setAttribute(QStringLiteral("enabled"), BoolToText(blog.CommentsEnabled));
    addText(comments, QStringLiteral("email"), blog.CommentsEmail);
    addPassword(comments, blog.CommentsPassword, blog.KeptCommentsPassword, blog.Name);
    addText(comments, QStringLiteral("pop3"), blog.CommentsPop3);
    writeSiteTail(element, blog);
    Root.appendChild(element);
}

void TBlogSettings::addHostedBlog(const QString &kind, const TQuillboxBlog &blog)
{
    // The hosted kinds differ only in the type attribute, from which Load picks the class through
    // CreateBlogOfKind.
    XmlNode element = appendBlogElement(kind);
    writeCommon(element, blog, true, true);
    XmlNode connection = addElement(element, QStringLiteral("connection"));
    addText(connection, QStringLiteral("username"), blog.UserName);
    addPassword(connection, blog.Password, blog.KeptPassword, blog.Name);
    addText(element, QStringLiteral("template"), blog.Template);
    writeSiteTail(element, blog);
    Root.appendChild(element);
}

void TBlogSettings::AddQuillboxBlog(const TAtomQuillboxBlog &blog)
{
    addHostedBlog(QStringLiteral("quillbox"), blog);
}

// Written like a hosted blog, the elements the reader takes for this kind: an account whose writer
// wrote nothing would vanish from the file at its next rewrite.
void TBlogSettings::AddAtomApiBlog(const TAtomAPIBlog &blog)
{
    addHostedBlog(QStringLiteral("atom"), blog);
}

void TBlogSettings::AddBloggerBlog(const TBloggerBlog &blog)
{
    XmlNode element = appendBlogElement(QStringLiteral("blogger"));
    writeCommon(element, blog, false, false);
    XmlNode connection = addElement(element, QStringLiteral("connection"));
    addText(connection, QStringLiteral("username"), blog.UserName);
    addPassword(connection, blog.Password, blog.KeptPassword, blog.Name);
    Root.appendChild(element);
}

void TBlogSettings::AddBlog(const TCustomBlog &blog)
{
    // The casts are unchecked and rely on Kind() naming the object's real class.
    switch (blog.Kind()) {
    case TBlogKind::Ftp: AddFtpBlog(static_cast<const TFtpBlog &>(blog)); return;
    case TBlogKind::AtomQuillbox: AddQuillboxBlog(static_cast<const TAtomQuillboxBlog &>(blog)); return;
    case TBlogKind::AtomAPI: AddAtomApiBlog(static_cast<const TAtomAPIBlog &>(blog)); return;
    case TBlogKind::Blogger: AddBloggerBlog(static_cast<const TBloggerBlog &>(blog)); return;
    // These two have no writer; the exception below tells the caller that nothing was written.
    case TBlogKind::Custom:
    case TBlogKind::Quillbox: break;
    }
    throw Exception(QStringLiteral("The blog \"%1\" is of no kind the accounts file keeps").arg(blog.Name));
}

void TBlogSettings::DeleteBlog(const QString &name)
{
    if (Root.isNull())
        return;
    const plat::XmlNodeList elements = Root.selectNodes(QStringLiteral("blog"));
    for (int i = 0; i < elements.length(); ++i) {
        const XmlNode element = elements.item(i);
        bool match = false;
        // Direct children only, so the author's name does not count. Walking them by hand allows
        // names and texts to be compared without regard to case, which an XPath name test does
        // not: "diary" finds "Diary".
        for (XmlNode child = element.firstChild(); !child.isNull() && !match; child = child.nextSibling())
            match = child.nodeType() == plat::XmlNodeType::Element
                    && child.nodeName().compare(kName, Qt::CaseInsensitive) == 0
                    && child.text().compare(name, Qt::CaseInsensitive) == 0;
        if (match)
            Root.removeChild(element);
    }
}

void TBlogSettings::SetQuillboxBlogPassword(const QString &userName, const QString &password)
{
    for (int i = 0; i < Blogs.Count(); ++i) {
        auto *hosted = dynamic_cast<TAtomQuillboxBlog *>(Blogs.GetItem(i));
        // KeptPassword stays as it is, because addPassword prefers a non-empty new password. The
        // file changes only after the account is written again and saved.
        if (hosted && hosted->UserName.compare(userName, Qt::CaseInsensitive) == 0)
            hosted->Password = password;
    }
}
