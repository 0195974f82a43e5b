// The drawing: its records in order, each written as it was read. A record
// read from a drawing file is written back byte for byte, so that a drawing
// opened and saved without edits gives the same file: from its numbers where
// they give its text (the program's own form), else from its text, kept. A
// record the user adds or changes is written with two decimals from its
// numbers.
//
// The records are numbered from 0 in the order they are written. A record
// that is deleted keeps its number as a gap (so that the numbers of the
// others stay, for the selection, the search grid and the history), and the
// numbers of records added later follow the last one. Everything beyond
// this file reaches the records through the functions below, never through
// their storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "programs/tablet/flaeche.h"

namespace zeichnung {

enum class Art : uint8_t { kLinie, kRechteck, kKreis, kBogen, kAndere };

// A figure: what it is and its numbers in millimetres, as the converters
// read them (file's system: origin top left, y downwards): x1 y1 x2 y2 for a
// line or a rectangle; cx cy r for a circle; cx cy a1 a2 for an arc, r its
// radius.
struct Figur {
  Art art = Art::kAndere;
  double n[4] = {0, 0, 0, 0};
  double r = 0;
};

// A record as the drawing keeps it, in 32 bytes: its kind, whether it is
// there, its numbers in whole hundredths, and either its text in the kept
// text (a loaded record whose text its numbers do not give) or none (a
// record written from its numbers: traced, changed, or loaded with just the
// text they give). Numbers that are not whole hundredths within 32 bits are
// kept in a table of their own. Only this module and the history look
// inside; for the history it is a value to keep and put back.
struct Satz {
  // x1 y1 x2 y2 r as in Figur; with zahlen_extra, h[0] is the numbers'
  // place in their table.
  int32_t h[5] = {0, 0, 0, 0, 0};
  uint32_t text_pos = 0;
  uint32_t text_len = 0;  // 0: written from its numbers
  Art art = Art::kAndere;
  // Value lines the end of the file cut off, and whether the text lacks the
  // line end of its last line: both matter only when records follow.
  uint8_t missing = 0;
  bool open_end : 1 = false;
  bool da : 1 = true;
  bool zahlen_extra : 1 = false;
};
static_assert(sizeof(Satz) <= 32);

// The figure of a record's state.
Figur figur(const Satz& s);

// An empty drawing.
void neu();
// Reads a drawing file, a piece at a time; answers 0 or the DOS error code
// of the open or the read that failed (the drawing is then empty).
int laden(std::string_view name);
// The records of a file's bytes, as the converters read them.
void laden_text(std::string bytes);

// The records: numbers 0 to anzahl() - 1, gaps included; whether one is
// there, and its figure. vorhanden() counts those that are there.
size_t anzahl();
bool da(size_t i);
Figur figur(size_t i);
size_t vorhanden();

// Adds the records of a text made by the functions below (kept as it is);
// false for an empty text.
bool anfuegen(const std::string& text);

// For the history: a record's whole state, putting one back, a new record
// at the end (its number answered), and forgetting the numbers from n on
// (records no step of the history knows any more).
const Satz& satz(size_t i);
void setzen(size_t i, const Satz& s);
size_t satz_anhaengen(const Satz& s);
void kuerzen(size_t n);
// The state of a record changed to the figure f: written from its numbers,
// rounded to hundredths of a millimetre (and of a degree).
Satz geaendert(const Figur& f);

// What changed since the last look, for the search grid: a number that
// grows with every new drawing (neu, laden), and the numbers of the records
// set or added since journal_leeren (voll when too many to list: then all).
uint32_t ladung();
const std::vector<uint32_t>& journal();
bool journal_voll();
void journal_leeren();

// The file's bytes, and writing them. The file is written anew beside the
// old one and takes its place only when complete, so that a failed write
// leaves the old file as it was; the failure then ends the program with the
// run time's report, or, when not fatal (on the way out), is passed over.
std::string datei_text();
void schreiben(std::string_view name, bool fatal = true);

// The text of a figure written from its numbers.
std::string text(const Figur& f);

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
