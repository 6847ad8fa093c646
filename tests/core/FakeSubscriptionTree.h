/*
 * Builds a tree of nodes in memory and serves it through the read-only walking calls of
 * IqxSubscriptionTree. A test fills it with Add and hands it to the code under test, which starts
 * from a null node, standing for the hidden root, and goes on by first child and next sibling.
 */
#pragma once
// A subscription tree in memory for the OPML export and the favorites store.
#include "core/qxOPML.h"

#include <memory>
#include <vector>

class FakeSubscriptionTree : public IqxSubscriptionTree {
public:
    struct Node {
        uint8_t kind = 0;
        QString title;
        QString url;
        // Null for a top node although m_root owns it, so GetParent ends a walk upwards there and
        // doesn't show the hidden root.
        Node *parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
    };

    // A new last child of the parent (a top node when null).
    Node *Add(Node *parent, uint8_t kind, const QString &title, const QString &url = QString())
    {
        Node *owner = parent ? parent : &m_root;
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->title = title;
        node->url = url;
        node->parent = parent;
        owner->children.push_back(std::move(node));
        // The node lives on the heap, so this pointer stays valid when the vector grows.
        return owner->children.back().get();
    }

    PNode GetFirstChild(PNode node) const override
    {
        const Node *n = node ? static_cast<const Node *>(node) : &m_root;
        return n->children.empty() ? nullptr : n->children.front().get();
    }
    PNode GetNextSibling(PNode node) const override
    {
        const Node *n = static_cast<const Node *>(node);
        const auto &siblings = (n->parent ? n->parent : &m_root)->children;
        // Stops one short of the end, so the last child gives null.
        for (size_t i = 0; i + 1 < siblings.size(); ++i)
            if (siblings[i].get() == n)
                return siblings[i + 1].get();
        return nullptr;
    }
    PNode GetParent(PNode node) const override { return static_cast<const Node *>(node)->parent; }
    uint8_t GetKind(PNode node) const override { return static_cast<const Node *>(node)->kind; }
    QString GetTitle(PNode node) const override { return static_cast<const Node *>(node)->title; }
    QString GetUrl(PNode node) const override { return static_cast<const Node *>(node)->url; }

private:
    Node m_root;
};
