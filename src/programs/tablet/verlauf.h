// The history of the user's changes to the drawing, for undo and redo. A
// step is what one action of the user changed (a figure traced, the
// selection moved, deleted or copied, a handle dragged): the records it
// touched, each as it was before and after. Undo puts the step's records
// back as they were, redo as they became; a new step after undos forgets
// the steps undone. The history starts with the drawing loaded (or the
// empty one), so undo never goes below what was loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "programs/tablet/zeichnung.h"

namespace verlauf {

// One record a step touched.
struct Aenderung {
  uint32_t nr;
  zeichnung::Satz vorher, nachher;
};
struct Schritt {
  std::vector<Aenderung> aenderungen;
  uint8_t art = 0;    // what made it (kTasten: the arrow keys), for joining
  size_t anzahl = 0;  // records before the step
};

// Steps of arrow keys that follow one another on the same records join
// into one, so that a long way by keys is one undo.
constexpr uint8_t kTasten = 1;

// Starts a step. With an art other than 0, a step that continues the last
// one (the same art, right after it, nothing else between: see trennen)
// joins it.
void beginnen(uint8_t art = 0);
// Something else happened (the selection changed): the next step is a step
// of its own.
void trennen();
// Changes within the step: a record of a text (zeichnung::linie and its
// kind), a new record from a figure, a record changed or deleted. The first
// two answer the new record's number (-1 for an empty text).
long hinzu_text(const std::string& text);
size_t hinzu(const zeichnung::Figur& f);
void aendern(size_t nr, const zeichnung::Figur& f);
void loeschen(size_t nr);
// Ends the step; false when it changed nothing (it is then not kept).
bool abschliessen();

// Undo and redo of a step; null when there is none. The step answered
// tells what it touched.
const Schritt* rueckgaengig();
const Schritt* wiederholen();

// Changes since the drawing was loaded: a step done and not undone.
bool geaendert();
// A new drawing was loaded: no history.
void leeren();

}  // namespace verlauf
