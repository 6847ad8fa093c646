/*
 * Forwards enabling to the control, whose full type is needed here.
 */
#include "htmledit/zpScrollBars.h"

#include "htmledit/zpEditorControl.h"

void TzpVCLScrollBar::SetEnabled(bool enabled)
{
    if (Control)
        Control->EnableScrollBarArrows(Kind, enabled);
}
