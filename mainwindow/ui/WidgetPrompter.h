#pragma once
// The prompter of the running program (platform/ui/Prompter.h): plain messages and questions as
// message boxes, questions with "Show this dialog again" as TfrmMessageDialog. Installed by the
// program at start; tests install a ScriptedPrompter instead.
#include "platform/ui/Prompter.h"

class WidgetPrompter : public plat::IPrompter {
public:
    int Ask(plat::PromptRequest &request) override;
};
