/*
 * Keeps a running intersection: the first list seeds the common texts, even when it is empty, and
 * later lists can only shrink them.
 */
#include "htmldoc/zpSetLogic.h"

TzpCommonAttributeFinder::TzpCommonAttributeFinder()
{
    m_common.SetCaseSensitive(false);
    m_rejected.SetCaseSensitive(false);
}

void TzpCommonAttributeFinder::AddList(const TStringList &texts)
{
    TStringList incoming;
    incoming.SetCaseSensitive(false);
    incoming.AddStrings(texts);
    for (const QString &text : incoming) {
        if (m_common.IndexOf(text) >= 0 || m_rejected.IndexOf(text) >= 0)
            continue;
        if (m_firstListAdded)
            m_rejected.Add(text);
        else
            m_common.Add(text);
    }
    // Runs backwards because Delete moves later entries down; after the first list nothing is
    // missing.
    for (int i = m_common.Count() - 1; i >= 0; --i) {
        if (incoming.IndexOf(m_common[i]) < 0) {
            m_rejected.Add(m_common[i]);
            m_common.Delete(i);
        }
    }
    m_firstListAdded = true;
}
