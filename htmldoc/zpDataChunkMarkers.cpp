// Markers, the selection, clean-up after edits, and the proofing marks on characters.
#include "htmldoc/zpDataChunk.h"

#include "htmldoc/zpLookupLists.h"
#include "htmldoc/zpStrings.h"

// ---- selection ----

TzpChunkElement *TzpDataChunk::FindSelected(bool fromHead, bool skipBlockTags) const
{
    for (TzpChunkElement *e = fromHead ? First : Last; e; e = fromHead ? e->Next : e->Prev)
        if (e->Selected && !(skipBlockTags && IsBlockTag(e)))
            return e;
    return nullptr;
}

TzpChunkElement *TzpDataChunk::GetFirstSelected(bool skipBlockTags) const
{
    return FindSelected(true, skipBlockTags);
}

TzpChunkElement *TzpDataChunk::GetLastSelected(bool skipBlockTags) const
{
    return FindSelected(false, skipBlockTags);
}
