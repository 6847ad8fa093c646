/*
 * Keeps a linear history of document copies with a cursor, and hands out clones so that the stored
 * snapshots stay untouched.
 */
#include "htmledit/zpUndo.h"

#include "htmldoc/zpDataChunk.h"

TzpUndoList::TzpUndoList(int capacity) : Capacity(capacity) {}

TzpUndoList::~TzpUndoList() = default;

void TzpUndoList::Push(std::unique_ptr<TzpDataChunk> chunk)
{
    if (Index + 1 < Count())
        Snapshots.erase(Snapshots.begin() + (Index + 1), Snapshots.end());
    if (Capacity > 0 && Count() >= Capacity)
        Snapshots.erase(Snapshots.begin());
    Snapshots.push_back(std::move(chunk));
    Index = Count() - 1;
}

std::unique_ptr<TzpDataChunk> TzpUndoList::Undo()
{
    if (Snapshots.empty() || Index < 0)
        return nullptr;
    auto copy = Snapshots[size_t(Index)]->Clone(true);
    --Index;
    return copy;
}

std::unique_ptr<TzpDataChunk> TzpUndoList::Redo()
{
    if (Index + 2 >= Count())
        return nullptr;
    // With 3 snapshots, two undos leave Index at 0; Redo then moves it to 1 and returns snapshot
    // 2.
    ++Index;
    return Snapshots[size_t(Index + 1)]->Clone(true);
}

void TzpUndoList::Clear()
{
    Snapshots.clear();
    Index = -1;
}
