// A question for numbers: a grey box with a text of ZEVANORT.box, rows of
// one or two fields (side by side, with their labels), and the buttons "OK"
// and "Abbrechen" (Enter and Esc do the same; Tab goes from one field to the
// next). A number may be written with a point or a comma.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zahlenfeld {

// The number of a field's text: blanks around it, an optional sign,
// figures with a point or a comma, an exponent; false for anything else or
// a number beyond grenze.
bool zahl(std::string_view text, double grenze, double* out);

// Asks for the numbers; labels[i] stands before field i (felder 1 or 2).
// True with the numbers when the user answers "OK" and every field holds a
// number within grenze; a field that does not rings the bell and takes the
// cursor. False when the user goes back.
bool fragen(const char* box, int felder, const char* const* labels, double grenze, double* werte);

// Rows of fields, each with one or two labels (the second null for one):
// the user fills one row, the one the cursor stands in when Enter or "OK"
// ends the question. Answers that row with its numbers in werte (two a
// row, in row order), or -1 when the user goes back. pruefen, when given,
// may refuse the numbers of a row: it answers the field (0 or 1) that
// cannot stand, or -1 when they can.
struct Zeile {
  const char* labels[2];
};
int fragen_zeilen(const char* box, const Zeile* zeilen, int n, double grenze, double* werte,
                  const std::function<int(int zeile, const double* werte)>& pruefen = {});

}  // namespace zahlenfeld
