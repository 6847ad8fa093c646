// The subscription tree's unread counts: read from the store when the tree is filled, and taken
// from the article display only while they are not current.
#include "mainwindow/ui/Form1.h"

#include "core/store/clsSQLite.h"
#include "mainwindow/ui/formBlogTree.h"

#include <algorithm>

namespace {

bool countedKind(uint8_t kind)
{
    return kind == nkFeed || kind == nkWebPage || kind == 5 || kind == nkEmailSource;
}

} // namespace

void TForm1::CountUnreadInTree(const std::map<int32_t, int> *counted)
{
    if (!FStore || !frmBlogTree1)
        return;
    std::map<int32_t, int> unread;
    if (counted) {
        unread = *counted;
    } else {
        try {
            unread = FStore->GetUnreadCountsPerSource();
        } catch (const std::exception &e) {
            qWarning("Quillbox: the unread counts could not be read: %s", e.what());
            return;
        }
    }
    // Every subscription takes its own count; the categories and the root the sum below them.
    TBlogTree::WalkBelow(frmBlogTree1->SubscriptionsNode(), [&unread](TBlogTreeNode *node) {
        if (!countedKind(node->data.kind) || !node->data.source)
            return;
        const auto found = unread.find(node->data.source->ID);
        node->data.count = found == unread.end() ? 0 : found->second;
    });
    frmBlogTree1->RecountTree(nkSubscriptions);
    FTreeCountsValid = true;
}

void TForm1::SourceCountShown(TBlogTreeNode *node, int count)
{
    if (!node)
        return;
    if (node->data.kind == nkReadList) {
        node->data.count = std::max(0, count);
        frmBlogTree1->Changed(node);
        return;
    }
    if (!countedKind(node->data.kind) || FTreeCountsValid)
        return;
    // The groups above change by the difference, so that a count shown twice is not added twice.
    const int before = node->data.count;
    const int after = std::max(0, count);
    node->data.count = after;
    frmBlogTree1->Changed(node);
    for (TBlogTreeNode *up = node->parent; up; up = up->parent)
        if (TBlogTree::IsGroupKind(up->data.kind)) {
            up->data.count = std::max(0, up->data.count + after - before);
            frmBlogTree1->Changed(up);
        }
}
