#pragma once
// The article page's style families: one "style_*.xml" file per family in the styles folder,
// naming three style sheets of one look (overview, multi view, single view). The browser area
// shows one article with the single-view sheet of the family that owns the chosen style, the
// Subscriptions root with the overview sheet.
#include <QList>
#include <QString>

struct TArticleStyleFamily {
    QString name;
    QString overview, multiview, singleview; // full paths
};

namespace article_styles {

// The families of the styles folder (ending in "/"), by file name order; a family file that does
// not parse is left out.
QList<TArticleStyleFamily> LoadFamilies(const QString &stylesFolder);
// The family one of whose three sheets has the file name of the path (folders ignored, letter
// case ignored); null when none.
const TArticleStyleFamily *FindByStyleFile(const QList<TArticleStyleFamily> &families, const QString &path);

} // namespace article_styles
