#pragma once

#include <QColor>
#include <QPalette>

namespace oa {

// A desktop in a dark theme hands the program a dark palette: colours that mark a state keep their meaning
// and stay readable against the palette's own text colour.
bool IsDarkPalette(const QPalette& palette);

struct StateColours {
    QColor done;     // background of a finished line
    QColor pending;  // background of a line still to do
    QColor refused;  // text of a refusal
};
StateColours StateColoursFor(const QPalette& palette);

}  // namespace oa
