// What the editor paints beside the text: hints over links (and pictures), the labels with the
// tag names while tags are revealed, the page's tiled background picture, and the thin frames of
// tables and cells that have no border of their own.
#include "htmldoc/zpLookupLists.h"
#include "htmldoc/zpStrings.h"
#include "htmledit/zpHtmlEdit.h"
#include "htmledit/zpImageNode.h"
#include "htmledit/zpNodes.h"
#include "htmledit/zpScrollCanvas.h"

#include <algorithm>

namespace {

// A hint shown by the host; it goes when the window drops it.
class TzpShownHint : public TzpHintWindow {
public:
    // The area goes to the base class; this class adds only the host that has to take the hint
    // down again.
    TzpShownHint(TzpHintTriggerArea *area, IzpHtmlEditHost *host) : TzpHintWindow(area), m_host(host) {}
    ~TzpShownHint() override
    {
        // Destroying the window is what hides the hint, so whoever holds it decides how long the
        // hint stays up.
        if (m_host)
            m_host->HideHint();
    }

private:
    // Borrowed, not owned: the destructor calls it, so the host has to outlive the hint.
    IzpHtmlEditHost *m_host;
};

// Label colours by the depth of the block below the page (red in the lowest byte).
TColor labelColor(int depth)
{
    // With red in the lowest byte, 0x00FFFF is yellow and 0x00FF00 green. Depths other than 2, 3
    // and 4 share the grey.
    switch (depth) {
    case 2:
        return TColor(0x00FFFF);
    case 3:
        return TColor(0x00FF00);
    case 4:
        return TColor(0xF8A9FF);
    default:
        return TColor(0xC0C0C0);
    }
}

} // namespace

// ---- hints ----

std::unique_ptr<TzpHintWindow> TzpDocumentNode::CreateHint(const TPoint &absolutePoint,
                                                           TzpHintTriggerArea *area, const QString &text)
{
    TzpHTMLEditBase *editor = Editor();
    // A null result means nothing was shown: the node has no editor, the editor has no host, or
    // the text is empty.
    if (!editor || !editor->Host || text.isEmpty())
        return nullptr;
    // Stands in when there is no area or the area has no settings of its own.
    static const TzpHintSettings defaults;
    editor->Host->ShowHintWithSettings(text, editor->DocumentToClient(absolutePoint),
                                       area && area->Settings ? *area->Settings : defaults);
    // The caller has to keep the returned window, since dropping it hides the hint at once.
    return std::make_unique<TzpShownHint>(area, editor->Host);
}

// Walks the line's elements once and gathers, for each opening A tag, the rectangle round the
// characters up to its closing tag. Each rectangle with a text then becomes a hint area.
void TzpTextNode::buildLinkHints()
{
    // Cleared before the early return, so a node without a line keeps no areas from an earlier
    // build.
    HintAreas.reset();
    HintArea = nullptr;
    if (!LineChunk)
        return;
    struct Link {
        TzpChunkElement *Tag;
        // Right below Left marks a link that has no character yet.
        TRect Bounds{0, 0, -1, -1};
        bool Open = true;
    };
    std::vector<Link> links;
    int box = 0;
    for (TzpChunkElement *e = LineChunk->First; e; e = e->Next) {
        if (TzpDataChunk::IsTagOfIdAndKind(e, zpTag::A, zpTagOpening)) {
            links.push_back({e});
        } else if (TzpDataChunk::IsTagOfIdAndKind(e, zpTag::A, zpTagClosing)) {
            // Searched from the back, so a closing tag ends the innermost link still open. One
            // without an open link changes nothing, and a link never closed runs to the end of the
            // line.
            for (auto it = links.rbegin(); it != links.rend(); ++it)
                if (it->Open) {
                    it->Open = false;
                    break;
                }
        } else if (TzpDataChunk::IsNonBlankChar(e) && box < Boxes.TextCount) {
            // The nth non-blank character belongs to the nth text box, so the counter must advance
            // for characters outside links too.
            const TzpLineBox *b = Boxes.TextBox(box++);
            // Edges are inclusive: X 10 with Width 5 gives 10 to 14.
            const TRect r{b->X, b->Y, b->X + b->Width - 1, b->Y + b->Height - 1};
            for (Link &link : links)
                if (link.Open) {
                    // The first box is copied, which keeps the placeholder at 0,0 out of the
                    // union.
                    if (link.Bounds.Right < link.Bounds.Left)
                        link.Bounds = r;
                    else
                        UnionRectangles(link.Bounds, r, link.Bounds);
                }
        }
    }
    TzpHTMLEditBase *editor = Editor();
    for (Link &link : links) {
        // A link round no visible character has no place to point at, so it gets no area.
        if (link.Bounds.Right < link.Bounds.Left || !link.Tag->Tag)
            continue;
        QString text = link.Tag->Tag->GetAttribute(QStringLiteral("href"));
        auto settings = std::make_unique<TzpHintSettings>();
        // The handler runs before the area is built, so it can replace the address as text, change
        // the settings or refuse the hint.
        bool show = true;
        if (editor && editor->OnQueryLinkHint)
            editor->OnQueryLinkHint(editor, *link.Tag->Tag, show, *settings, text);
        if (show && !text.isEmpty())
            AddHintArea(std::make_unique<TzpRectangularHintTriggerArea>(this, text, std::move(settings),
                                                                        link.Bounds));
    }
}

// Takes absolute coordinates. The window left behind hears of it before the new one gets the move,
// and moving within one window sends only the move.
void TzpHTMLEditBase::hintMouseMove(int32_t x, int32_t y)
{
    if (!RootWindow || !WindowManager)
        return;
    TzpWindow *hit = RootWindow->FindWindowAt(x, y, true);
    TzpWindow *previous = WindowManager->HoverWindow;
    if (previous && previous != hit) {
        TzpMessage leave(zpRoutePosition, 1250, previous);
        previous->HandleMessage(leave);
        WindowManager->ClearHoverWindow(previous);
    }
    // Tested only now, so that moving off every window still sends the leave message.
    if (!hit)
        return;
    TzpMessage move(zpRoutePosition, 1240, hit);
    move.Position = hit->AbsoluteToLocal({x, y});
    hit->HandleMessage(move);
}

// ---- revealed tags ----

void TzpHTMLEditBase::SetRevealTags(bool on)
{
    if (on == RevealTags)
        return;
    // Set before RebuildLayout, so the new layout already sees the changed value.
    RevealTags = on;
    if (!on && WindowManager)
        WindowManager->RemoveStickyWindows(nullptr);
    if (RootWindow)
        RebuildLayout(true, false, nullptr);
}

void TzpDivNode::RevealTag()
{
    if (!WindowManager || !OpenTag || !OpenTag->Tag)
        return;
    // Removing this node's earlier label first keeps repeated calls from stacking labels.
    WindowManager->RemoveStickyWindows(this);
    auto label = std::make_unique<TzpStickyWindow>(this, OpenTag->Tag->GetTagName().toUpper(),
                                                   labelColor(GetDepth()));
    // The bounds are set before the manager takes ownership, after which label is null.
    label->SetBoundsRect(GetRootRelativeRect());
    WindowManager->AddStickyWindow(std::move(label));
}

// ---- the page's background picture ----

void TzpBodyNode::ReadBackgroundImage()
{
    TzpHTMLEditBase *editor = Editor();
    if (!editor || !editor->StyleSheet)
        return;
    // The index goes straight into GetStyle, and a missing body style is caught by the null test
    // below.
    TzpStyle *body = editor->StyleSheet->GetStyle(editor->StyleSheet->IndexOfStyle(QStringLiteral("body")));
    const QString value = body ? body->GetAttributeText(zpCss::BackgroundImage) : QString();
    if (value.isEmpty())
        return;
    BackgroundImageUrl = ExtractCssUrl(value);
    // Read like any picture of the document: only from the allowed places.
    BackgroundGraphic = BackgroundImageUrl.isEmpty() ? QImage() : editor->ImageOf(BackgroundImageUrl);
}

// The rectangle is relative to the node, with inclusive edges; Left and Top are added only when
// drawing.
void TzpBodyNode::PaintBackgroundImage(TzpAbstractCanvas &canvas, int32_t left, int32_t top,
                                       int32_t right, int32_t bottom)
{
    // A picture without pixels tiles nothing (and never loops).
    if (BackgroundGraphic.isNull() || BackgroundGraphic.width() < 1 || BackgroundGraphic.height() < 1)
        return;
    const int32_t w = BackgroundGraphic.width(), h = BackgroundGraphic.height();
    // Limits the work to the node's own box. It also keeps l and t from being negative, where the
    // division below would round towards zero and start one tile late.
    const int32_t l = std::max(left, 0), t = std::max(top, 0);
    const int32_t r = std::min(right, Width - 1), b = std::min(bottom, Height - 1);
    if (r < l || b < t)
        return;
    // Whole tiles are drawn, so the clip cuts what sticks out. With w 50, l 120 and r 210, tiles
    // start at 100, 150 and 200, and the clip hides 100 to 119 and 211 to 249.
    canvas.PushClipRect(Left + l, Top + t, Left + r, Top + b);
    // Tiles from the page's corner, only those that meet the rectangle.
    for (int32_t y = (t / h) * h; y <= b; y += h)
        for (int32_t x = (l / w) * w; x <= r; x += w)
            canvas.Draw(Left + x, Top + y, BackgroundGraphic);
    // Pairs with the push above; a return between the two would leave the clip in force for later
    // painting.
    canvas.PopClip();
}

