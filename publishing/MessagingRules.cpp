#include "publishing/MessagingRules.h"

#include "core/Stringutils.h"

namespace messaging_rules {

QString DeriveSubject(const QString &html)
{
    TStringutils utils;
    QString text = utils.StripHtmlTags(html);
    if (text.trimmed().toLower().startsWith(QLatin1String("found at"))) {
        const int at = int(text.indexOf(QLatin1String("found at"), 0, Qt::CaseInsensitive));
        text.remove(at, 8);
    }
    QString head = text.left(200).trimmed();
    head.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QString subject;
    for (const QString &word : head.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (subject.length() >= 60)
            break;
        if (word.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
            word.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
            continue;
        subject += word + QLatin1Char(' ');
    }
    return subject.trimmed();
}

bool IsServiceAddress(const QString &address, const QString &serviceDomain)
{
    const int at = int(address.indexOf(QLatin1Char('@')));
    return at < 0 || address.mid(at + 1).trimmed().compare(serviceDomain, Qt::CaseInsensitive) == 0;
}

QString WithServiceDomain(const QString &text, const QString &serviceDomain)
{
    return text.contains(QLatin1Char('@')) ? text : text + QLatin1Char('@') + serviceDomain;
}

QStringList GroupsOf(const QStringList &items, const QString &text)
{
    QStringList groups = items;
    if (text.compare(QLatin1String("<none>"), Qt::CaseInsensitive) != 0)
        groups << text;
    groups.removeDuplicates();
    groups.sort();
    groups.removeOne(QString());
    return groups;
}

QStringList RecipientsOf(const QString &commaText)
{
    QStringList out;
    for (const QString &r : commaText.split(QLatin1Char(',')))
        if (!r.trimmed().isEmpty())
            out << r.trimmed();
    return out;
}

} // namespace messaging_rules
