/*
 * Judges each parsed tag against a stack of the tags still open and returns false for a misplaced
 * one. CheckTag pushes opening tags and pops on closing ones, while the stack keeps running counts
 * of text containers and lists that answer the nesting questions.
 */
#include "htmldoc/zpHtmlEditHtmlSyntaxChecker.h"

#include "htmldoc/zpLookupLists.h"

namespace {

bool isTextContainer(uint8_t id)
{
    return (id >= zpTag::H1 && id <= zpTag::Li) || id == zpTag::Td || id == zpTag::Th;
}

bool isList(uint8_t id)
{
    return id == zpTag::Ul || id == zpTag::Ol;
}

bool needsTextContainer(uint8_t id)
{
    return id <= zpTag::Em || id == zpTag::Img || id == zpTag::Br; // i, b, u, a, span, strong, cite, em
}

} // namespace

TzpHtmlSyntaxCheckerStack::TzpHtmlSyntaxCheckerStack() : m_entries(50) {}

void TzpHtmlSyntaxCheckerStack::PushTag(uint8_t tagKind, uint8_t tagId)
{
    if (m_count == int(m_entries.size()))
        m_entries.resize(m_entries.size() * 2);
    m_entries[m_count++] = {tagKind, tagId};
    if (tagKind == zpTagOpening) {
        // Each test adds 0 or 1, and PopTag subtracts by the same test, so both counts are back at
        // zero when the stack is empty.
        m_textContainers += isTextContainer(tagId);
        m_lists += isList(tagId);
    }
}

TzpHtmlSyntaxCheckerEntry TzpHtmlSyntaxCheckerStack::PopTag()
{
    if (m_count == 0)
        throw EzpHtmlEditException(QStringLiteral("TzpHtmlSyntaxCheckerStack.PopTag: stack is empty!"));
    const TzpHtmlSyntaxCheckerEntry top = m_entries[--m_count];
    if (top.TagKind == zpTagOpening) {
        m_textContainers -= isTextContainer(top.TagId);
        m_lists -= isList(top.TagId);
    }
    return top;
}

bool TzpHtmlSyntaxChecker::CheckTag(uint8_t tagKind, uint8_t tagId)
{
    if (tagId == zpTag::Comment)
        return true;
    switch (tagKind) {
    case zpTagOpening: {
        bool valid = true;
        if (needsTextContainer(tagId))
            valid = m_stack.HasTextContainer();
        else if (tagId == zpTag::Li)
            valid = m_stack.HasList();
        // Pushed even when misplaced, so that its closing tag still finds its partner.
        m_stack.PushTag(tagKind, tagId);
        return valid;
    }
    case zpTagEmpty:
        return (tagId != zpTag::Img && tagId != zpTag::Br) || m_stack.HasTextContainer();
    case zpTagClosing: {
        if (m_stack.IsEmpty())
            return false;
        // The pop happens even on a mismatch: with p and b open, a closing p removes b and returns
        // false, and p stays.
        const TzpHtmlSyntaxCheckerEntry top = m_stack.PopTag();
        return top.TagKind == zpTagOpening && top.TagId == tagId;
    }
    default:
        return true;
    }
}
