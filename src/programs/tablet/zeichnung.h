// The drawing: its records in order, each with the text it is written as.
// Records read from a drawing file keep their text byte for byte, so a
// drawing opened and saved without edits gives the same file; records the
// user adds are written with two decimals. Undo takes records off the end,
// new ones first, then those of the loaded drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "programs/tablet/flaeche.h"

namespace zeichnung {

enum class Art : uint8_t { kLinie, kRechteck, kKreis, kBogen, kAndere };

struct Figur {
  Art art = Art::kAndere;
  // In millimetres, as the converters read them: x1 y1 x2 y2 for a line or a
  // rectangle; cx cy r for a circle; cx cy a1 a2 for an arc, r its radius.
  double n[4] = {0, 0, 0, 0};
  double r = 0;
  // Its text in `texte`.
  size_t text_pos = 0, text_len = 0;
  // Value lines the end of the file cut off, and whether the text lacks the
  // line end of its last line: both matter only when records follow.
  uint8_t missing = 0;
  bool open_end = false;
};

extern std::vector<Figur> figuren;
extern std::string texte;
// What followed a Ctrl-Z in the loaded file (the Ctrl-Z included): no
// reader sees it, and it is written back after the records.
extern std::string rest;
// Records read from the file, and how many of them are still there.
extern size_t loaded, loaded_kept;

// An empty drawing.
void neu();
// Reads a drawing file; answers 0 or the DOS error code of the open or the
// read that failed (the drawing is then empty).
int laden(std::string_view name);
// The records of a file's bytes, as the converters read them.
void laden_text(std::string bytes);

// Adds the record of a text made by the functions below; false for an empty
// text.
bool anfuegen(const std::string& text);
// Takes the last record off; false when there is none.
bool zuruecknehmen();
// Records were added or removed since the drawing was loaded.
bool geaendert();

// The file's bytes, and writing them. A failed write ends the program with
// the run time's report, or, when not fatal (on the way out), is passed over.
std::string datei_text();
void schreiben(std::string_view name, bool fatal = true);

// Texts of new records from points in hundredths of a millimetre; empty
// when the figure has no extent (a line or rectangle of two equal points, a
// circle or arc of radius 0, an arc whose end lies on its start ray or in
// its centre).
std::string linie(flaeche::Punkt a, flaeche::Punkt b);
std::string rechteck(flaeche::Punkt a, flaeche::Punkt b);
std::string kreis(flaeche::Punkt c, flaeche::Punkt p);
// Counter-clockwise from the start point s to the angle of the end point e.
std::string bogen(flaeche::Punkt c, flaeche::Punkt s, flaeche::Punkt e);

}  // namespace zeichnung
