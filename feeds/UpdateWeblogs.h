#pragma once
// TUpdateWeblogs: how many subscribed feeds a weblog change list "changes.xml" (in the current
// folder) names.
#include "core/CustomXML.h"
#include "platform/rtl/StringList.h"

class TqxSourceCollection;

class TUpdateWeblogs : public TCustomXML {
public:
    TUpdateWeblogs();

    // The title of every feed source of the collection joins the name list.
    void CollectBlogNames(const TqxSourceCollection &sources);
    // Loads "changes.xml" and counts its weblogUpdates/weblog entries whose name is in the list
    // (without regard to case); a name listed twice counts twice. 0 when the file cannot be read.
    int ReadChanges();

    TStringList names; // sorted, no duplicates, not case-sensitive
};
