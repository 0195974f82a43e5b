// A question for one or two numbers: a grey box with a text of
// ZEVANORT.box, one field (or two, side by side, with their labels), and
// the buttons "OK" and "Abbrechen" (Enter and Esc do the same; Tab goes from
// one field to the other). A number may be written with a point or a comma.
#pragma once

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

}  // namespace zahlenfeld
