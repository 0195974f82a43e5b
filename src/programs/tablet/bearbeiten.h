// Editing the drawing in the select mode: a click near a figure chooses it
// (Shift adds it to the figures chosen), a drag over empty space chooses
// the figures wholly inside its frame, a drag of a chosen figure moves the
// figures chosen (with Ctrl held at the press: moves copies of them), a
// drag of a handle changes that one point. The keys delete, move, copy and
// paste the figures chosen. Every change is a step of the history, and
// undo and redo mend the screen where they change it.
//
// Points come in hundredths of a millimetre (flaeche::Punkt, snapped as
// the program snaps them); pixels are the view's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "programs/tablet/figur.h"
#include "programs/tablet/flaeche.h"
#include "programs/tablet/verlauf.h"

namespace bearbeiten {

// A click this many pixels from a figure's line or a handle takes it.
constexpr double kReichweite = 5;
// A press moves this many pixels before it is a drag.
constexpr double kZugSchwelle = 3;
// A drag of more figures shows the frame around them only.
constexpr size_t kVorschauHoechstens = 300;

enum class Zug : uint8_t { kNichts, kFiguren, kGriff, kRahmen };

// The left button pressed, the pointer moved with it held, released (px,
// py the pointer's pixel, p the point it stands for).
void druecken(double px, double py, flaeche::Punkt p, bool shift, bool ctrl);
void ziehen(double px, double py, flaeche::Punkt p);
void loslassen();
// Esc or the right button during a drag: nothing changes.
void abbrechen();
Zug zug();
// A drag is on its way (the pointer moved far enough).
bool zieht();
// Records the object snap leaves out: those being dragged.
bool ausgelassen(size_t nr);
// What the drag shows: the figures where they would go, or the frame.
void band(std::vector<figur::Pixel>& out);

// The keys. Each answers false when there was nothing to do.
bool leeren();                        // Esc: nothing chosen
bool loeschen();                      // Del
bool schieben(double dx, double dy);  // an arrow key, in hundredths
bool kopieren();                      // Ctrl-C
bool einfuegen(flaeche::Punkt p);     // Ctrl-V: the copies' lower left corner at p
bool kopiert();                       // Ctrl-C copied something

// A figure traced: its record added as one step and drawn; answers its
// number (-1 for an empty text).
long hinzufuegen(const std::string& text);
// Undo and redo; with waehlen, the figures the step touched that are there
// afterwards are chosen. Null when there was nothing to undo or redo.
const verlauf::Schritt* rueckgaengig(bool waehlen);
const verlauf::Schritt* wiederholen(bool waehlen);

// For tests: forgets the drag and what was copied.
void reset();

}  // namespace bearbeiten
