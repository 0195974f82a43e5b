// The grey box of the name and number questions: a text of ZEVANORT.box
// above, fields sunk into the box below it, and two buttons at the foot
// whose clicks end a text entry (hot rectangles 1 and 2).
#pragma once

#include <cstdint>

#include "ui/fenster.h"

namespace feldkasten {

struct Kasten {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int W = 0;  // the width
  int n = 0;  // the lines of text, at most 12
};

// Opens the box of width W in the middle of the screen, with the text of
// box and zeilen rows of the screen below it (and one more as the margin),
// the area under it kept in area. The mouse pointer stays hidden.
Kasten oeffnen(fenster::saved_area& area, const char* box, int W, int zeilen);

// A field of fw pixels at (fx, fy), sunk into the box.
void feld_rahmen(int16_t fx, int16_t fy, int fw);

// The buttons erster and "Abbrechen" side by side in the box's halves at
// row y, as hot rectangles 1 and 2; the mouse pointer shown again.
void zwei_knoepfe(const Kasten& k, int16_t y, const char* erster);

// Closes the box: no hot rectangles, the area under it back.
void schliessen(fenster::saved_area& area);

}  // namespace feldkasten
