#pragma once
// Types shared by the whole HTML editor kit: events bound to an object, the kit's exception,
// colour values and a few small enumerations. Nothing here knows HTML.
#include "platform/rtl/Exception.h"

#include <QString>
#include <cstdint>
#include <utility>

#if __has_include("platform/rtl/Color.h")
#include "platform/rtl/Color.h"
#else
// Colour value 0x00BBGGRR; 0xFF0000nn system colours; 0x1FFFFFFF no colour.
using TColor = int32_t;
#endif

// A routine bound to the object it is called on (the kit's event type). Two events are equal when
// both the routine and the object are the same, so a handler can be found again and removed.
// Bind a member function with TzpMethod<...>::Of<&Class::Method>(object), or a plain function
// taking the data pointer first with TzpMethod(function, data).
template <typename... Args>
class TzpMethod {
public:
    using Code = void (*)(void *, Args...);

    TzpMethod() = default;
    TzpMethod(Code code, void *data) : m_code(code), m_data(data) {}

    template <auto Member, class C>
    static TzpMethod Of(C *object)
    {
        return TzpMethod(&thunk<Member, C>, static_cast<void *>(object));
    }

    explicit operator bool() const { return m_code != nullptr; }
    void operator()(Args... args) const { m_code(m_data, std::forward<Args>(args)...); }
    bool operator==(const TzpMethod &other) const = default;
    void *Data() const { return m_data; }

private:
    template <auto Member, class C>
    static void thunk(void *object, Args... args)
    {
        (static_cast<C *>(object)->*Member)(std::forward<Args>(args)...);
    }

    Code m_code = nullptr;
    void *m_data = nullptr;
};

// The standard notification: one parameter, the sender.
using TNotifyEvent = TzpMethod<void *>;

// OnUnknownStyle of the editor control: (iSender, iStyleName).
using TUnknownStyleEvent = TzpMethod<void *, const QString &>;

// The kit's general exception.
class EzpHtmlEditException : public Exception {
public:
    using Exception::Exception;
};

// Index errors of the kit's lists: "List index out of bounds (%d)".
class EListError : public Exception {
public:
    using Exception::Exception;
    static EListError OutOfBounds(int index)
    {
        return EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    }
};

enum TzpBorderStyle : uint8_t {
    bstNone,
    bstDotted,
    bstDashed,
    bstSolid,
    bstDouble,
    bstGroove,
    bstRidge,
    bstInset,
    bstOutset
};

// Which sides an image may be dropped to: a set in one byte.
enum TzpAllowedDragAlignment : uint8_t { adaLeft = 1, adaCenter = 2, adaRight = 4 };
using TzpAllowedDragAlignments = uint8_t;

enum TzpDocumentChange : uint8_t { dcUnknown, dcSplitCurrentBlock };

// Whether pictures may be drawn alpha-blended. Always so here: the drawing layer blends itself.
bool IsWindowsAbove40();

// Case number 0..7 of a drag-alignment set (its position in the table 0,4,2,6,1,5,3,7); -1 when
// the byte holds bits outside the set.
int DragAlignmentSetIndex(TzpAllowedDragAlignments alignments);
