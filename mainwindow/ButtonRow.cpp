/*
 * Filters a fixed order table by the button bits and moves a cursor leftwards, so a kind that is
 * absent leaves no gap.
 */
#include "mainwindow/ButtonRow.h"

namespace plat {

std::vector<ButtonPlace> PlaceButtons(int buttons, int rightEdge)
{
    struct Kind {
        int button;
        const char *caption;
    };
    static const Kind order[] = {{pbNo, "No"}, {pbYes, "Yes"}, {pbOk, "Ok"}, {pbCancel, "Cancel"}, {pbAll, "All"}};
    std::vector<ButtonPlace> places;
    int x = rightEdge;
    for (const Kind &kind : order) {
        if (!(buttons & kind.button))
            continue;
        ButtonPlace place;
        place.button = kind.button;
        // With rightEdge 400 and No and Yes set, No gets left 325, x drops to 320 and Yes gets
        // left 245.
        place.left = x - place.width;
        place.caption = QString::fromLatin1(kind.caption);
        place.result = ResultOfButton(kind.button);
        places.push_back(place);
        x -= place.width + 5;
    }
    return places;
}

} // namespace plat
