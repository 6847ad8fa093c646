// One line of a block's inline content: line filling, word breaking, alignment, the caret's place
// in the line and painting with the selection.
#include "htmldoc/zpLookupLists.h"
#include "htmledit/zpHtmlEdit.h"
#include "htmledit/zpImageNode.h"
#include "htmledit/zpNodes.h"
#include "htmledit/zpScrollCanvas.h"
#include "htmledit/zpSmartTags.h"

#include <algorithm>

TzpTextNode::TzpTextNode(TzpWindow *parent) : TzpDocumentNode(parent) {}

TzpTextNode::~TzpTextNode() = default;

std::unique_ptr<TzpDataChunk> TzpTextNode::GetChunk(bool copy)
{
    if (!LineChunk)
        return std::make_unique<TzpDataChunk>();
    if (copy)
        return LineChunk->Clone(false);
    Boxes.Clear();
    return std::move(LineChunk);
}

void TzpTextNode::HandleMessage(TzpMessage &message)
{
    TzpDocumentNode::HandleMessage(message);
}

int32_t TzpTextNode::letterSpacing()
{
    TzpCSSAttributeList *attributes = ComputedStyle();
    return attributes ? attributes->GetLengthInPixels(zpCss::LetterSpacing) : 0;
}

void TzpTextNode::pushInline(TzpChunkElement *element)
{
    TzpHtmlTag *tag = element->Tag.get();
    const int32_t empty = Editor() && Editor()->StyleSheet ? Editor()->StyleSheet->GetEmptyStyleId() : 0;
    const int32_t tagStyle = tag->GetTagStyleId();
    const int32_t classStyle = tag->GetClassStyleId();
    const int32_t inlineStyle = tag->GetInlineStyleId();
    StyleStack->Push(tagStyle);
    StyleStack->Push(classStyle == -1 ? empty : classStyle);
    StyleStack->Push(inlineStyle == -1 ? empty : inlineStyle);
}

void TzpTextNode::popInline()
{
    // A closing tag without its opening tag in this line's context pops nothing.
    for (int i = 0; i < 3 && StyleStack->Count() > 0; ++i)
        StyleStack->Discard();
}

void TzpTextNode::resetLine(TzpDataChunk &chunk)
{
    if (LineChunk && !LineChunk->IsEmpty())
        chunk.InsertChunkAtHead(*LineChunk);
    LineChunk.reset();
    Boxes.Clear();
    ImageElements.clear();
    // The line's pictures are made again by the next fill; floats placed before the first word
    // stay (the next fill skips them).
    Children.FreeAll();
    if (TzpWindow *root = GetRoot(); root != this)
        for (TzpSkinNode *skin : PendingFloats)
            if (std::find(PlacedFloats.begin(), PlacedFloats.end(), skin) == PlacedFloats.end())
                (void)root->RemoveChild(skin);
    PendingFloats = PlacedFloats;
    StyleStack->RestoreStyleState(1);
    StyleStack->ApplyAll();
}

bool TzpTextNode::fillLine(TzpDataChunk &chunk, bool &stop)
{
    stop = false;
    WordCount = 0;
    WordsWidth = 0;
    TzpAbstractCanvas *canvas = StyleStack->Canvas;
    const int32_t maxWordWidth = Editor() ? Editor()->MaxWordWidth : 300;
    const int32_t available = AvailableWidth();
    int32_t remaining = Width;
    int wordBox = -1;
    TzpChunkElement *wordFirst = nullptr;
    int32_t wordWidth = 0, wordHeight = 0;
    bool lineEnded = false;
    bool fontChanged = true;
    int32_t descent = 0;
    TzpChunkElement *current = nullptr;
    bool takenBackToHead = false;

    ImageElements.clear();
    LeftFloatsWidth = RightFloatsWidth = 0;
    auto fits = [&](int32_t width) { return remaining >= width + (WordCount > 0 ? SpaceWidth : 0); };
    auto settle = [&](bool force) {
        if (wordBox < 0)
            return;
        if (force || fits(wordWidth)) {
            remaining -= wordWidth + (WordCount > 0 ? SpaceWidth : 0);
            ++WordCount;
            WordsWidth += wordWidth;
            Height = std::max(Height, wordHeight);
        } else {
            StyleStack->RestoreStyleState(3);
            StyleStack->ApplyAll();
            while (Boxes.Count > wordBox)
                Boxes.RemoveAt(Boxes.Count - 1);
            current = wordFirst->Prev;
            takenBackToHead = current == nullptr;
            lineEnded = true;
        }
        wordBox = -1;
    };

    TzpChunkElement *e = chunk.First;
    for (; e && !lineEnded; e = e->Next) {
        if (TzpDataChunk::IsTag(e)) {
            fontChanged = true;
            const uint8_t id = TzpDataChunk::TagIdOf(e);
            const uint8_t kind = TzpDataChunk::TagKindOf(e);
            if (id < 10 && kind == zpTagOpening) {
                pushInline(e);
                current = e;
            } else if (id < 10 && kind == zpTagClosing) {
                popInline();
                current = e;
            } else if ((kind == zpTagOpening &&
                        (id == zpTag::Ul || id == zpTag::Ol || id == zpTag::Li || id == zpTag::Table)) ||
                       (kind == zpTagClosing &&
                        (id == zpTag::Ul || id == zpTag::Ol || id == zpTag::Li))) {
                settle(false);
                if (!lineEnded) {
                    current = e->Prev;
                    takenBackToHead = current == nullptr;
                    lineEnded = true;
                }
            } else if (id == zpTag::Img && kind == zpTagEmpty && Editor()) {
                const bool floats = Editor()->StyleSheet && IsFloatSide(GetTagFloat(*e->Tag, *Editor()->StyleSheet));
                if (!floats)
                    settle(false);
                if (lineEnded)
                    continue;
                if (floats) {
                    // A floated picture takes no place among the words: it goes beside the line
                    // when it fits, else below it.
                    current = e;
                    if (std::any_of(PlacedFloats.begin(), PlacedFloats.end(), [e](TzpSkinNode *skin) {
                            return skin->ImageNode() && skin->ImageNode()->ElementId == e->Id;
                        }))
                        continue;
                    TzpWindow *root = GetRoot();
                    auto *skin = root->Add(TzpSkinNode::CreateImageSkin(root, e, this));
                    skin->LayoutImage(available);
                    PendingFloats.push_back(skin);
                    bool textBefore = false;
                    for (TzpChunkElement *p = chunk.First; p && p != e && !textBefore; p = p->Next)
                        textBefore = TzpDataChunk::IsNonBlankChar(p);
                    const TPoint origin = GetRootOffset();
                    const int32_t w = skin->Width;
                    const bool room = remaining >= w;
                    const bool right = skin->ImageNode()->FloatSide == 1;
                    skin->Left = right ? origin.X + Width - RightFloatsWidth - w : origin.X + LeftFloatsWidth;
                    skin->Top = origin.Y;
                    if (!room || textBefore) {
                        skin->PlacementPending = true;
                    } else {
                        (right ? RightFloatsWidth : LeftFloatsWidth) += w;
                        remaining -= w;
                        if (WordCount == 0)
                            PlacedFloats.push_back(skin);
                    }
                    continue;
                }
                // An inline picture: a box of its own on the line.
                auto skin = TzpSkinNode::CreateImageSkin(this, e, this);
                skin->LayoutImage(available);
                if (remaining < skin->Width &&
                    (WordCount > 0 || Boxes.ObjectCount > 0 || Width < available)) {
                    current = e->Prev;
                    takenBackToHead = current == nullptr;
                    lineEnded = true;
                    continue;
                }
                const int32_t w = skin->Width, h = skin->Height;
                TzpSkinNode *raw = Add(std::move(skin));
                raw->ImageNode()->Positioned = true;
                Boxes.AddObject(Width - remaining, 0, w, h, raw);
                ImageElements.push_back(e);
                remaining -= w;
                Height = std::max(Height, h);
                current = e;
            } else if (id == zpTag::Br && kind == zpTagEmpty) {
                settle(false);
                if (!lineEnded) {
                    current = e;
                    lineEnded = true;
                }
            } else {
                current = e;
            }
            continue;
        }
        if (!TzpDataChunk::IsChar(e)) {
            current = e;
            continue;
        }
        if (fontChanged) {
            descent = canvas ? std::clamp(canvas->GetDescent(), 0, 10000) : 0;
            fontChanged = false;
        }
        if (TzpDataChunk::IsSpaceOrTab(e)) {
            settle(false);
            if (!lineEnded)
                current = e;
            continue;
        }
        QChar c = e->Char;
        if (TzpCSSAttributeList *attributes = ComputedStyle()) {
            const int32_t transform = attributes->GetAttributeValue(zpCss::TextTransform);
            if (transform == 1)
                c = c.toUpper();
            else if (transform == 2)
                c = c.toLower();
        }
        // A font size out of all measure (a document may ask for any) stays within a size
        // that the line's sums can hold.
        QSize extent = canvas ? canvas->CharExtent(c) : QSize(1, 1);
        extent = QSize(std::clamp(extent.width(), 0, 10000), std::clamp(extent.height(), 0, 10000));
        const int32_t spacing = letterSpacing();
        Boxes.AddText(spacing, 0, extent.width(), extent.height(), false, descent, e);
        if (wordBox < 0) {
            wordBox = Boxes.Count - 1;
            Boxes.GetBox(wordBox).RunStart = 1;
            wordFirst = e;
            wordWidth = extent.width();
            wordHeight = extent.height();
            StyleStack->SaveState(3);
            current = e;
            if (WordCount == 0 && available < extent.width()) {
                // Wider than the whole line: the character stands alone.
                settle(true);
                lineEnded = true;
                stop = true;
            }
            continue;
        }
        wordWidth += spacing + extent.width();
        if (!fits(wordWidth) && (wordWidth > available || wordWidth > maxWordWidth)) {
            // The word is broken here and goes on in the next line.
            Boxes.RemoveAt(Boxes.Count - 1);
            wordWidth -= spacing + extent.width();
            current = e->Prev;
            lineEnded = true;
            settle(false);
            continue;
        }
        wordHeight = std::max(wordHeight, int32_t(extent.height()));
        current = e;
    }
    if (!lineEnded) {
        settle(false);
        if (!lineEnded)
            current = chunk.Last;
    }
    if (takenBackToHead || !current) {
        // Nothing fits: the caller decides.
        Boxes.Clear();
        ImageElements.clear();
        StyleStack->RestoreStyleState(1);
        StyleStack->ApplyAll();
        return false;
    }
    LineChunk = chunk.ExtractUpTo(current);
    return true;
}

void TzpTextNode::alignLine(bool lastLine)
{
    int32_t objects = 0;
    for (int i = 0; i < Boxes.Count; ++i)
        if (Boxes.GetBox(i).Kind == zpBoxObject)
            objects += Boxes.GetBox(i).Width;
    const int32_t gaps = WordCount > 0 ? SpaceWidth * (WordCount - 1) : 0;
    const int32_t spacingAlign = lastLine ? 1 : LineAlign;
    const int32_t floats = LeftFloatsWidth + RightFloatsWidth;
    int32_t x = 0;
    if (LineAlign == 2)
        x = (Width - floats - (gaps + objects + WordsWidth)) / 2;
    else if (LineAlign == 3)
        x = Width - floats - (gaps + objects + WordsWidth);
    x = LeftFloatsWidth + std::max<int32_t>(x, 0);
    WordGap = SpaceWidth;
    if (spacingAlign == 4)
        WordGap = WordCount >= 2 ? (Width - objects - floats - WordsWidth) / (WordCount - 1) : 0;
    const int32_t h = Height;
    const int32_t maxH = Boxes.MaxTextHeight();
    const int32_t maxD = Boxes.MaxDescent();
    int32_t pen = x;
    for (int i = 0; i < Boxes.Count; ++i) {
        TzpLineBox &box = Boxes.GetBox(i);
        if (box.Kind == zpBoxObject) {
            box.X = pen;
            box.Y = h - box.Height;
            if (box.Node) {
                box.Node->Left = box.X;
                box.Node->Top = box.Y;
            }
            pen += box.Width;
            continue;
        }
        const int32_t spacing = box.X;
        box.Y = h - ((h - maxH) - (h - maxH) / 2) - box.Height - (maxD - box.Descent);
        box.X = pen;
        pen += box.Width;
        const bool lastOfWord = i + 1 >= Boxes.Count || Boxes.GetBox(i + 1).RunStart ||
                                Boxes.GetBox(i + 1).Kind != zpBoxChar;
        if (!lastOfWord)
            pen += spacing;
        else if (i + 1 < Boxes.Count && Boxes.GetBox(i + 1).Kind == zpBoxChar)
            pen += WordGap;
    }
    if (spacingAlign == 4 && WordCount >= 2 && Boxes.Count > 0 &&
        Boxes.GetBox(Boxes.Count - 1).Kind == zpBoxChar) {
        // The last word ends at the right margin.
        int first = Boxes.Count - 1;
        while (first > 0 && !Boxes.GetBox(first).RunStart)
            --first;
        const TzpLineBox &last = Boxes.GetBox(Boxes.Count - 1);
        const int32_t shift = Width - RightFloatsWidth - (last.X + last.Width);
        if (shift > 0)
            Boxes.ShiftTextX(first, Boxes.Count - 1, shift);
    }
    if (Boxes.Count == 0 || !HasText) {
        const int32_t ax = AbsoluteLeft(), ay = AbsoluteTop();
        const int32_t textHeight = StyleStack->Canvas ? StyleStack->Canvas->TextHeight(QStringLiteral(" ")) : 1;
        EmptyCaretRect.Left = x + ax;
        EmptyCaretRect.Right = EmptyCaretRect.Left + 1;
        EmptyCaretRect.Top = ay + (Height - textHeight) / 2;
        EmptyCaretRect.Bottom = ay + Height - (Height - textHeight) / 2 - 1;
    }
}

void TzpTextNode::LayoutChunk(TzpDataChunk &chunk)
{
    TzpDocumentNode::LayoutChunk(chunk);
    TzpHTMLEditBase *editor = Editor();
    TzpAbstractCanvas *canvas = editor ? editor->GetCanvas() : nullptr;
    StyleStack->Canvas = canvas;
    PushContext();
    StyleStack->ApplyAll();
    TzpCSSAttributeList *attributes = ComputedStyle();
    LineAlign = attributes ? attributes->GetTextAlign() : 1;
    if (LineAlign < 1 || LineAlign > 4)
        LineAlign = 1;
    const int32_t wordSpacing = attributes ? attributes->GetLengthInPixels(zpCss::WordSpacing) : 0;
    SpaceWidth = wordSpacing + (canvas ? canvas->TextWidth(QStringLiteral(" ")) : 1) + 2 * letterSpacing();

    int32_t top = 0, left = 0, right = 0;
    if (auto *parent = dynamic_cast<TzpDocumentNode *>(Parent))
        parent->GetContentLine(top, left, right);
    SetBounds(left, top, std::max<int32_t>(right - left + 1, 0), 1);

    const int32_t fullLeft = Left, fullWidth = Width;
    bool stop = false, laid = false;
    PendingFloats.clear();
    PlacedFloats.clear();
    for (int attempt = 0; attempt < MaxRetries && Width >= 1; ++attempt) {
        // Beside floats the line takes the room they leave, or goes below them.
        Height = 1;
        const bool beside = floatsBeside();
        if (beside && !narrowToFloats(false)) {
            moveBelowFloats(fullLeft, fullWidth);
            continue;
        }
        if (!fillLine(chunk, stop)) {
            resetLine(chunk);
            if (beside) {
                moveBelowFloats(fullLeft, fullWidth);
                continue;
            }
            break;
        }
        if (stop) {
            laid = true;
            break;
        }
        const int32_t oldLeft = Left, oldWidth = Width;
        if (!narrowToFloats(true)) {
            resetLine(chunk);
            moveBelowFloats(fullLeft, fullWidth);
            continue;
        }
        if (Left == oldLeft && Width == oldWidth) {
            laid = true;
            break;
        }
        resetLine(chunk);
    }
    if (!laid) {
        // Nothing can be taken as a line (a stray closing list tag heads the rest): the head
        // element stands alone in this line, so that every layout pass ends.
        PlacedFloats.clear();
        resetLine(chunk);
        PendingFloats.clear();
        LineChunk = chunk.ExtractUpTo(chunk.First);
        WordCount = WordsWidth = 0;
        LeftFloatsWidth = RightFloatsWidth = 0;
    }
    if (!LineChunk)
        LineChunk = std::make_unique<TzpDataChunk>();
    HasText = false;
    for (TzpChunkElement *e = LineChunk->First; e && !HasText; e = e->Next)
        HasText = TzpDataChunk::IsNonBlankChar(e);
    if (!HasText)
        Height = std::max(Height, canvas ? int32_t(canvas->TextHeight(QStringLiteral(" "))) : 1);
    alignLine(chunk.IsEmpty() || HeadBlockTagId(chunk) != 38 || chunk.FindElementOfKind(zpElementChar, nullptr, true) == nullptr);
    TrailingSpaceWidth = canvas ? canvas->TextWidth(QStringLiteral(" ")) : 1;
    finishFloats();
    buildLinkHints();
    Boxes.Trim();
    FinishContext();
    StyleStack->Canvas = nullptr;
    WindowFlags->SetFlag(zpNodeLayoutPending, false);
    (void)stop;
}

// ---- floats beside the line ----

bool TzpTextNode::floatsBeside()
{
    TzpWindow *root = GetRoot();
    if (root == this || !root->FloatingWindows || root->FloatingWindows->Count() == 0)
        return false;
    TzpOverlappingWindows overlaps(this);
    overlaps.Calculate(false);
    return overlaps.Count() > 0;
}

bool TzpTextNode::narrowToFloats(bool excludeOwn)
{
    TzpWindow *root = GetRoot();
    if (root == this || !root->FloatingWindows || root->FloatingWindows->Count() == 0)
        return Width > 0;
    TzpOverlappingWindows overlaps(this);
    overlaps.Calculate(excludeOwn);
    int32_t from = 0, to = Width - 1; // relative to Left
    for (int i = 0; i < overlaps.Count() && from <= to; ++i) {
        const auto &item = overlaps.GetItem(i);
        const int32_t l = item.Left, r = item.Left + item.Width - 1;
        if (r < from || l > to)
            continue;
        if (l <= from && r >= to) {
            to = from - 1;
        } else if (l <= from) {
            from = r + 1;
        } else if (r >= to) {
            to = l - 1;
        } else if (to - r > l - from) {
            from = r + 1; // the right part is wider
        } else {
            to = l - 1;
        }
    }
    if (from > to) {
        Width = 0;
        return false;
    }
    Left += from;
    Width = to - from + 1;
    return true;
}

void TzpTextNode::moveBelowFloats(int32_t fullLeft, int32_t fullWidth)
{
    Left = fullLeft;
    Width = fullWidth;
    Height = std::max<int32_t>(Height, 1);
    TzpOverlappingWindows overlaps(this);
    overlaps.Calculate(false);
    // Down to where the first of the floats beside the line ends.
    int32_t step = 0;
    for (int i = 0; i < overlaps.Count(); ++i) {
        const auto &item = overlaps.GetItem(i);
        const int32_t below = item.Top + item.Height;
        if (below > 0 && (step == 0 || below < step))
            step = below;
    }
    Top += std::max<int32_t>(step, 1);
    Height = 1;
}

void TzpTextNode::finishFloats()
{
    TzpWindow *root = GetRoot();
    auto *parent = dynamic_cast<TzpDocumentNode *>(Parent);
    if (root != this && parent) {
        int32_t top = 0, left = 0, right = 0;
        parent->GetContentLine(top, left, right);
        const TPoint origin = parent->GetRootOffset();
        const int32_t below = GetRootOffset().Y + Height;
        for (TzpSkinNode *skin : PendingFloats)
            if (skin->PlacementPending)
                PlaceFloat(*root, *skin, below, origin.X + left, origin.X + right,
                           skin->ImageNode() && skin->ImageNode()->FloatSide == 0);
    }
    PendingFloats.clear();
    PlacedFloats.clear();
}

// ---- the caret's place ----

int32_t TzpTextNode::XBefore(const TzpChunkElement *element) const
{
    if (!LineChunk)
        return 0;
    // Boxes are the line's non-blank characters, in order.
    int boxIndex = 0;
    const TzpLineBox *previousBox = nullptr;
    bool blankSincePrevious = false;
    for (TzpChunkElement *e = LineChunk->First; e; e = e->Next) {
        if (e == element)
            break;
        if (TzpDataChunk::IsChar(e)) {
            if (TzpDataChunk::IsSpaceOrTab(e)) {
                blankSincePrevious = true;
            } else if (boxIndex < Boxes.TextCount) {
                previousBox = const_cast<TzpLineObjects &>(Boxes).TextBox(boxIndex++);
                blankSincePrevious = false;
            }
        } else if (TzpDataChunk::IsTag(e) && TzpDataChunk::TagIdOf(e) == zpTag::Br) {
            blankSincePrevious = true;
        }
    }
    const TzpLineBox *nextBox = boxIndex < Boxes.TextCount ? const_cast<TzpLineObjects &>(Boxes).TextBox(boxIndex) : nullptr;
    if (previousBox && !blankSincePrevious)
        return previousBox->X + previousBox->Width;
    if (nextBox)
        return previousBox ? std::min(nextBox->X, previousBox->X + previousBox->Width + WordGap) : nextBox->X;
    if (previousBox)
        return previousBox->X + previousBox->Width + (blankSincePrevious ? SpaceWidth : 0);
    return EmptyCaretRect.Left - AbsoluteLeft();
}

bool TzpTextNode::CaretPosition(int32_t &x) const
{
    if (!LineChunk)
        return false;
    TzpChunkElement *caret = LineChunk->FindCaret();
    if (!caret)
        return false;
    x = XBefore(caret);
    return true;
}

TzpChunkElement *TzpTextNode::ElementAtX(int32_t x) const
{
    if (!LineChunk)
        return nullptr;
    for (int i = 0; i < Boxes.TextCount; ++i) {
        const TzpLineBox *box = const_cast<TzpLineObjects &>(Boxes).TextBox(i);
        if (x < box->X + box->Width / 2 + (box->Width % 2))
            return box->Element;
        if (x < box->X + box->Width) {
            // The right half of a character: after it.
            return box->Element->Next;
        }
    }
    return nullptr;
}

TzpChunkElement *TzpTextNode::LineStartElement() const
{
    if (Boxes.TextCount > 0)
        return const_cast<TzpLineObjects &>(Boxes).TextBox(0)->Element;
    return nullptr;
}

TzpChunkElement *TzpTextNode::LineEndElement() const
{
    if (!LineChunk)
        return nullptr;
    // Before a closing line break, else after the last character.
    if (LineChunk->Last && TzpDataChunk::TagIdOf(LineChunk->Last) == zpTag::Br)
        return LineChunk->Last;
    if (Boxes.TextCount > 0)
        return const_cast<TzpLineObjects &>(Boxes).TextBox(Boxes.TextCount - 1)->Element->Next;
    return nullptr;
}

void TzpTextNode::TakeCaret(TzpChunkElement *caret, TzpChunkElement *before)
{
    if (!LineChunk)
        LineChunk = std::make_unique<TzpDataChunk>();
    if (before && LineChunk->ContainsElement(before))
        LineChunk->InsertElementBefore(caret, before);
    else
        LineChunk->AppendElement(caret);
}

// ---- painting ----

void TzpTextNode::Paint(TzpAbstractCanvas &canvas, bool)
{
    if (!LineChunk || !canvas.IntersectsView(GetAbsoluteRect()))
        return;
    TzpHTMLEditBase *editor = Editor();
    const int32_t ax = AbsoluteLeft(), ay = AbsoluteTop();
    StyleStack->Canvas = &canvas;
    StyleStack->RestoreStyleState(1);
    StyleStack->ApplyAll();
    const TColor highlight = editor ? editor->HighlightColor : TColor(0xD77800);
    int boxIndex = 0;
    for (TzpChunkElement *e = LineChunk->First; e; e = e->Next) {
        if (TzpDataChunk::IsTag(e)) {
            const uint8_t id = TzpDataChunk::TagIdOf(e);
            const uint8_t kind = TzpDataChunk::TagKindOf(e);
            if (id < 10 && kind == zpTagOpening)
                pushInline(e);
            else if (id < 10 && kind == zpTagClosing)
                popInline();
            continue;
        }
        if (!TzpDataChunk::IsChar(e))
            continue;
        if (TzpDataChunk::IsSpaceOrTab(e)) {
            // A selected blank shows as the gap before the next character.
            if (e->Selected && boxIndex > 0 && boxIndex < Boxes.TextCount) {
                const TzpLineBox *before = Boxes.TextBox(boxIndex - 1);
                const TzpLineBox *after = Boxes.TextBox(boxIndex);
                if (after->X > before->X + before->Width) {
                    canvas.GetBrush().Color = highlight;
                    canvas.GetBrush().Style = bsSolid;
                    canvas.FillRect(ax + before->X + before->Width, ay, ax + after->X - 1, ay + Height - 1);
                }
            }
            continue;
        }
        if (boxIndex >= Boxes.TextCount)
            break;
        const TzpLineBox *box = Boxes.TextBox(boxIndex++);
        QChar c = e->Char;
        if (TzpCSSAttributeList *attributes = StyleStack->GetAttributes()) {
            const int32_t transform = attributes->GetAttributeValue(zpCss::TextTransform);
            if (transform == 1)
                c = c.toUpper();
            else if (transform == 2)
                c = c.toLower();
            const int32_t decoration = attributes->GetAttributeValue(zpCss::TextDecoration);
            canvas.GetFont().Underline = decoration == 2;
            canvas.GetFont().StrikeOut = decoration == 1;
        }
        if (e->Selected) {
            canvas.GetBrush().Color = highlight;
            canvas.GetBrush().Style = bsSolid;
            canvas.FillRect(ax + box->X, ay, ax + box->X + box->Width - 1, ay + Height - 1);
            const TColor saved = canvas.GetFont().Color;
            canvas.GetFont().Color = TColor(0xFFFFFF);
            canvas.GetBrush().Style = bsClear;
            canvas.TextOut(ax + box->X, ay + box->Y, QString(c));
            canvas.GetFont().Color = saved;
        } else {
            canvas.GetBrush().Style = bsClear;
            canvas.TextOut(ax + box->X, ay + box->Y, QString(c));
        }
    }
    // The pictures paint themselves.
    for (int i = 0; i < Boxes.Count; ++i) {
        const TzpLineBox &box = Boxes.GetBox(i);
        if (box.Kind == zpBoxObject && box.Node)
            box.Node->Paint(canvas, true);
    }
    PaintSmartTagMarks(canvas, *this, ax, ay);
    canvas.GetBrush().Style = bsSolid;
    canvas.GetFont().Underline = canvas.GetFont().StrikeOut = false;
    StyleStack->Canvas = nullptr;
}
