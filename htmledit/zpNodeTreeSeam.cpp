/*
 * Lends the manager's canvas a device context from OnGetDC when it has none; the result is null
 * without a canvas.
 */
#include "htmledit/zpNodeTreeSeam.h"

namespace zpNode {

TzpScrollCanvas *PreparePaint(TzpWindowManager &manager)
{
    if (manager.Canvas && !manager.Canvas->GetHandle() && manager.OnGetDC) {
        TzpDeviceContext context = nullptr;
        bool painting = false;
        manager.OnGetDC(&manager, context, painting);
        manager.Canvas->SetHandle(context);
    }
    return manager.Canvas;
}

} // namespace zpNode
