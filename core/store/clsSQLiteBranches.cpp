// Deleting whole branches of the subscription tree, and what such a deletion would take along.
#include "core/store/StoreStatements.h"
#include "core/store/clsSQLite.h"
#include "core/model/qxRSSItem.h"
#include "core/store/StoreValues.h"

namespace {
// Writes the ids in decimal with commas between, so 3 and 7 give "3,7". An empty list gives an
// empty string, so the callers below test for that first.
QString idList(const QList<int32_t> &ids)
{
    QStringList parts;
    for (int32_t id : ids)
        parts << QString::number(id);
    return parts.join(u',');
}
} // namespace

// The database goes first and memory follows: when the script fails, the method returns false with
// sources and items untouched.
bool TqxSQLite::DeleteSourcesAndCategories(const QList<int32_t> &sourceIds, const QList<int32_t> &categoryIds)
{
    if (sourceIds.isEmpty() && categoryIds.isEmpty())
        return true;
    // Ids are integers written into the text; the script runs as one transaction and is rolled
    // back as a whole when a statement fails.
    QString script = QStringLiteral("BEGIN TRANSACTION;");
    if (!sourceIds.isEmpty())
        script += QStringLiteral("DELETE FROM tblSource WHERE ID IN (%1);").arg(idList(sourceIds));
    if (!categoryIds.isEmpty()) {
        const QString ids = idList(categoryIds);
        // A single arg call fills both places of %1 with the same ids.
        script += QStringLiteral("DELETE FROM tblSourceCategory WHERE categoryID IN (%1);"
                                 "DELETE FROM tblSource WHERE categoryID IN (%1);")
                      .arg(ids);
    }
    // Articles go last, because they are found by having no source row left. This also removes
    // articles whose source was already gone before this call.
    script += QStringLiteral("DELETE FROM tblItem WHERE NOT EXISTS (SELECT 1 FROM tblSource s WHERE s.ID = tblItem.sourceID);"
                             "END TRANSACTION;");
    if (!run(script))
        return false;
    for (int32_t id : sourceIds) {
        // Fetched before RemoveSource, since the id no longer leads to the object afterwards and
        // retire still needs it.
        TqxBaseSource *source = sources.FindById(id);
        sources.RemoveSource(id);
        retire(source);
        items->ExtractBySource(id);
    }
    for (int32_t id : categoryIds) {
        items->ExtractByCategory(id);
        // The sources are collected first, because RemoveCategorySources takes them out of the
        // list being walked and retire needs the pointers after that.
        std::vector<TqxBaseSource *> removed;
        for (TqxBaseSource *s = sources.First(); s; s = sources.Next())
            if (s->categoryID == id)
                removed.push_back(s);
        sources.RemoveCategorySources(id);
        for (TqxBaseSource *s : removed)
            retire(s);
    }
    return true;
}

int TqxSQLite::CountFlaggedItems(const QList<int32_t> &sourceIds)
{
    // Without ids the answer is 0 and no query runs.
    if (sourceIds.isEmpty())
        return 0;
    const auto rows = query(QStringLiteral("SELECT COUNT(*) FROM tblItem WHERE flagID > 0 AND sourceID IN (%1)")
                                .arg(idList(sourceIds)));
    return rows.isEmpty() ? 0 : storevalues::Column(rows.first(), 0).toInt();
}
