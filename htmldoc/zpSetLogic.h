#pragma once
// The texts that several lists have in common (the editor asks it which inline tags every
// selected run of text lies in).
#include "platform/rtl/StringList.h"

class TzpCommonAttributeFinder
{
public:
    TzpCommonAttributeFinder();

    // Texts are compared whole and without regard to letter case. A text once missing from a
    // list never becomes common again.
    void AddList(const TStringList &texts);
    // The texts every list so far held, in the order the first list gave them.
    const TStringList &GetCommonList() const { return m_common; }

private:
    TStringList m_common;
    TStringList m_rejected;
    bool m_firstListAdded = false;
};
