/*
 * Builds, copies and queues the messages that windows exchange. A message gets its flag set and
 * button object on construction. Both Clone versions create an object of their own class and then
 * let copyFieldsTo fill in the rest, so a new field has to be added there too or clones lose it.
 * The queue stores a raw pointer beside an optional owner, which lets owned and borrowed messages
 * wait in one deque in posting order.
 */
#include "htmledit/zpMessage.h"

#include "htmldoc/zpLookupLists.h"

std::unique_ptr<TzpMouseButtons> TzpMouseButtons::Clone() const
{
    // The copy is a TzpVCLMouseButtons whatever class the source has. The constructor takes left,
    // middle, right in that order and knows nothing of the two extra buttons, so they follow by
    // hand.
    auto copy = std::make_unique<TzpVCLMouseButtons>(Left, Middle, Right);
    copy->Extra1 = Extra1;
    copy->Extra2 = Extra2;
    return copy;
}

void TzpMouseButtons::SetButton(int button)
{
    Extra1 = false;
    Extra2 = false;
    switch (button) {
    case mbLeft:
        Left = true;
        Middle = Right = false;
        break;
    case mbRight:
        Right = true;
        Left = Middle = false;
        break;
    case mbMiddle:
        Middle = true;
        Left = Right = false;
        break;
    default:
        break;
    }
}

int TzpMouseButtons::GetButton() const
{
    if (Left)
        return mbLeft;
    if (Right)
        return mbRight;
    if (Middle)
        return mbMiddle;
    return mbLeft;
}

TzpMessage::TzpMessage(uint8_t routing, int32_t id, TzpWindow *target)
    : Flags(std::make_unique<TzpFlags>(8)), Target(target), Routing(routing), Id(id),
      Buttons(std::make_unique<TzpVCLMouseButtons>())
{
    if (IsEditMessage(id))
        Flags->SetFlag(1, true);
}

std::unique_ptr<TzpMessage> TzpMessage::CreateForRoot(uint8_t routing, int32_t id, bool toRoot)
{
    auto message = std::make_unique<TzpMessage>(routing, id, nullptr);
    message->ToRoot = toRoot;
    return message;
}

TzpMessage::~TzpMessage() = default;

bool TzpMessage::IsEditing() const { return IsEditMessage(Id); }

void TzpMessage::MarkHandled(TzpWindow *by)
{
    ++HandledCount;
    Handled = true;
    HandledBy = by;
}

void TzpMessage::ResetHandled()
{
    Handled = false;
    HandledBy = nullptr;
    HandledCount = 0;
}

void TzpMessage::copyFieldsTo(TzpMessage &copy) const
{
    copy.Handled = Handled;
    copy.HandledBy = HandledBy;
    copy.HandledCount = HandledCount;
    copy.Node = Node;
    copy.Position = Position;
    copy.SourceWindow = SourceWindow;
    copy.Buttons = Buttons->Clone();
    copy.Shift = Shift;
    copy.Text1 = Text1;
    copy.Text2 = Text2;
    copy.Text3 = Text3;
    copy.Text4 = Text4;
    copy.Object = Object;
    copy.Bool1 = Bool1;
    copy.Bool2 = Bool2;
    copy.Bool3 = Bool3;
    copy.Bool4 = Bool4;
    copy.Bool5 = Bool5;
    copy.Bool6 = Bool6;
    copy.CatchIndex = CatchIndex;
    copy.Int1 = Int1;
    copy.Int2 = Int2;
    copy.Int3 = Int3;
    copy.Int4 = Int4;
    copy.ElementId = ElementId;
    copy.AlignValue = AlignValue;
    copy.Node2 = Node2;
    copy.FreeAfterDispatch = FreeAfterDispatch;
    copy.Tag = Tag;
    copy.TagId = TagId;
    copy.Params = Params;
    copy.ToRoot = ToRoot;
    copy.Interface = Interface;
    copy.Chunk = Chunk;
    // The cloned set replaces the one the constructor made, so entry 0 has to be set after this
    // line; set earlier, the mark would be lost with the old set.
    copy.Flags = Flags->Clone();
    copy.Flags->SetFlag(0, true);
}

std::unique_ptr<TzpMessage> TzpMessage::Clone(TzpWindow *target) const
{
    auto copy = std::make_unique<TzpMessage>(Routing, Id, target ? target : Target);
    copyFieldsTo(*copy);
    return copy;
}

TzpNotifyDocumentChangeMsg::TzpNotifyDocumentChangeMsg(uint8_t changeKind, TzpWindow *target)
    : TzpMessage(zpRouteDirect, 960, target), ChangeKind(changeKind)
{
}

std::unique_ptr<TzpMessage> TzpNotifyDocumentChangeMsg::Clone(TzpWindow *target) const
{
    auto copy = std::make_unique<TzpNotifyDocumentChangeMsg>(ChangeKind, target ? target : Target);
    copyFieldsTo(*copy);
    return copy;
}

void TzpMessageQueue::Push(std::unique_ptr<TzpMessage> message)
{
    // Taken before the move below, which leaves the parameter empty. The message itself does not
    // change its address when its ownership moves.
    m_lastPosted = message.get();
    Entry entry;
    entry.Message = message.get();
    entry.Owned = std::move(message);
    m_items.push_back(std::move(entry));
}

void TzpMessageQueue::PushBorrowed(TzpMessage &message)
{
    message.FreeAfterDispatch = false;
    m_lastPosted = &message;
    m_items.push_back(Entry{&message, nullptr});
}

TzpMessage *TzpMessageQueue::PushCopy(const TzpMessage &message)
{
    // Push has just noted the clone as the last posted message, so that pointer is the clone's.
    Push(message.Clone());
    return m_lastPosted;
}

TzpMessageQueue::Entry TzpMessageQueue::Pop()
{
    m_lastPosted = nullptr;
    if (m_items.empty())
        return {};
    // Moving the entry out first keeps an owned message alive when pop_front destroys the slot.
    Entry entry = std::move(m_items.front());
    m_items.pop_front();
    return entry;
}

void TzpMessageQueue::Clear()
{
    // This deletes the owned messages; borrowed ones have no owner in their entry and stay with
    // their sender.
    m_items.clear();
    m_lastPosted = nullptr;
}
