#pragma once
// The layout windows of a picture: a TzpSkinNode that the text line places among its characters
// (an inline picture, a child of the line) or that the body places at the side of the page (a
// floated picture, a floating child of the root anchored at its line), holding one TzpImageNode.
// The image node sizes itself from its img tag and its picture, paints it (stretched,
// highlighted in a text selection, framed with a resize handle when it is the selected picture,
// with the downsize overlay when shown narrower than it is, or a placeholder while there is no
// picture), and lets the user select it, resize it by its corner handle and drag it to a new
// place: floated left, floated right, or centred in a paragraph of its own.
//
// The img element stays in its line's content; the image node refers to it and to its id. Mouse
// points given to the image node are document (absolute) coordinates.
#include "htmledit/zpImage.h"
#include "htmledit/zpNodes.h"

#include <QImage>
#include <memory>

class TzpImageNode;

// What a text line needs of a picture it holds.
class IzpInlineObject {
public:
    virtual ~IzpInlineObject() = default;
    virtual void SetElement(TzpChunkElement *element) = 0;
    // Moves the skin (in its parent's coordinates) and marks it positioned.
    virtual void SetPosition(int32_t x, int32_t y) = 0;
    virtual bool IsPositioned() const = 0;
    // 0 left, 1 right, 2 none.
    virtual uint8_t GetFloatSide() const = 0;
    virtual void GetSize(int32_t &width, int32_t &height) const = 0;
    virtual TzpImageNode *GetImageNode() = 0;
};

class TzpSkinNode : public TzpDocumentNode {
public:
    explicit TzpSkinNode(TzpWindow *parent) : TzpDocumentNode(parent) {}
    // A skin for the element with its image node. Floating when the tag floats; anchored at the
    // line. The caller adds it where it belongs (the line or the root) and lays it out.
    static std::unique_ptr<TzpSkinNode> CreateImageSkin(TzpWindow *parent, TzpChunkElement *element,
                                                        TzpWindow *anchor);
    TzpImageNode *ImageNode() const;
    // Lays the picture out within the room (0: no downsizing) and takes its size.
    void LayoutImage(int32_t room);
    std::unique_ptr<TzpDataChunk> GetChunk(bool) override { return std::make_unique<TzpDataChunk>(); }
    void SetImageSelected(bool selected);

    // A float that still waits for its place below its line.
    bool PlacementPending = false;
};

// The picture's window: a skin's only child.
class TzpImageNode : public TzpDocumentNode, public IzpInlineObject {
public:
    explicit TzpImageNode(TzpWindow *parent);
    ~TzpImageNode() override;

    // IzpInlineObject
    void SetElement(TzpChunkElement *element) override;
    void SetPosition(int32_t x, int32_t y) override;
    bool IsPositioned() const override { return Positioned; }
    uint8_t GetFloatSide() const override { return FloatSide; }
    void GetSize(int32_t &width, int32_t &height) const override { width = Width; height = Height; }
    TzpImageNode *GetImageNode() override { return this; }

    std::unique_ptr<TzpDataChunk> GetChunk(bool) override { return std::make_unique<TzpDataChunk>(); }
    void Paint(TzpAbstractCanvas &canvas, bool paintChildren) override;
    bool CanShowHint() override { return !Resizing && !Dragging; }

    // Size from the tag and the picture, insets from the tag's own box style.
    void LayoutImage();
    // Shown at this inner width, the height in proportion.
    void SetWidthKeepingRatio(int32_t width);
    TzpSkinNode *Skin() const { return static_cast<TzpSkinNode *>(Parent); }
    TRect InnerRect() const; // absolute
    TRect HandleRect() const; // absolute
    int32_t InnerWidth() const { return Width - InsetLeft - InsetRight; }
    int32_t InnerHeight() const { return Height - InsetTop - InsetBottom; }

    // ---- the mouse and the keys (document coordinates); button 1 left, 2 right ----
    void MouseDown(const TPoint &point, int button, bool doubleClick);
    void MouseMove(const TPoint &point, bool buttonHeld);
    // The node may be freed by the edit a drop or a resize makes.
    void MouseUp(const TPoint &point);
    void MouseLeave();
    void CancelDrag();
    // Selects the picture with a new image object (after a relayout, or from the control).
    void SelectWithNewObject();
    // The control unselects it.
    void Unselect();
    // Painted over the finished page: while dragging the drag picture and the drop bar, while
    // resizing the frame of the new size.
    void PaintOverlay(TzpAbstractCanvas &canvas);

    // ---- pure geometry, also used by tests ----
    // 0 left, 1 right, 2 centre, 5 none, for a picture whose centre would be at cx on the
    // content line left..right, with the allowed drop alignments (1 left, 2 centre, 4 right).
    static int DropAlignment(int32_t lineLeft, int32_t lineRight, int32_t cx, uint8_t allowed);
    // The resize frame for a handle at (x, y), from the inner rectangle: the top stays; the
    // right edge moves (the left one for a right float); with keep-proportion the larger of the
    // candidates driven by x and by y.
    static TRect ResizeFrame(const TRect &inner, int32_t x, int32_t y, bool keepProportion,
                             bool rightFloat);

    TzpChunkElement *Element = nullptr; // in the line's content, not owned
    int32_t ElementId = 0;
    QString SourceUrl;
    QImage Graphic;          // null while there is no picture
    QImage ScaledGraphic;    // the picture at the inner size, made on first paint
    QSize ScaledKey;         // the size of the cache's copy it holds, invalid when none
    QString CountedSource;   // the source whose cache entry counts this node in
    QImage HighlightBitmap;  // the picture blended with the highlight colour
    int32_t NaturalWidth = 50, NaturalHeight = 50;
    uint8_t FloatSide = 2;
    bool Positioned = false;
    bool Downsized = false;
    bool Selected = false;
    bool CanResize = false, CanDrag = false;
    uint8_t AllowedAlignments = 7;
    std::unique_ptr<TzpImage> ImageObject;
    bool PendingDoubleClick = false;
    bool Dragging = false;
    bool Armed = false;
    bool MouseInside = false;
    bool HandleCursorShown = false;
    bool Resizing = false;
    TRect ResizeFrameRect{}; // absolute
    TPoint DragPoint{}, GrabOffset{}, DownPoint{}, ResizePoint{};
    TzpBlockNode *DropTarget = nullptr;
    uint8_t DropBar = 0; // 1 above the target, 2 below

private:
    void mouseEnterStep();
    void mouseLeaveStep();
    void select(std::unique_ptr<TzpImage> object);
    void startDrag(const TPoint &point);
    void dragMove(const TPoint &point);
    void endDrag(bool cancelled);
    void startResize(const TPoint &point);
    void finishResize();
    TPoint clampHandle(const TPoint &point) const;
    void maximumSize(int32_t &width, int32_t &height) const;
    // The content line (absolute left and right) under the point; false when no block is there.
    bool contentLineAt(int32_t x, int32_t y, int32_t &left, int32_t &right, TzpBlockNode **block) const;
    int dropAlignmentAt(const TPoint &point) const;
    bool dropPosition(const TPoint &point, int alignment, TPoint &position) const;
    bool noRealMove(int alignment) const;
    TzpBlockNode *holdingBlock() const;
    void repaint();
    void releaseScaled();
};

// Whether the window is the skin of a picture, and which.
bool IsSkinOfImage(TzpWindow *window, TzpImageNode *&image);
// The picture's float side (0 left, 1 right, 2 none), or 5 for a window that is no skin.
int FloatSideOf(TzpWindow *window);
// Places a float in the root's coordinates: the first place at or below y, between left and
// right, where it meets no other placed float (candidates are the edges of the other floats).
void PlaceFloat(TzpWindow &root, TzpWindow &floating, int32_t y, int32_t left, int32_t right,
                bool floatLeft);
