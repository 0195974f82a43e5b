// The question for the drawing's name at "Speichern": a grey box with a
// text of ZEVANORT.box, the name field and the buttons "Speichern" and
// "Abbrechen" (Enter and Esc do the same).
#pragma once

#include <string>

namespace namensfeld {

// Asks for the name, the field preset with vorgabe. True and the name when
// the user saves, false when the user goes back. A name that namen::erlaubt
// refuses rings the bell, and the field stays for correction.
bool fragen(const std::string& vorgabe, std::string* name);

}  // namespace namensfeld
