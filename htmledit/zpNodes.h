#pragma once
// The layout node tree: the windows a document is laid out as. The body is the root; blocks
// (paragraphs, headings, quotes, divs, lists, list items, tables, rows and cells) stack their
// children from top to bottom inside their margins, borders and paddings; a text node is one
// line of a block's inline content with one box per visible character.
//
// A node takes its own elements from the head of the content chunk its parent lays out, and
// gives them back (GetChunk) when its content is collected for an edit: between message 550 and
// 560 the node that runs the edit holds the whole content of its subtree in Chunk.
#include "htmldoc/zpDataChunk.h"
#include "htmldoc/zpGeometry.h"
#include "htmledit/zpLineObjects.h"
#include "htmledit/zpStyleStack.h"
#include "htmledit/zpWindow.h"

#include <QImage>
#include <memory>

class TzpHTMLEditBase;
class TzpAbstractCanvas;
class TzpTextNode;
class TzpSkinNode;

// Window flags of the nodes (0 floating and 2 not measured are the kernel's).
constexpr int zpNodeHoldsChunk = 1, zpNodeLayoutPending = 2, zpNodeContextFromParent = 3;

// The colour of a block without a background of its own.
constexpr TColor zpNoBackground = TColor(0x20000000);

class TzpDocumentNode : public TzpWindow {
public:
    explicit TzpDocumentNode(TzpWindow *parent);
    ~TzpDocumentNode() override;

    void HandleMessage(TzpMessage &message) override;
    // The content of the subtree: a copy, or the elements themselves (the node is freed next).
    virtual std::unique_ptr<TzpDataChunk> GetChunk(bool copy);
    // Takes the node's own part from the head of the chunk and lays it out.
    virtual void LayoutChunk(TzpDataChunk &chunk);
    virtual void GetContentLine(int32_t &nextTop, int32_t &left, int32_t &right);
    virtual void ReadBoxStyle(bool margins, bool borders, bool paddings);
    virtual void ApplyTagStyles(TzpChunkElement *element);
    virtual bool IsBlockNode() const { return false; }
    virtual bool IsTextNode() const { return false; }
    // The host shows the hint's text as a tool tip (zpPaintExtras.cpp).
    std::unique_ptr<TzpHintWindow> CreateHint(const TPoint &absolutePoint, TzpHintTriggerArea *area,
                                              const QString &text) override;

    TzpHTMLEditBase *Editor();
    bool HoldsChunk() const { return WindowFlags->GetFlag(zpNodeHoldsChunk); }
    TzpCSSAttributeList *ComputedStyle() { return StyleStack->GetAttributes(); }
    void PushContext();
    void FinishContext() { StyleStack->SaveState(2); }
    void UpdateInsets();
    int32_t InsetWidth() const { return InsetLeft + InsetRight; }
    int32_t AvailableWidth();
    // 550: takes the subtree's content into Chunk and frees the children.
    void Collect();
    // 560: lays Chunk out again.
    void Relayout();
    // Every text node of the subtree in document order.
    void CollectTextNodes(std::vector<TzpTextNode *> &nodes);
    // The first (last) element id of the node's content; 0 when it has none.
    TzpTextNode *NearestTextNode(int32_t absoluteY);
    // The same among the text nodes whose columns hold x.
    TzpTextNode *NearestTextNodeAt(int32_t absoluteX, int32_t absoluteY);
    // The innermost block whose rectangle holds the point (in the parent's coordinates): a text
    // node answers for none, so its block does; none outside the node.
    TzpDocumentNode *HitTest(int32_t x, int32_t y);

    int32_t TagStyleId = -1, ClassStyleId = -1, InlineStyleId = -1;
    std::unique_ptr<TzpDataChunk> Chunk;
    std::unique_ptr<TzpStyleStack> StyleStack;
    TRect Margin{}, BorderWidth{}, Padding{};
    TColor BorderColor = 0;
    int32_t BorderStyle = 1;
    int32_t InsetLeft = 0, InsetTop = 0, InsetRight = 0, InsetBottom = 0;
    TzpHTMLEditBase *EditorRef = nullptr;
    // True while the node lays its own collected content out again: it keeps its place.
    bool RelayingSelf = false;

protected:
    // The edit messages of the bracket, on Chunk.
    bool handleEdit(TzpMessage &message);
};

class TzpBlockNode : public TzpDocumentNode {
public:
    explicit TzpBlockNode(TzpWindow *parent);
    void HandleMessage(TzpMessage &message) override;
    void Paint(TzpAbstractCanvas &canvas, bool paintChildren) override;
    void PaintBackground(TzpAbstractCanvas &canvas, int32_t left, int32_t top, int32_t right,
                         int32_t bottom) override;
    void GetContentLine(int32_t &nextTop, int32_t &left, int32_t &right) override;
    bool IsBlockNode() const override { return true; }
    virtual void GetContentPlacement(int32_t &left, int32_t &nextTop, int32_t &width);
    virtual void UpdateHeight();
    int32_t ContentWidth() const { return Width - InsetWidth(); }
    void ReadBackgroundColor();
    void PaintBorders(TzpAbstractCanvas &canvas);
};

class TzpBodyNode : public TzpBlockNode {
public:
    TzpBodyNode(TzpHTMLEditBase *editor, int32_t documentWidth, int32_t clientWidth,
                int32_t clientHeight);
    void LayoutChunk(TzpDataChunk &chunk) override;
    void Paint(TzpAbstractCanvas &canvas, bool paintChildren) override;
    void PaintBackground(TzpAbstractCanvas &canvas, int32_t left, int32_t top, int32_t right,
                         int32_t bottom) override;
    void SetClientSize(int32_t clientWidth, int32_t clientHeight);
    // The body style's background-image, tiled behind the page (zpPaintExtras.cpp).
    void ReadBackgroundImage();
    void PaintBackgroundImage(TzpAbstractCanvas &canvas, int32_t left, int32_t top, int32_t right,
                              int32_t bottom);

    int32_t BodyStyleId = -1;
    QString BackgroundImageUrl;
    QImage BackgroundGraphic;
};

// A block with an opening and a closing tag of its own.
class TzpDivNode : public TzpBlockNode {
public:
    explicit TzpDivNode(TzpWindow *parent) : TzpBlockNode(parent) {}
    ~TzpDivNode() override;
    std::unique_ptr<TzpDataChunk> GetChunk(bool copy) override;
    void LayoutChunk(TzpDataChunk &chunk) override;
    void Paint(TzpAbstractCanvas &canvas, bool paintChildren) override;
    uint8_t TagId() const { return OpenTag ? TzpDataChunk::TagIdOf(OpenTag) : 38; }
    // Placed by the parent; a table cell is placed by its row.
    virtual void Place();
    // Below the floated pictures on the sides the block's clear names, where they reach into its
    // top row.
    void ClearFloats();
    virtual void LayOutChildren(TzpDataChunk &content);
    // What follows the block among its siblings, seen once the block took its own tags.
    virtual void NoteRemainder(const TzpDataChunk &rest) { (void)rest; }
    // The label with the tag's name over the block, while the editor shows tags
    // (zpPaintExtras.cpp).
    void RevealTag();

    // The block's list-style-type (1 disc, 3 square...; 0 none or other), read at layout.
    int32_t ListStyleType = 0;
    TzpChunkElement *OpenTag = nullptr; // owned
    TzpChunkElement *CloseTag = nullptr; // owned
};

class TzpParagraphNode : public TzpDivNode { public: using TzpDivNode::TzpDivNode; };
class TzpExplicitDivNode : public TzpDivNode { public: using TzpDivNode::TzpDivNode; };
class TzpBlockQuoteNode : public TzpDivNode { public: using TzpDivNode::TzpDivNode; };
class TzpHeadingNode : public TzpDivNode { public: using TzpDivNode::TzpDivNode; };
class TzpListNode : public TzpDivNode { public: using TzpDivNode::TzpDivNode; };

class TzpListItemNode : public TzpDivNode {
public:
    using TzpDivNode::TzpDivNode;
    void Paint(TzpAbstractCanvas &canvas, bool paintChildren) override;
    // 1-based among the li children of its list.
    int ItemNumber() const;
};

class TzpTableNode : public TzpDivNode {
public:
    using TzpDivNode::TzpDivNode;
    void LayoutChunk(TzpDataChunk &chunk) override;
    void ReadBoxStyle(bool margins, bool borders, bool paddings) override;
    void Place() override;
    void LayOutChildren(TzpDataChunk &content) override;
    void GetContentPlacement(int32_t &left, int32_t &nextTop, int32_t &width) override;
    // The column's left and right edge (both inside it), relative to a row of that width.
    void GetColumnSpan(int column, int32_t rowWidth, int32_t &left, int32_t &right);
    // The column asks for that much more width in the next pass (the larger request holds).
    void EnsureExtraWidth(int column, int32_t width);

    // The first row's column widths; the extra width each column asked for in the last pass;
    // the spans of the first pass, which later passes widen.
    TzpColumnWidthList Columns;
    std::vector<int32_t> ExtraWidths;
    std::vector<std::pair<int32_t, int32_t>> ColumnSpans;
    bool UseStoredSpans = false;
    int32_t ExtraWidthSum = 0;
    int32_t CellSpacing = 2;
    // The table's `cellpadding`, -1 when it has none.
    int32_t GetCellPadding() const;

private:
    // The width from the width attribute or the pixel columns, else the parent's content width.
    void sizeTable(int32_t parentContentWidth);
};

class TzpTableRowNode : public TzpDivNode {
public:
    using TzpDivNode::TzpDivNode;
    void ReadBoxStyle(bool margins, bool borders, bool paddings) override;
    void LayOutChildren(TzpDataChunk &content) override;
    void GetContentPlacement(int32_t &left, int32_t &nextTop, int32_t &width) override;
    void UpdateHeight() override;
    void NoteRemainder(const TzpDataChunk &rest) override;
    bool IsLastRow = false;
};

class TzpTableCellNode : public TzpDivNode {
public:
    using TzpDivNode::TzpDivNode;
    void ReadBoxStyle(bool margins, bool borders, bool paddings) override;
    void Place() override;
    // A nested table of that width needs room: the table asks its column for more.
    void RequireContentWidth(int32_t width);
    void NoteRemainder(const TzpDataChunk &rest) override;
    int32_t Column = 0;
    bool IsLastCell = false;
};
class TzpTableDataNode : public TzpTableCellNode { public: using TzpTableCellNode::TzpTableCellNode; };
class TzpTableHeaderNode : public TzpTableCellNode { public: using TzpTableCellNode::TzpTableCellNode; };

// The node class for the head of a chunk: the block class of its first element that is not a
// blank character, or a text node; none for a closing block tag.
std::unique_ptr<TzpDocumentNode> CreateNodeFromContent(TzpDataChunk &chunk, TzpWindow *parent);
// The tag id of the head of the chunk when it is an opening block tag, else 38.
uint8_t HeadBlockTagId(const TzpDataChunk &chunk);
// The selection as the anchor marker and the caret bound it (nothing else selected), and the
// removal of every anchor marker.
void SelectFromAnchor(TzpDataChunk &chunk);
void RemoveSelectionAnchor(TzpDataChunk &chunk);
// Text about to be typed at the caret, made to show as typed: runs of blanks become one, a
// blank beside a blank goes (or, allowing multiple spaces, becomes a no-break space; a single
// blank typed before a blank moves the caret over it instead), a tab becomes tabStops no-break
// spaces (one below 2). May move the caret; the text to insert is returned.
QString ApplySpaceRules(TzpDataChunk &chunk, const QString &typed, bool allowMultipleSpaces, int tabStops);
// Takes the selection off every element the subtree holds, block tags included, and the anchor
// markers out of its lines, without a new layout (the lines' boxes stay).
void ClearSelectionMarks(TzpWindow &window);
// The cleanup of the caret's block that every new layout of edited content starts with.
void CleanUpCaretBlock(TzpDataChunk &chunk);

class TzpTextNode : public TzpDocumentNode {
public:
    explicit TzpTextNode(TzpWindow *parent);
    ~TzpTextNode() override;

    void HandleMessage(TzpMessage &message) override;
    void Paint(TzpAbstractCanvas &canvas, bool paintChildren) override;
    std::unique_ptr<TzpDataChunk> GetChunk(bool copy) override;
    void LayoutChunk(TzpDataChunk &chunk) override;
    bool IsTextNode() const override { return true; }

    // The caret's place in the line, relative to the node: x and the height of the line.
    bool CaretPosition(int32_t &x) const;
    // The x (relative to the node) of the place before the element (the line end for none).
    int32_t XBefore(const TzpChunkElement *element) const;
    // The element before which a click at x (relative) puts the caret; none: the line's end.
    TzpChunkElement *ElementAtX(int32_t x) const;
    // The element the caret goes before at the start / the end of the line (none: the end).
    TzpChunkElement *LineStartElement() const;
    TzpChunkElement *LineEndElement() const;
    bool HasCaret() const { return LineChunk && LineChunk->HasCaret(); }
    // Moves the caret (taken out of whatever chunk holds it) before the element of this line,
    // or to the line's end.
    void TakeCaret(TzpChunkElement *caret, TzpChunkElement *before);

    bool HasText = false;
    std::unique_ptr<TzpDataChunk> LineChunk;
    TzpLineObjects Boxes{false};
    int32_t WordCount = 0;
    int32_t WordsWidth = 0;
    int32_t LineAlign = 1;
    int32_t SpaceWidth = 0;
    int32_t WordGap = 0;
    TRect EmptyCaretRect{};
    // The img element of each object box, in box order.
    std::vector<TzpChunkElement *> ImageElements;
    int32_t TrailingSpaceWidth = 0;
    // How many lines the node needed (a bound against lines that never fit).
    static constexpr int MaxRetries = 10000;
    // Floated pictures met on the line (placed beside it, or still to go below it), those of them
    // placed before the first word (a retry of the line keeps them), and the room they take.
    std::vector<TzpSkinNode *> PendingFloats, PlacedFloats;
    int32_t LeftFloatsWidth = 0, RightFloatsWidth = 0;

private:
    bool fillLine(TzpDataChunk &chunk, bool &stop);
    void alignLine(bool lastLine);
    void resetLine(TzpDataChunk &chunk);
    void pushInline(TzpChunkElement *element);
    void popInline();
    int32_t letterSpacing();
    // Cuts the line's span to the floats beside it; false when nothing is left.
    bool narrowToFloats(bool excludeOwn);
    bool floatsBeside();
    void moveBelowFloats(int32_t fullLeft, int32_t fullWidth);
    void finishFloats();
    // A hint area with the address over every link of the line (zpPaintExtras.cpp).
    void buildLinkHints();
};
