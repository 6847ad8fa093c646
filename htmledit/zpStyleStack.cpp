#include "htmledit/zpStyleStack.h"

#include "htmledit/zpScrollCanvas.h"

TzpStyleStack::TzpStyleStack(TzpStyleContextTree *contextTree)
    : TzpIntStack(16, 8, 5), ContextTree(contextTree)
{
}

TzpStyleStack::~TzpStyleStack() = default;

void TzpStyleStack::GetStyleIds(TzpStyleIDArray &ids) const
{
    ids.assign(m_states[0].begin(), m_states[0].begin() + m_count);
}

TzpCSSAttributeList *TzpStyleStack::current()
{
    // A stack per layout node: the tree is asked whether it was cleared rather than telling
    // every stack (whose registrations cost a scan each when thousands of nodes go).
    if (CachedAttributes && ContextTree && ContextTree->Generation() != m_generation)
        CachedAttributes = nullptr;
    if (!CachedAttributes && ContextTree) {
        TzpStyleIDArray ids;
        GetStyleIds(ids);
        CachedAttributes = ContextTree->GetAttributesFor(ids);
        m_generation = ContextTree->Generation();
    }
    return CachedAttributes;
}

void TzpStyleStack::applyChanges(const TzpCSSAttributeList *before)
{
    TzpCSSAttributeList *after = current();
    if (!after)
        return;
    if (before)
        before->ApplyChangesToCanvas(*Canvas, *after);
    else
        after->ApplyToCanvas(*Canvas);
}

void TzpStyleStack::Push(int32_t styleId)
{
    InvalidateCache();
    // The context tree keeps every list it made until it is cleared: the list before the
    // change stays valid, no copy needed.
    const TzpCSSAttributeList *before = Canvas ? current() : nullptr;
    TzpIntStack::Push(styleId);
    InvalidateCache();
    if (Canvas)
        applyChanges(before);
}

bool TzpStyleStack::Pop(int32_t &styleId)
{
    InvalidateCache();
    const TzpCSSAttributeList *before = Canvas ? current() : nullptr;
    const bool popped = TzpIntStack::Pop(styleId);
    InvalidateCache();
    if (Canvas && popped)
        applyChanges(before);
    return popped;
}

void TzpStyleStack::Discard()
{
    int32_t ignored;
    Pop(ignored);
}

void TzpStyleStack::RestoreStyleState(int slot)
{
    InvalidateCache();
    RestoreState(slot);
}

TzpCSSAttributeList *TzpStyleStack::GetAttributes()
{
    TzpStyleIDArray ids;
    GetStyleIds(ids);
    return ContextTree ? ContextTree->GetAttributesFor(ids) : nullptr;
}

int32_t TzpStyleStack::GetValue(int32_t attributeId)
{
    TzpCSSAttributeList *list = current();
    return list ? list->GetAttributeValue(attributeId) : 0;
}

int32_t TzpStyleStack::GetLengthPixels(int32_t attributeId)
{
    TzpCSSAttributeList *list = current();
    return list ? list->GetLengthInPixels(attributeId) : 0;
}

TzpCSSAttributeList *TzpStyleStack::ApplyAll()
{
    TzpCSSAttributeList *list = current();
    if (list && Canvas)
        list->ApplyToCanvas(*Canvas);
    return list;
}
