#pragma once
// The fixed vocabularies of the editor kit: tag ids and names, CSS colour names, the entity
// table and the set of editor message ids that change the document. Built once on first use,
// never changed afterwards.
#include "htmldoc/zpCommonData.h"

#include <QString>
#include <QStringList>

// Tag ids: 0-9 inline, 10-25 block, 38 every name outside the table.
namespace zpTag {
constexpr uint8_t I = 0, B = 1, U = 2, A = 3, Span = 4, Strong = 5, Cite = 6, Em = 7, S = 8,
                  Strike = 9, H1 = 10, H6 = 15, P = 16, Div = 17, Blockquote = 18, Ul = 19,
                  Ol = 20, Li = 21, Table = 22, Tr = 23, Td = 24, Th = 25, Img = 26, Br = 27,
                  Cust = 28, Drv = 29, Comment = 30, Body = 31, Head = 32, Html = 33, Title = 34,
                  Style = 35, Meta = 36, Link = 37, Unknown = 38;
}

// Tag kinds.
constexpr uint8_t zpTagOpening = 0, zpTagClosing = 1, zpTagEmpty = 2;

// Special colour values.
constexpr TColor zpColorNone = TColor(0x1FFFFFFF);    // no colour: every failed lookup
constexpr TColor zpColorDefault = TColor(0x20000000); // the platform's default colour
constexpr TColor zpSystemColor(int index) { return TColor(0xFF000000u + uint32_t(index)); }

uint8_t TagNameToId(const QString &name);   // without regard to case; 38 when unknown
QString TagIdToName(int id);                // empty for 29 and ids outside the table
bool IsInlineOpenTag(int id, int kind);
bool IsInlineCloseTag(int id, int kind);

TColor CssColorNameToColor(const QString &name); // first row with the name; zpColorNone
QString ColorToCssColorName(TColor color);      // first row with the value; empty when none

struct TzpCssColorRow {
    const char *Name;
    TColor Color;
};
int CssColorTableCount();
const TzpCssColorRow &CssColorTableRow(int index);

// The entity table: 101 entity texts ("&amp;") and the characters they stand for.
class TzpHtmlCodeTable {
public:
    TzpHtmlCodeTable();

    // True with the code for one of the table's texts (compared with regard to case) or for a
    // numeric reference "&#...;" (decimal, or hexadecimal after x, X, $, 0x, 0X); else false, -1.
    bool DecodeEntity(const QString &text, int32_t &code) const;
    bool CharToEntity(int32_t code, QString &text) const;
    QChar EntityToChar(const QString &text) const;
    QChar GetNbspChar() const { return m_nbsp; }
    int Count() const { return int(m_entities.size()); }
    const QString &EntityAt(int index) const { return m_entities[index]; }

private:
    QStringList m_entities;           // sorted, case-sensitive
    TzpSortedIntPairList m_codeToEntry;
    TzpSortedIntPairList m_entryToCode;
    QChar m_nbsp;
};

// The message ids of the editor control whose messages change the document.
class TzpEditMessageList : public TzpSortedIntList {
public:
    TzpEditMessageList();
};

// The character of an HTML 4 named reference given without "&" and ";" ("eacute", "mdash"; names
// with regard to case); 0 when HTML 4 has no such name. Safe from any thread.
char32_t HtmlNamedCharacter(QStringView name);

const TzpHtmlCodeTable &HtmlCodeTable();
const TzpEditMessageList &EditMessageList();
bool IsEditMessage(int messageId);
