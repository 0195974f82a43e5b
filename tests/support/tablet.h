// tablet in tests: a program directory as the launcher's chain leaves it
// for tablet, and a drawing traced there with the mouse.
#pragma once

#include <string>

#include "support/progtest.h"

namespace zevtest::tablet {

// table.inf of the mouse, as the installation has it.
inline const char* const kMouseTable = "640\r\n448\r\n240\r\n160\r\n1\r\n";

// A program directory for tablet: the program and its box file, table.inf
// (none when table is null), start.inf, and oef.inf naming the drawing
// opened (a new one when empty).
inline void prepare(const TempDir& dir, const std::string& oef = "", const char* table = kMouseTable) {
  dir.copy_from_progdir("tablet");
  dir.copy_from_progdir("ZEVANORT.box");
  if (table) dir.write("table.inf", table);
  dir.write("start.inf", "1\r\n");
  dir.write("oef.inf", oef + "\r\n");
}

// Every figure, traced with the mouse: a chain of two lines ended with the
// right button, a rectangle, a circle and a quarter arc; and the records
// tablet writes of it with the mouse table (240 x 160 mm on 640 x 448
// pixels: 8/3 pixels a millimetre, the area 426.67 pixels high and centred,
// its top 10.67 pixels down).
inline const std::string kEveryFigure =
    "wait 100\n"
    "click 100 100\nclick 200 100\nclick 200 200\npress right\nrelease\n"
    "key r\nclick 300 50\nclick 400 150\n"
    "key k\nclick 500 300\nclick 560 300\n"
    "key b\nclick 150 350\nclick 250 350\nclick 150 250\n";
inline const std::string kEveryFigureRecords =
    crlf({"L",      "37.50",  "33.50",  "75.00", "33.50", "L",      "75.00",  "33.50", "75.00", "71.00", "R",
          "112.50", "14.75",  "150.00", "52.25", "K",     "187.50", "108.50", "22.50", "0",     "0",     "B",
          "56.25",  "127.25", "0",      "90",    "37.50", "93.75",  "127.25", "0",     "0"});

// "Speichern" by its hot key, then the name field's preset taken with Enter.
inline const std::string kSaveAsPreset = "key s\nwait 100\nkey Enter\n";

}  // namespace zevtest::tablet
