#pragma once
// TqxStringList: a string list whose search and sort can compare with regard to case, chosen once
// at creation; duplicates are refused (adding a line a sorted list already holds raises
// EStringListError).
//
// Comparison is by character code (case-sensitive) or by character code after case folding, the same
// for Find, IndexOf, sorted insertion and Sort, so a sorted list and its search always agree.
#include "platform/rtl/StringList.h"

class TqxStringList : public TStringList {
public:
    explicit TqxStringList(bool caseSensitive = false)
    {
        SetCaseSensitive(caseSensitive);
        SetDuplicates(TDuplicates::dupError);
    }
};
