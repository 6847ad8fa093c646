#pragma once
// The floating images docked to a text node. The list holds plain references: adding keeps no
// lasting claim on the node, and a node leaves the list (Delete) before it goes away.
#include <algorithm>
#include <vector>

class IzpInlineObject;

class TzpDockedAdultNodeList {
public:
    void AddNode(IzpInlineObject *node) { m_nodes.push_back(node); }
    IzpInlineObject *GetNode(int index) const { return m_nodes[size_t(index)]; }
    void Delete(int index) { m_nodes.erase(m_nodes.begin() + index); }
    void Remove(IzpInlineObject *node) { std::erase(m_nodes, node); }
    void Clear() { m_nodes.clear(); }
    int Count() const { return int(m_nodes.size()); }

private:
    std::vector<IzpInlineObject *> m_nodes;
};
