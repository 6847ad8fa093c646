#pragma once
// The row of answer buttons of the message dialog and of the notice bar: the kinds present are
// placed from a right edge leftwards in the order No, Yes, Ok, Cancel, All, each 75 pixels wide
// with 5 pixels between.
#include "platform/ui/Prompter.h"

#include <QString>
#include <vector>

namespace plat {

struct ButtonPlace {
    int button = 0;  // a PromptButton bit
    int left = 0;
    int width = 75;
    QString caption; // "No", "Yes", "Ok", "Cancel", "All"
    int result = 0;  // the modal result
};

std::vector<ButtonPlace> PlaceButtons(int buttons, int rightEdge);

} // namespace plat
