/*
 * Reads the style family files of a folder into a list and finds the family that a given style
 * sheet path belongs to. Both sides reduce a sheet to its bare file name, so a path stored under
 * another folder still finds its family.
 */
#include "reader/ArticleStyles.h"

#include "platform/xml/XmlDocument.h"

#include <QDir>
#include <QFileInfo>

namespace article_styles {

QList<TArticleStyleFamily> LoadFamilies(const QString &stylesFolder)
{
    QList<TArticleStyleFamily> families;
    const QStringList files = QDir(stylesFolder).entryList({QStringLiteral("*.xml"), QStringLiteral("*.XML")},
                                                           QDir::Files, QDir::Name);
    for (const QString &file : files) {
        // This test is case-sensitive, unlike the name comparison in FindByStyleFile.
        if (!file.startsWith(QLatin1String("style_")))
            continue;
        // A file that can't be loaded or read is left out, and the others still appear.
        try {
            plat::XmlDocument doc;
            if (!doc.load(stylesFolder + file))
                continue;
            TArticleStyleFamily family;
            family.name = doc.documentElement().getAttribute(QStringLiteral("name"));
            auto sheet = [&](const char *type) {
                const plat::XmlNode name = doc.selectSingleNode(
                    QStringLiteral("stylefamily/style[@type='%1']/filename").arg(QLatin1String(type)));
                const QString fileName = name.isNull() ? QString() : name.text().trimmed();
                // A folder named in the XML is dropped and the sheet is looked for beside it. The
                // folder is joined as it stands, so it must end with a separator.
                return fileName.isEmpty() ? QString() : stylesFolder + QFileInfo(fileName).fileName();
            };
            family.overview = sheet("overview");
            family.multiview = sheet("multiview");
            family.singleview = sheet("singleview");
            families.append(family);
        } catch (...) {
        }
    }
    return families;
}

// The result points into the given list and is valid while that list lives unchanged.
const TArticleStyleFamily *FindByStyleFile(const QList<TArticleStyleFamily> &families, const QString &path)
{
    QString name = path;
    name.replace(u'\\', u'/');
    name = QFileInfo(name).fileName();
    if (name.isEmpty())
        return nullptr;
    for (const TArticleStyleFamily &family : families)
        for (const QString *sheet : {&family.overview, &family.multiview, &family.singleview})
            if (!sheet->isEmpty() && QFileInfo(*sheet).fileName().compare(name, Qt::CaseInsensitive) == 0)
                return &family;
    return nullptr;
}

} // namespace article_styles
