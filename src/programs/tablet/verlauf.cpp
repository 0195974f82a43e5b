/*
 * Keeps undo and redo as a list of steps plus a position: steps below it are in effect, those from
 * it on can be redone. A caller opens a step with beginnen, makes its changes, and closes it with
 * abschliessen. Each change is written to the drawing first and then noted with the record's state
 * before and after, so undo and redo only write stored records back.
 */
#include "programs/tablet/verlauf.h"

#include <unordered_map>

namespace verlauf {

namespace {

std::vector<Schritt> g_schritte;
size_t g_pos = 0;  // steps done; the rest were undone
bool g_offen = false;
Schritt g_neu;
// A step joined to the last one: where each record stands in it.
bool g_verbunden = false;
bool g_getrennt = true;  // something else happened since the last step
std::unordered_map<uint32_t, size_t> g_stelle;

// Call this after the drawing was changed, since the after state is read from it here.
void notieren(size_t nr, const zeichnung::Satz& vorher) {
  Schritt& s = g_verbunden ? g_schritte.back() : g_neu;
  if (g_verbunden) {
    auto it = g_stelle.find(static_cast<uint32_t>(nr));
    if (it != g_stelle.end()) {
      // The first before state stays and only the after state moves on: 10 to 11, then 11 to 12,
      // is kept as 10 to 12.
      s.aenderungen[it->second].nachher = zeichnung::satz(nr);
      return;
    }
    g_stelle[static_cast<uint32_t>(nr)] = s.aenderungen.size();
  }
  s.aenderungen.push_back({static_cast<uint32_t>(nr), vorher, zeichnung::satz(nr)});
}

// The steps undone are forgotten, and the records only they had made.
void vergessen() {
  if (g_pos == g_schritte.size()) return;
  // The earliest undone step has the record count from before all of them.
  const size_t n = g_schritte[g_pos].anzahl;
  g_schritte.resize(g_pos);
  zeichnung::kuerzen(n);
}

}  // namespace

void beginnen(uint8_t art) {
  vergessen();
  g_offen = true;
  g_neu = Schritt{};
  g_neu.art = art;
  g_neu.anzahl = zeichnung::anzahl();
  g_verbunden =
      art != 0 && !g_getrennt && !g_schritte.empty() && g_pos == g_schritte.size() && g_schritte.back().art == art;
  g_getrennt = false;
  g_stelle.clear();
  if (g_verbunden) {
    const Schritt& last = g_schritte.back();
    // If a record is listed twice, its later entry wins, which is the one redo writes last.
    for (size_t i = 0; i < last.aenderungen.size(); ++i) g_stelle[last.aenderungen[i].nr] = i;
  }
}

long hinzu_text(const std::string& text) {
  const size_t von = zeichnung::anzahl();
  if (!zeichnung::anfuegen(text)) return -1;
  for (size_t i = von; i < zeichnung::anzahl(); ++i) {
    zeichnung::Satz weg = zeichnung::satz(i);
    // Undoing an addition clears da but keeps the record in place, so its number still fits for
    // redo.
    weg.da = false;
    notieren(i, weg);
  }
  return static_cast<long>(von);
}

size_t hinzu(const zeichnung::Figur& f) {
  zeichnung::Satz s = zeichnung::geaendert(f);
  s.da = false;
  const size_t nr = zeichnung::satz_anhaengen(zeichnung::geaendert(f));
  notieren(nr, s);
  return nr;
}

void aendern(size_t nr, const zeichnung::Figur& f) {
  const zeichnung::Satz vorher = zeichnung::satz(nr);
  zeichnung::setzen(nr, zeichnung::geaendert(f));
  notieren(nr, vorher);
}

void loeschen(size_t nr) {
  const zeichnung::Satz vorher = zeichnung::satz(nr);
  if (!vorher.da) return;
  zeichnung::Satz weg = vorher;
  weg.da = false;
  zeichnung::setzen(nr, weg);
  notieren(nr, vorher);
}

bool abschliessen() {
  if (!g_offen) return false;
  g_offen = false;
  if (g_verbunden) {
    g_verbunden = false;
    g_stelle.clear();
    return true;
  }
  if (g_neu.aenderungen.empty()) return false;
  g_schritte.push_back(std::move(g_neu));
  g_neu = Schritt{};
  g_pos = g_schritte.size();
  return true;
}

void trennen() { g_getrennt = true; }

const Schritt* rueckgaengig() {
  g_getrennt = true;
  if (g_pos == 0) return nullptr;
  const Schritt& s = g_schritte[--g_pos];
  // Backwards, because a step may list a record twice: after A to B and B to C, undo must end on
  // A.
  for (size_t i = s.aenderungen.size(); i-- > 0;) zeichnung::setzen(s.aenderungen[i].nr, s.aenderungen[i].vorher);
  // The pointer goes into g_schritte, so use it before the next step is begun or closed.
  return &s;
}

const Schritt* wiederholen() {
  g_getrennt = true;
  if (g_pos == g_schritte.size()) return nullptr;
  const Schritt& s = g_schritte[g_pos++];
  for (const Aenderung& a : s.aenderungen) zeichnung::setzen(a.nr, a.nachher);
  return &s;
}

bool geaendert() { return g_pos > 0; }

void leeren() {
  g_schritte.clear();
  g_pos = 0;
  g_offen = false;
  g_verbunden = false;
  g_getrennt = true;
  g_neu = Schritt{};
  g_stelle.clear();
}

}  // namespace verlauf
