#include "gui/shell/PaletteColours.h"

namespace oa {

bool IsDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

StateColours StateColoursFor(const QPalette& palette) {
    // Light cells under the light text of a dark palette could not be read: the dark palette gets the same
    // hues, deep, so its own text stands on them.
    if (IsDarkPalette(palette))
        return {QColor(0x1b, 0x5e, 0x20), QColor(0x6d, 0x5c, 0x00), QColor(0xef, 0x9a, 0x9a)};
    return {QColor(0xc8, 0xe6, 0xc9), QColor(0xff, 0xf9, 0xc4), QColor(0xc6, 0x28, 0x28)};
}

}  // namespace oa
