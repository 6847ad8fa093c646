#pragma once
// The nesting check of a document body while it is parsed: inline tags, images and line breaks
// only inside a block that holds text, list items only inside a list, and every closing tag
// matching the innermost open tag.
#include "htmldoc/zpGlobals.h"

#include <cstdint>
#include <vector>

struct TzpHtmlSyntaxCheckerEntry {
    uint8_t TagKind = 0;
    uint8_t TagId = 0;
};

// The open tags, innermost last. Starts with room for 50 entries and doubles when full.
class TzpHtmlSyntaxCheckerStack {
public:
    TzpHtmlSyntaxCheckerStack();

    bool IsEmpty() const { return m_count == 0; }
    int Count() const { return m_count; }
    int Capacity() const { return int(m_entries.size()); }
    void PushTag(uint8_t tagKind, uint8_t tagId);
    // Raises EzpHtmlEditException on an empty stack.
    TzpHtmlSyntaxCheckerEntry PopTag();
    // An opening h1-h6, p, div, blockquote, ul, ol, li, td or th anywhere on the stack.
    bool HasTextContainer() const { return m_textContainers > 0; }
    // An opening ul or ol anywhere on the stack.
    bool HasList() const { return m_lists > 0; }

private:
    std::vector<TzpHtmlSyntaxCheckerEntry> m_entries;
    int m_count = 0;
    // Counted on push and pop, so that the questions do not walk deep stacks.
    int m_textContainers = 0;
    int m_lists = 0;
};

class TzpHtmlSyntaxChecker {
public:
    // Whether the tag may stand here; updates the stack either way.
    bool CheckTag(uint8_t tagKind, uint8_t tagId);
    const TzpHtmlSyntaxCheckerStack &Stack() const { return m_stack; }

private:
    TzpHtmlSyntaxCheckerStack m_stack;
};
