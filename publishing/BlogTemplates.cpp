/*
 * Reads the describing header of template files and lists those of one kind. GetTemplates scans a
 * folder and hands each file to LoadTemplate, which cuts out the header lines, parses them as XML
 * and fills one template object, or returns null. The kind is compared afterwards, so each file is
 * read whichever kind is wanted.
 */
#include "publishing/BlogTemplates.h"

#include "platform/xml/XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString TqxBlogTemplate::FileName() const
{
    return QFileInfo(FilePath).fileName();
}

bool TqxTemplateUtil::IsXsltType(const QString &type)
{
    return type.compare(QLatin1String("xslt"), Qt::CaseInsensitive) == 0;
}

std::unique_ptr<TqxBlogTemplate> TqxTemplateUtil::LoadTemplate(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    QString header;
    bool open = false, closed = false;
    for (QString line : lines) {
        // Lines of a file with CR LF endings would otherwise match neither marker.
        line.remove(u'\r');
        if (!open) {
            open = line.compare(QLatin1String("<!--QUILLBOX"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (line == QLatin1String("-->")) {
            closed = true;
            break;
        }
        // Lines are joined without a break or blank, so a value split over two lines as "My" and
        // "Blog" reads "MyBlog".
        header += line.remove(u'\t');
    }
    if (!open || !closed)
        return nullptr;
    plat::XmlDocument doc;
    if (!doc.loadXML(header))
        return nullptr;
    const auto value = [&doc](const char *path) {
        const plat::XmlNode node = doc.selectSingleNode(QString::fromLatin1(path));
        return node.isNull() ? QString() : node.text();
    };
    auto t = std::make_unique<TqxBlogTemplate>();
    const QString folder = QFileInfo(fileName).absolutePath() + u'/';
    t->Name = value("style/name");
    t->Description = value("style/description");
    t->Author = value("style/author");
    t->DateCreated = value("style/datecreated");
    t->Thumbnail = folder + QStringLiteral("thumbnails/") + value("style/thumbnail");
    t->FilePath = QFileInfo(fileName).absoluteFilePath();
    // A missing type is empty and so gives false, the static-site kind.
    t->Xslt = IsXsltType(value("style/type"));
    return t;
}

std::vector<std::unique_ptr<TqxBlogTemplate>> TqxTemplateUtil::GetTemplates(const QString &folder, bool xslt)
{
    TemplatesFolder = folder;
    std::vector<std::unique_ptr<TqxBlogTemplate>> list;
    const QDir dir(folder);
    for (const QFileInfo &info :
         dir.entryInfoList({QStringLiteral("*.templ")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        std::unique_ptr<TqxBlogTemplate> t = LoadTemplate(info.filePath());
        // A file without a usable header is left out with no message.
        if (t && t->Xslt == xslt)
            list.push_back(std::move(t));
    }
    return list;
}
