/*
 * Reads style families from XML and finds the family a style sheet belongs to. LoadFamilies picks
 * the files, LoadFamily parses each one, and readStyle fills the three views, leaving a view
 * untouched when its element is missing. A broken file thus yields an empty family instead of an
 * error, and FindByStyleFile passes over the empty paths.
 */
#include "publishing/ChooseStyle.h"

#include "platform/xml/XmlDocument.h"

#include <QDir>
#include <QFileInfo>

const TqxQuillboxStyle &TqxFamilyStyle::Style(int viewKind) const
{
    switch (viewKind) {
    case svOverview:
        return Overview;
    case svMultiView:
        return MultiView;
    // svSingleView and unknown kinds both end here, so the caller gets a style for whatever number
    // it passes.
    default:
        return SingleView;
    }
}

TqxFamilyStyle *TqxFamilyStyles::FindByStyleFile(const QString &path, int *viewKind) const
{
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        return nullptr;
    // Within a family the order is overview, multi view, single view: a sheet shared by two views
    // is reported as the earlier one. viewKind is written only on a match.
    for (const auto &family : m_families)
        for (int kind : {svOverview, svMultiView, svSingleView}) {
            const QString own = QFileInfo(family->Style(kind).FilePath).fileName();
            if (!own.isEmpty() && own.compare(name, Qt::CaseInsensitive) == 0) {
                if (viewKind)
                    *viewKind = kind;
                return family.get();
            }
        }
    return nullptr;
}

namespace {

QString childText(const plat::XmlNode &node, const QString &path)
{
    const plat::XmlNode child = node.selectSingleNode(path);
    return child.isNull() ? QString() : child.text();
}

void readStyle(const plat::XmlNode &root, const QString &type, const QString &stylesFolder, TqxQuillboxStyle &style)
{
    const plat::XmlNode node = root.selectSingleNode(QStringLiteral("style[@type='%1']").arg(type));
    if (node.isNull())
        return;
    style.Description = childText(node, QStringLiteral("description"));
    // When both elements are missing the result is a single space, not an empty string.
    style.HeadingFont = childText(node, QStringLiteral("heading/family")) + u' ' + childText(node, QStringLiteral("heading/size"));
    style.BodyFont = childText(node, QStringLiteral("body/family")) + u' ' + childText(node, QStringLiteral("body/size"));
    style.Author = childText(node, QStringLiteral("author"));
    style.DateCreated = childText(node, QStringLiteral("datecreated"));
    style.Thumbnail = childText(node, QStringLiteral("thumbnail"));
    // Only a file name: a path in a family file never leads out of the styles folder.
    const QString file = QFileInfo(childText(node, QStringLiteral("filename"))).fileName();
    // "../other/a.css" has been cut to "a.css" here. Without a file name the path is the folder
    // alone, whose fileName() is empty, so FindByStyleFile never matches it.
    style.FilePath = stylesFolder + file;
}

} // namespace

std::unique_ptr<TqxFamilyStyle> TChooseStyle::LoadFamily(const QString &path)
{
    auto family = std::make_unique<TqxFamilyStyle>();
    plat::XmlDocument document;
    // load can fail by its result or by an exception; both give the same empty family.
    try {
        if (!document.load(path))
            return family;
    } catch (const std::exception &) {
        return family;
    }
    const plat::XmlNode root = document.selectSingleNode(QStringLiteral("/stylefamily"));
    if (root.isNull())
        return family;
    // absolutePath() has no closing slash, and readStyle joins folder and file name without adding
    // one.
    const QString folder = QFileInfo(path).absolutePath() + u'/';
    family->Name = root.getAttribute(QStringLiteral("name"));
    readStyle(root, QStringLiteral("overview"), folder, family->Overview);
    readStyle(root, QStringLiteral("multiview"), folder, family->MultiView);
    readStyle(root, QStringLiteral("singleview"), folder, family->SingleView);
    return family;
}

std::unique_ptr<TqxFamilyStyles> TChooseStyle::LoadFamilies(const QString &dataFolder)
{
    auto families = std::make_unique<TqxFamilyStyles>();
    const QDir folder(dataFolder + QStringLiteral("styles/"));
    // The sorting decides which family wins when two of them name the same sheet.
    const QStringList files = folder.entryList(QDir::Files, QDir::Name);
    for (const QString &file : files) {
        if (!file.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) || !file.startsWith(QLatin1String("style_")))
            continue;
        // A file that could not be read is added as well, so Count() equals the number of files
        // with a fitting name.
        families->Add(LoadFamily(folder.filePath(file)));
    }
    return families;
}
