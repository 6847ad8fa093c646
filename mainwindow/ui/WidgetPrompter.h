#pragma once
// The prompter of the running program (platform/ui/Prompter.h): plain messages and questions as
// message boxes, questions with "Show this dialog again" as TfrmMessageDialog. Installed by the
// program at start; tests install a ScriptedPrompter instead.
#include "platform/ui/Prompter.h"

class QWidget;

class WidgetPrompter : public plat::IPrompter {
public:
    int Ask(plat::PromptRequest &request) override;
    // The window a question belongs to, so that it opens above it: the modal dialog that asks,
    // else a shown window that stays on top of the others (the update's progress window), else
    // the active window, else the main window; null when none is shown.
    static QWidget *Owner();
};
