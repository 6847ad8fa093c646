#include "htmledit/zpStyleStack.h"

#include "htmledit/zpScrollCanvas.h"

TzpStyleStack::TzpStyleStack(TzpStyleContextTree *contextTree)
    : TzpIntStack(16, 8, 5), ContextTree(contextTree)
{
    if (ContextTree)
        ContextTree->AddChangeHandler(TNotifyEvent::Of<&TzpStyleStack::InvalidateCache>(this));
}

TzpStyleStack::~TzpStyleStack()
{
    if (ContextTree)
        ContextTree->RemoveChangeHandler(TNotifyEvent::Of<&TzpStyleStack::InvalidateCache>(this));
}

void TzpStyleStack::GetStyleIds(TzpStyleIDArray &ids) const
{
    ids.assign(m_states[0].begin(), m_states[0].begin() + m_count);
}

TzpCSSAttributeList *TzpStyleStack::current()
{
    if (!CachedAttributes && ContextTree) {
        TzpStyleIDArray ids;
        GetStyleIds(ids);
        CachedAttributes = ContextTree->GetAttributesFor(ids);
    }
    return CachedAttributes;
}

std::unique_ptr<TzpCSSAttributeList> TzpStyleStack::snapshot()
{
    TzpCSSAttributeList *list = current();
    return list ? std::make_unique<TzpCSSAttributeList>(*list) : nullptr;
}

void TzpStyleStack::applyChanges(const std::unique_ptr<TzpCSSAttributeList> &before)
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
    std::unique_ptr<TzpCSSAttributeList> before;
    if (Canvas)
        before = snapshot();
    TzpIntStack::Push(styleId);
    InvalidateCache();
    if (Canvas)
        applyChanges(before);
}

bool TzpStyleStack::Pop(int32_t &styleId)
{
    InvalidateCache();
    std::unique_ptr<TzpCSSAttributeList> before;
    if (Canvas)
        before = snapshot();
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
