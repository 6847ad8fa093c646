#pragma once
// Undo snapshots: whole copies of the document content, at most Capacity of them. Index is the
// snapshot that Undo gives next; the document shows snapshot Index + 1 or a newer, unsaved state.
#include <memory>
#include <vector>

class TzpDataChunk;

class TzpUndoList {
public:
    explicit TzpUndoList(int capacity);
    ~TzpUndoList();

    // Takes the snapshot: drops the redo branch, then the oldest snapshot when the list is full.
    void Push(std::unique_ptr<TzpDataChunk> chunk);
    // A copy of snapshot Index (selection cleared, element ids kept); none when there is none.
    std::unique_ptr<TzpDataChunk> Undo();
    std::unique_ptr<TzpDataChunk> Redo();
    bool CanUndo() const { return Index >= 0; }
    bool CanRedo() const { return Index + 2 < Count(); }
    void Clear();
    int Count() const { return int(Snapshots.size()); }
    const TzpDataChunk *Snapshot(int index) const { return Snapshots[size_t(index)].get(); }

    int Capacity;
    std::vector<std::unique_ptr<TzpDataChunk>> Snapshots;
    int Index = -1;
};
