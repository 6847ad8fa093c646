#pragma once
// What the blog account editor and the set-up wizard decide without widgets: how typed addresses,
// FTP folders, languages and numbers become account fields, and which required fields fail.
#include <QString>
#include <QStringList>

#include <vector>

namespace blog_rules {

// The language box: an empty item, then "code name" for each language.
const QStringList &LanguageItems();

// A typed FTP or Blogger address as the account's link: "/" added at the end, "http://" put in
// front when "http" appears nowhere (in any case: "HTTP://x" is an address already); an empty
// text stays empty.
QString NormaliseLink(const QString &typed);
// A hosted blog's link: trimmed, "/" added at the end when missing.
QString HostedLink(const QString &typed);
// The hosted blog's address: "http://" + user + "." + the host part of the link; the old address
// when the link has no host part.
QString HostedBlogAddress(const QString &userName, const QString &link, const QString &oldAddress);
// "\" becomes "/"; empty becomes "/"; otherwise one "/" at each end.
QString NormaliseFtpDirectory(const QString &typed);

// The stored language from the chosen item's first two characters and the country box.
QString LanguageFromChoice(const QString &item, const QString &country);
// The item to select (-1 for none) and the country-code text for a stored language.
struct LanguageChoice {
    int item = -1;
    QString country;
    bool hasCountry = false;
};
LanguageChoice ChoiceFromLanguage(const QString &stored, const QStringList &items);

// Lenient numbers: 0 (or 0.0) for an empty text or one that is no number.
int LenientInt(const QString &text);
double LenientFloat(const QString &text);

// One failed required field: the box to tint (its object name) and the report line.
struct Failure {
    QString box;
    QString line;
};
struct FtpFields {
    QString name, blogAddress, userName, hostName, description, country;
    int port = 0;
};
std::vector<Failure> CheckFtpFields(const FtpFields &f);
struct HostedFields {
    QString name, link, country, userName;
};
std::vector<Failure> CheckHostedFields(const HostedFields &f);

} // namespace blog_rules
