/*
 * Turns presses, moves and releases of the pointer into edits. druecken decides what kind of drag
 * begins and keeps it in g, ziehen updates it, band previews it without touching a record, and
 * loslassen applies it, changes of records between verlauf::beginnen and abschliessen. Screen
 * repair hangs on scope: Flicken gathers boxes and Wahl gathers selection changes, and both do
 * their work in their destructors, so records must be in their final state when the scope ends.
 * The keys' functions go the same way without g.
 */
#include "programs/tablet/bearbeiten.h"

#include <algorithm>
#include <cmath>

#include "programs/tablet/auswahl.h"
#include "programs/tablet/geometrie.h"
#include "programs/tablet/zeichnung.h"

namespace bearbeiten {

namespace {

using flaeche::Punkt;
using geometrie::P;
using zeichnung::Figur;

struct Zustand {
  Zug art = Zug::kNichts;
  double px0 = 0, py0 = 0, px = 0, py = 0;
  P mm0, mm1;  // the frame's corners: millimetres, so that a zoom or pan keeps it
  Punkt p0, p;
  bool shift = false, ctrl = false, bewegt = false;
  long figur = -1;  // the record pressed
  int griff = -1;   // its handle
  bool war_gewaehlt = false;
} g;

// What Ctrl-C copied, and its lower left corner.
std::vector<Figur> g_ablage;
P g_bezug;

P mm(Punkt p) { return {p.x / 100.0, p.y / 100.0}; }
P mm_px(double px, double py) { return {ansicht::mm_x(flaeche::view, px), ansicht::mm_y(flaeche::view, py)}; }
// Five pixels in millimetres at the current zoom: at 2.5 pixels a millimetre the reach is 2 mm, at
// 10 it is 0.5 mm.
double reichweite_mm() { return kReichweite / flaeche::view.scale; }

// The screen mended over the boxes of figures whose look changed: a few
// boxes apart (a figure given back its colour, another chosen far from it)
// each on its own, many as the one box around them all.
struct Flicken {
  // With more boxes than this the destructor draws alle instead; kaesten then stops growing while
  // alle goes on.
  static constexpr size_t kEinzeln = 4;
  std::vector<figur::Kasten> kaesten;
  figur::Kasten alle;
  void dazu(const Figur& f) {
    figur::Kasten k = figur::schnitt(figur::kasten_gewaehlt(f), figur::ansicht_kasten());
    if (k.leer()) return;
    alle = figur::vereint(alle, k);
    if (kaesten.size() > kEinzeln) return;
    // Boxes that meet become one.
    for (size_t i = 0; i < kaesten.size();) {
      if (!figur::schnitt(kaesten[i], k).leer()) {
        k = figur::vereint(k, kaesten[i]);
        kaesten.erase(kaesten.begin() + static_cast<long>(i));
        // The grown box may now meet one already passed, so the search starts over.
        i = 0;
      } else {
        ++i;
      }
    }
    kaesten.push_back(k);
  }
  void dazu(size_t nr) { dazu(zeichnung::figur(nr)); }
  void auswahl() {
    for (uint32_t nr : auswahl::liste()) dazu(nr);
  }
  ~Flicken() {
    if (alle.leer()) return;
    if (kaesten.size() > kEinzeln) {
      figur::neu_zeichnen(alle);
      return;
    }
    for (const figur::Kasten& k : kaesten) figur::neu_zeichnen(k);
  }
};

// Changes of the selection alone: where few records change and the
// handles stay shown (or hidden) alike, each is drawn in its new colour
// over the screen as it is; else the boxes of them all are drawn anew.
class Wahl {
 public:
  void setzen(size_t nr, bool an) {
    // Compares with the selection as it stands, not with what is queued: a record queued to go and
    // then asked for again would still count as chosen and be lost from the selection.
    if (auswahl::gewaehlt(nr) != an) (an ? ein_ : aus_).push_back(static_cast<uint32_t>(nr));
  }
  void alle_aus() {
    for (uint32_t nr : auswahl::liste()) aus_.push_back(nr);
  }
  ~Wahl() {
    // Taken before anything is applied; 5 chosen, 1 queued in and 5 out give 1 afterwards.
    const size_t vorher = auswahl::anzahl(), nachher = vorher + ein_.size() - aus_.size();
    const size_t k = figur::kGriffeHoechstens;
    if (ein_.size() + aus_.size() > kEinzeln || (vorher <= k) != (nachher <= k)) {
      // The old selection's boxes are gathered before the flags change; f draws at the return,
      // after both loops.
      Flicken f;
      f.auswahl();
      for (uint32_t nr : ein_) f.dazu(nr);
      for (uint32_t nr : aus_) auswahl::setzen(nr, false);
      for (uint32_t nr : ein_) auswahl::setzen(nr, true);
      return;
    }
    // The count on the way stays on the side of the handles it begins on.
    auto aus = [&] {
      for (uint32_t nr : aus_) {
        auswahl::setzen(nr, false);
        figur::markieren(nr, false);
      }
    };
    auto ein = [&] {
      for (uint32_t nr : ein_) {
        auswahl::setzen(nr, true);
        figur::markieren(nr, true);
      }
    };
    // Were k 10 with 10 chosen and one swapped for another, adding first would pass through 11.
    if (vorher <= k) {
      aus();
      ein();
    } else {
      ein();
      aus();
    }
  }

 private:
  static constexpr size_t kEinzeln = 32;
  std::vector<uint32_t> ein_, aus_;
};

void nur(size_t nr) {
  Wahl w;
  for (uint32_t i : auswahl::liste())
    if (i != nr) w.setzen(i, false);
  w.setzen(nr, true);
}

// The handle of a chosen figure within reach of the pixel: its record and
// number, the nearest one.
bool griff_bei(double px, double py, long* nr, int* griff) {
  if (auswahl::anzahl() > figur::kGriffeHoechstens) return false;
  double best = kReichweite;
  bool found = false;
  std::vector<P> punkte;
  for (uint32_t i : auswahl::liste()) {
    if (!zeichnung::da(i)) continue;
    punkte.clear();
    geometrie::griffe(zeichnung::figur(i), punkte);
    for (size_t k = 0; k < punkte.size(); ++k) {
      const double d = std::hypot(flaeche::x_px(punkte[k].x * 100) - px, flaeche::y_px(punkte[k].y * 100) - py);
      // Starting at kReichweite with <= makes the limit itself count, and of two handles as near
      // the later one wins.
      if (d <= best) {
        best = d;
        *nr = i;
        *griff = static_cast<int>(k);
        found = true;
      }
    }
  }
  return found;
}

P versatz(const Zustand& z) { return {(z.p.x - z.p0.x) / 100.0, (z.p.y - z.p0.y) / 100.0}; }

// The figures chosen and the box around them.
bool umriss_auswahl(geometrie::Umriss* u) {
  bool any = false;
  for (uint32_t i : auswahl::liste()) {
    geometrie::Umriss v;
    if (!zeichnung::da(i) || !geometrie::umriss(zeichnung::figur(i), &v)) continue;
    if (!any) *u = v;
    u->x1 = std::min(u->x1, v.x1);
    u->y1 = std::min(u->y1, v.y1);
    u->x2 = std::max(u->x2, v.x2);
    u->y2 = std::max(u->y2, v.y2);
    any = true;
  }
  return any;
}

// Moves the figures chosen by d millimetres, or copies them there (the
// copies are then the figures chosen): one step.
void versetzen(P d, bool kopie, uint8_t art = 0) {
  const std::vector<uint32_t> nrs = auswahl::liste();
  if (nrs.empty()) return;
  Flicken f;
  verlauf::beginnen(art);
  if (kopie) {
    auswahl::leeren();
    for (uint32_t i : nrs) f.dazu(i);
  }
  for (uint32_t i : nrs) {
    const Figur neu = geometrie::verschoben(zeichnung::figur(i), d.x, d.y);
    if (kopie) {
      const size_t nr = verlauf::hinzu(neu);
      auswahl::setzen(nr, true);
      f.dazu(nr);
    } else {
      // Once for the old place and once for the new, so both are drawn anew.
      f.dazu(i);
      verlauf::aendern(i, neu);
      f.dazu(i);
    }
  }
  verlauf::abschliessen();
}

const verlauf::Schritt* nach_schritt(const verlauf::Schritt* s, bool waehlen) {
  if (!s) return s;
  Flicken f;
  // The step is already undone or redone here; the figures still marked lose their colour, so
  // their boxes are taken before the selection is emptied.
  f.auswahl();
  auswahl::leeren();
  for (const verlauf::Aenderung& a : s->aenderungen) {
    // Both states of each change are covered, whichever way the step was run.
    f.dazu(zeichnung::figur(a.vorher));
    f.dazu(zeichnung::figur(a.nachher));
    if (waehlen && zeichnung::da(a.nr)) auswahl::setzen(a.nr, true);
  }
  return s;
}

}  // namespace

void druecken(double px, double py, Punkt p, bool shift, bool ctrl) {
  g = Zustand{};
  g.px0 = g.px = px;
  g.py0 = g.py = py;
  g.mm0 = g.mm1 = mm_px(px, py);
  g.p0 = g.p = p;
  g.shift = shift;
  g.ctrl = ctrl;
  // A handle goes before a line, and a line before a frame. Ctrl passes over the handles, so that
  // a press near one can still take the figure for copying.
  if (!ctrl && griff_bei(px, py, &g.figur, &g.griff)) {
    g.art = Zug::kGriff;
    // The handle's own point is where its drag starts.
    std::vector<P> punkte;
    geometrie::griffe(zeichnung::figur(g.figur), punkte);
    // Rounded to hundredths like p, so that loslassen can compare the two: a handle at 12.346 mm
    // starts at 1235.
    g.p0 = {std::round(punkte[g.griff].x * 100), std::round(punkte[g.griff].y * 100)};
    return;
  }
  const long nr = auswahl::treffer(mm_px(px, py), reichweite_mm());
  if (nr < 0) {
    g.art = Zug::kRahmen;
    return;
  }
  g.art = Zug::kFiguren;
  g.figur = nr;
  // Kept from before the press changes the selection; loslassen needs it to tell a click on one of
  // a group from a first click.
  g.war_gewaehlt = auswahl::gewaehlt(nr);
  if (g.war_gewaehlt) return;
  if (!shift) {
    nur(nr);
    return;
  }
  Wahl w;
  w.setzen(nr, true);
}

void ziehen(double px, double py, Punkt p) {
  if (g.art == Zug::kNichts) return;
  g.px = px;
  g.py = py;
  g.mm1 = mm_px(px, py);
  g.p = p;
  // Measured in pixels, whatever the zoom: 2 across and 2 down is 2.83 and still a click, 3 across
  // is a drag. Once set it stays, even when the pointer comes back.
  if (!g.bewegt && std::hypot(px - g.px0, py - g.py0) >= kZugSchwelle) g.bewegt = true;
}

void loslassen() {
  const Zustand z = g;
  // Cleared before the edit, so that zug, zieht and ausgelassen answer as at rest while the change
  // is made and drawn.
  g = Zustand{};
  switch (z.art) {
    case Zug::kNichts:
      return;
    case Zug::kFiguren:
      if (!z.bewegt) {
        // A click on one of several figures chosen chooses it alone.
        if (z.war_gewaehlt && !z.shift && auswahl::anzahl() > 1) nur(z.figur);
        return;
      }
      if (!(z.p == z.p0)) versetzen(versatz(z), z.ctrl);
      return;
    case Zug::kGriff: {
      Figur neu;
      const Figur alt = zeichnung::figur(z.figur);
      if (!z.bewegt || z.p == z.p0 || !geometrie::griff_setzen(alt, z.griff, mm(z.p), &neu)) return;
      Flicken f;
      f.dazu(alt);
      verlauf::beginnen();
      verlauf::aendern(z.figur, neu);
      verlauf::abschliessen();
      f.dazu(z.figur);
      return;
    }
    case Zug::kRahmen: {
      std::vector<uint32_t> drin;
      if (z.bewegt) {  // else a click on empty space
        const P a = z.mm0, b = z.mm1;
        // The frame may be dragged any way: from (50, 20) to (10, 60) gives the box 10 to 50 by 20
        // to 60.
        auswahl::im_rahmen({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}, drin);
      }
      Wahl w;
      if (!z.shift) {
        // Records in the frame must not be queued to go first, because Wahl would then ignore the
        // later request to choose them.
        std::vector<uint8_t> bleibt(zeichnung::anzahl(), 0);
        for (uint32_t i : drin) bleibt[i] = 1;
        for (uint32_t i : auswahl::liste())
          if (!bleibt[i]) w.setzen(i, false);
      }
      for (uint32_t i : drin) w.setzen(i, true);
      return;
    }
  }
}

// A selection made by the press stays; what the drag would have done is dropped.
void abbrechen() { g = Zustand{}; }
Zug zug() { return g.art; }
bool zieht() { return g.art != Zug::kNichts && g.bewegt; }

bool ausgelassen(size_t nr) {
  if (g.art == Zug::kFiguren) return auswahl::gewaehlt(nr);
  if (g.art == Zug::kGriff) return static_cast<long>(nr) == g.figur;
  return false;
}

void band(std::vector<figur::Pixel>& out) {
  if (!g.bewegt) return;
  switch (g.art) {
    case Zug::kFiguren: {
      const P d = versatz(g);
      if (auswahl::anzahl() <= kVorschauHoechstens) {
        for (uint32_t i : auswahl::liste())
          if (zeichnung::da(i)) figur::figur_pixel(geometrie::verschoben(zeichnung::figur(i), d.x, d.y), out);
        return;
      }
      geometrie::Umriss u;
      if (!umriss_auswahl(&u)) return;
      figur::rechteck_pixel(flaeche::x_px((u.x1 + d.x) * 100), flaeche::y_px((u.y1 + d.y) * 100),
                            flaeche::x_px((u.x2 + d.x) * 100), flaeche::y_px((u.y2 + d.y) * 100), out);
      return;
    }
    case Zug::kGriff: {
      Figur neu;
      if (geometrie::griff_setzen(zeichnung::figur(g.figur), g.griff, mm(g.p), &neu)) figur::figur_pixel(neu, out);
      return;
    }
    case Zug::kRahmen:
      figur::rechteck_pixel(flaeche::x_px(g.mm0.x * 100), flaeche::y_px(g.mm0.y * 100), flaeche::x_px(g.mm1.x * 100),
                            flaeche::y_px(g.mm1.y * 100), out);
      return;
    case Zug::kNichts:
      return;
  }
}

bool leeren() {
  if (auswahl::anzahl() == 0) return false;
  Wahl w;
  w.alle_aus();
  return true;
}

bool loeschen() {
  const std::vector<uint32_t> nrs = auswahl::liste();
  if (nrs.empty()) return false;
  Flicken f;
  verlauf::beginnen();
  for (uint32_t i : nrs) {
    // The box has to be taken while the record is still there.
    f.dazu(i);
    verlauf::loeschen(i);
  }
  auswahl::leeren();
  verlauf::abschliessen();
  return true;
}

bool schieben(double dx, double dy) {
  if (auswahl::anzahl() == 0) return false;
  // 25 hundredths become 0.25 mm; the step carries kTasten where the other moves pass 0.
  versetzen({dx / 100.0, dy / 100.0}, false, verlauf::kTasten);
  return true;
}

bool kopieren() {
  geometrie::Umriss u;
  // With nothing to copy, what was copied before is kept.
  if (!umriss_auswahl(&u)) return false;
  g_ablage.clear();
  for (uint32_t i : auswahl::liste()) {
    geometrie::Umriss v;
    const Figur f = zeichnung::figur(i);
    if (zeichnung::da(i) && geometrie::umriss(f, &v)) g_ablage.push_back(f);
  }
  g_bezug = {u.x1, u.y2};  // the lower left corner as the user sees it
  return true;
}

bool kopiert() { return !g_ablage.empty(); }

bool einfuegen(Punkt p) {
  if (g_ablage.empty()) return false;
  // With the corner copied at (10, 50) mm and p at (3000, 7000), the copies move by (20, 20) mm.
  const P d{p.x / 100.0 - g_bezug.x, p.y / 100.0 - g_bezug.y};
  Flicken f;
  f.auswahl();
  auswahl::leeren();
  verlauf::beginnen();
  for (const Figur& a : g_ablage) {
    const size_t nr = verlauf::hinzu(geometrie::verschoben(a, d.x, d.y));
    auswahl::setzen(nr, true);
    f.dazu(nr);
  }
  verlauf::abschliessen();
  return true;
}

long hinzufuegen(const std::string& text) {
  verlauf::beginnen();
  const long nr = verlauf::hinzu_text(text);
  verlauf::abschliessen();
  // One text may give several records, so all from nr to the end are drawn.
  if (nr >= 0)
    for (size_t i = static_cast<size_t>(nr); i < zeichnung::anzahl(); ++i) figur::zeichnen(zeichnung::figur(i));
  return nr;
}

const verlauf::Schritt* rueckgaengig(bool waehlen) { return nach_schritt(verlauf::rueckgaengig(), waehlen); }
const verlauf::Schritt* wiederholen(bool waehlen) { return nach_schritt(verlauf::wiederholen(), waehlen); }

void reset() {
  g = Zustand{};
  g_ablage.clear();
}

}  // namespace bearbeiten
