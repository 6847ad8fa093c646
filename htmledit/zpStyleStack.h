#pragma once
// The stack of style ids a layout node pushes and pops while it walks nested tags. It gives the
// cascaded CSS values of the current nesting and, bound to a canvas, changes the canvas's font
// and colours as styles are pushed and popped.
#include "htmldoc/zpCommonData.h"
#include "htmldoc/zpStyleSheets.h"

class TzpAbstractCanvas;

class TzpStyleStack : public TzpIntStack {
public:
    explicit TzpStyleStack(TzpStyleContextTree *contextTree);
    ~TzpStyleStack() override;
    TzpStyleStack(const TzpStyleStack &) = delete;
    TzpStyleStack &operator=(const TzpStyleStack &) = delete;

    void Push(int32_t styleId);
    bool Pop(int32_t &styleId);
    void Discard();
    void RestoreStyleState(int slot);
    void GetStyleIds(TzpStyleIDArray &ids) const;
    TzpCSSAttributeList *GetAttributes();
    int32_t GetIntValue(int32_t attributeId) { return GetValue(attributeId); }
    int32_t GetValue(int32_t attributeId);
    int32_t GetLengthPixels(int32_t attributeId);
    // Applies every attribute of the current list to the canvas and returns the list.
    TzpCSSAttributeList *ApplyAll();
    void InvalidateCache(void *sender = nullptr) { CachedAttributes = nullptr; }

    TzpAbstractCanvas *Canvas = nullptr;
    TzpStyleContextTree *ContextTree;
    TzpCSSAttributeList *CachedAttributes = nullptr;

private:
    TzpCSSAttributeList *current();
    // Sets the canvas to the current list, changing what differs from the list before.
    void applyChanges(const TzpCSSAttributeList *before);
    // The context tree's generation the cached list belongs to: a cleared tree has dropped it.
    uint64_t m_generation = 0;
};
