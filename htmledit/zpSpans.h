#pragma once
// What surrounds the caret and the selection, for the editor's actions and the post editor:
// the inline elements around the caret (or common to the whole selection), which can also take
// one of them off; the block at the caret with its class, tag and id; the table at the caret
// with the caret's cell and the table's size; and the chain of blocks from the caret out to the
// body. The editor refreshes them when asked for them, so a list is valid until the next caret
// move or change of the document.
#include "htmldoc/zpDataChunk.h"
#include "htmldoc/zpTagParser.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

class TzpHTMLEditBase;
class TzpTextNode;

class TzpSpanList {
public:
    explicit TzpSpanList(TzpHTMLEditBase *editor) : Editor(editor) {}
    virtual ~TzpSpanList() = default;

    void Add(std::unique_ptr<TzpMarkupTag> tag, TzpTextNode *node);
    // A copy of the element's tag.
    void AddElement(TzpChunkElement *element, TzpTextNode *node);
    void AddTagText(const QString &tagText);
    // Takes the entry's element off the document; nothing in the base list.
    virtual void Remove(int index, bool flag1, bool flag2);
    // The first entry whose name (whole tag text) matches exactly; nothing when none does.
    void RemoveTagByName(const QString &name, bool flag1, bool flag2);
    void RemoveTagByText(const QString &tagText, bool flag1, bool flag2);
    bool ContainsName(const QString &name) const { return IndexOfName(name) >= 0; }
    int IndexOfName(const QString &name) const;
    int IndexOfText(const QString &tagText) const;
    int IndexOfTag(const TzpMarkupTag *tag) const;
    int Count() const { return int(Entries.size()); }
    TzpMarkupTag *GetTag(int index) const;
    QString GetTagText(int index) const;

    TzpHTMLEditBase *Editor;
    std::vector<std::pair<std::unique_ptr<TzpMarkupTag>, TzpTextNode *>> Entries;
};

// The inline elements that enclose the caret, innermost first.
class TzpSpansAroundCursorList : public TzpSpanList {
public:
    TzpSpansAroundCursorList(TzpHTMLEditBase *editor, const TzpDataChunk &chunk);
    void Remove(int index, bool flag1, bool flag2) override;
};

// The inline tags that every part of the selection carries.
class TzpSpansAroundSelectionList : public TzpSpanList {
public:
    explicit TzpSpansAroundSelectionList(TzpHTMLEditBase *editor);
    void Remove(int index, bool flag1, bool flag2) override;
};

// The nearest opening custom tag before the caret, or none.
class TzpCustomTagsAroundCursorList {
public:
    TzpCustomTagsAroundCursorList(TzpHTMLEditBase *editor, const TzpDataChunk &chunk);
    TzpHTMLEditBase *Editor;
    std::unique_ptr<TzpMarkupTag> CustomTag;
};

// The block at the caret.
class TzpBlock {
public:
    explicit TzpBlock(TzpHTMLEditBase *editor) : Editor(editor) {}
    // 0 none, 1 left, 2 centre, 3 right, 4 justify: what the block's styles give it.
    uint8_t GetAlignment();
    void SetAlignment(uint8_t alignment);
    TzpSpansAroundCursorList *GetSpansAroundCursor();
    QString GetInlineStyleText();
    void Refresh();

    TzpHTMLEditBase *Editor;
    QString ClassName;
    uint8_t TagId = 38;
    QString Id;
    std::unique_ptr<TzpSpansAroundCursorList> Spans;
    std::unique_ptr<TzpCustomTagsAroundCursorList> CustomTags;
};

// The table at the caret; the old values stay while the caret is in no table.
class TzpTable {
public:
    explicit TzpTable(TzpHTMLEditBase *editor) : Editor(editor) {}
    void Refresh();
    int LastColumnIndex() const { return CellCount - 1; }
    int LastRowIndex() const { return RowCount - 1; }

    TzpHTMLEditBase *Editor;
    QString ClassName;
    QString InlineStyle;
    int CaretRow = -1;
    int CaretColumn = -1;
    int RowCount = 0;
    int CellCount = 0; // of the first row
    QString Id;
};

// One "<name>" per block from the caret's block out to the body (the body left out),
// innermost first.
class TzpBlocksAroundCursorList {
public:
    explicit TzpBlocksAroundCursorList(TzpHTMLEditBase *editor) : Editor(editor) {}
    void Rebuild();
    int Count() const { return Tags.Count(); }
    QString GetTagText(int index) const { return Tags.GetTag(index)->GetTagText(); }

    TzpHTMLEditBase *Editor;
    TzpMarkupTagList Tags;
};
