// tablet, the tracing program: the user traces a drawing with the mouse or
// a digitizer (or with the arrow keys) on the screen above a bar of buttons,
// and leaves it in zev.tmp for the converters. speich.inf tells the
// launcher what to do with it: "?" when the user left without saving, else
// the drawing's name for the save program.
//
// Tools: line (chained, end with the right button or Esc; Shift held makes
// a segment horizontal or vertical), rectangle, circle (centre, then a
// point on it), arc (centre, start point, end point, counter-clockwise),
// and the select mode, in which the figures are chosen, moved, copied,
// deleted and changed point by point (bearbeiten.h). Undo and redo of
// every change, down to the drawing as it was loaded; a snap to a 5 mm
// grid and one to the figures' points (fang.h); a point typed in mm or as
// a length and an angle; the distance and angle of two points measured.
// The view zooms (the wheel at the pointer, + and -, 0 for the whole area)
// and moves (a drag with the middle button, or the right one with Shift or
// Ctrl held; Shift with the arrow keys).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/runtime.h"
#include "common/textfile.h"
#include "exchange/vorlagedatei.h"
#include "exchange/zev_graph.h"
#include "filedialog/dialog.h"
#include "filedialog/listing.h"
#include "launch/starten.h"
#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/dos/exitproc.h"
#include "platform/graph/graph.h"
#include "platform/input/keyboard.h"
#include "platform/video/video.h"
#include "programs/tablet/auswahl.h"
#include "programs/tablet/bearbeiten.h"
#include "programs/tablet/einpassung.h"
#include "programs/tablet/fang.h"
#include "programs/tablet/figur.h"
#include "programs/tablet/flaeche.h"
#include "programs/tablet/namen.h"
#include "programs/tablet/namensfeld.h"
#include "programs/tablet/verlauf.h"
#include "programs/tablet/vorlage.h"
#include "programs/tablet/zahlenfeld.h"
#include "programs/tablet/zeichnung.h"
#include "programs/zevanort_box.h"
#include "ui/boxen.h"
#include "ui/buttons.h"
#include "ui/fenster.h"
#include "ui/screen.h"

namespace {

using figur::Pixel;
using flaeche::Punkt;

constexpr uint8_t kF1 = 59, kF2 = 60;  // scan codes
constexpr double kPi = 3.14159265358979323846;
// The mouse's button bits: left, right, middle.
constexpr uint16_t kLinks = 1, kRechts = 2, kMitte = 4;

// The buttons of the bar, by number: the four tools and the select mode
// form a radio group.
enum : uint8_t {
  kLinie = 1,
  kRechteck = 2,
  kKreis = 3,
  kBogen = 4,
  kAuswahl = 5,
  kGitterKnopf = 6,
  kFangKnopf = 7,
  kZurueckKnopf = 8,
  kWiederKnopf = 9,
  kVorlageKnopf = 10,
  kSpeichernKnopf = 11,
  kEndeKnopf = 12,
  kKnoepfe = 12,
};
// Ctrl with C, V, Y and Z as the keyboard gives them.
constexpr uint8_t kStrgC = 3, kStrgV = 22, kStrgY = 25, kStrgZ = 26;

struct Knopf {
  int16_t x = 0, w = 0;
  uint8_t icon = 0;
  std::string label;
  uint8_t hot = 0;
};

// The bar: its buttons in the upper row, the status in the lower one.
struct Leiste {
  int16_t top = 0;  // first row of the bar
  int16_t knopf_y = 0, knopf_h = 0;
  Knopf knopf[kKnoepfe + 1];
  int16_t status_y = 0;
  int16_t hinweis_x = 0, zoom_x = 0, lage_x = 0, zahl_x = 0;
  uint8_t hinweis_chars = 0, zoom_chars = 0, lage_chars = 0, zahl_chars = 0;
  // What the status row shows, so that only a change is drawn.
  std::string hinweis, zoom, lage, zahl;
} leiste;

struct Zustand {
  uint8_t werkzeug = kLinie;
  bool gitter = false;
  // The object snap, and the point it found for the cross-hair.
  bool fang = false;
  fang::Treffer treffer;
  // Measuring: the points set so far (0: not measuring), the first, and
  // the result shown until the next action.
  int messen = 0;
  Punkt mess_p;
  std::string messung;
  // Shift as last seen (ortho).
  bool shift = false;
  // Points of the figure in progress set so far (0: none), and the points.
  int schritt = 0;
  Punkt p[2];
  // Lines the current chain has made.
  int kette = 0;
  // The cross-hair: its pixel and the point it stands for.
  int cx = 0, cy = 0;
  Punkt punkt;
  // The pointer as last seen, and its buttons.
  int maus_x = -1, maus_y = -1;
  uint16_t vorher = 0;
  // A drag that moves the view: the button that drags (0 none) and where
  // the pointer was at the last step.
  uint16_t zieht = 0;
  int zieh_x = 0, zieh_y = 0;
  bool fertig = false;
  // oef.inf's line when that drawing was loaded, else empty.
  std::string geoeffnet;
} z;

// Registration of the underlay in progress: points with their coordinates
// (kPunkte), or two points and their distance (kAbstand).
enum class Einpassen : uint8_t { kNein, kPunkte, kAbstand };
struct Passen {
  Einpassen art = Einpassen::kNein;
  std::vector<einpassung::Passpunkt> punkte;
  einpassung::Punkt erster;  // kAbstand: the first image point
  int geklickt = 0;          // kAbstand: points clicked
  einpassung::Affin vorher;  // the map before, kept when it is cancelled
  double rest = 0;           // the largest residual of the last fit (mm)
} e;

// While armed, leaving the program by any other way than the designed ones
// (the window closed, a run-time error) still writes zev.tmp and leaves "?"
// in speich.inf, which was written first thing.
bool g_armed = false;

void write_line_file(const char* name, const std::string& line) {
  rt::TextFile f;
  if (int e = rt::text_rewrite(f, name); e != 0) rt::run_error(e, std::string("Rewrite(") + name + ")");
  rt::text_writeln(f, line);
  rt::text_close(f);
}

void vorlage_schreiben();

void at_exit() {
  if (!g_armed) return;
  g_armed = false;
  zeichnung::schreiben(files::kZevTmp, false);
  vorlage_schreiben();
}

// Ends the run without saving: the drawing goes to zev.tmp, speich.inf
// keeps its "?".
void verlassen() {
  g_armed = false;
  zeichnung::schreiben(files::kZevTmp);
  vorlage_schreiben();
  write_line_file(files::kSpeichInf, "?");
  z.fertig = true;
}

// The program draws without hiding the mouse pointer: the pointer is put
// over the screen when the window shows it, never into the screen, and
// hiding it for every move of the rubber band would make it blink. (The
// toolkit's buttons and boxes hide it as they always do.)

int tw(std::string_view s) { return graph::text_width(s); }

// ---- the bar ------------------------------------------------------------

void leiste_anlegen() {
  const int u = tw("D"), H = screen::row_height;
  leiste.top = static_cast<int16_t>(flaeche::area_h);
  leiste.knopf_y = static_cast<int16_t>(leiste.top + 2);
  leiste.knopf_h = static_cast<int16_t>(H - 4);
  const uint8_t icons[6] = {0, buttons::kIconStroke, buttons::kIconRectangle, buttons::kIconRing, 0, 0};
  // As wide as the toolkit's ring fits the button's height.
  const int16_t icon_w = static_cast<int16_t>(std::max(8, 4 * (leiste.knopf_h / 2 - 2) + 2));
  int x = u;
  for (int i = kLinie; i <= kAuswahl; ++i) {
    Knopf& k = leiste.knopf[i];
    k.x = static_cast<int16_t>(x);
    k.w = icon_w;
    k.icon = icons[i];
    x += k.w + u / 2;
  }
  auto labelled = [&](uint8_t n, const std::string& label, uint8_t hot, int at) {
    Knopf& k = leiste.knopf[n];
    k.label = label;
    k.hot = hot;
    k.w = static_cast<int16_t>(tw(label) + 2 * u);
    k.x = static_cast<int16_t>(at);
    return k.x + k.w;
  };
  x = labelled(kGitterKnopf, "Gitter", 1, x + u) + u;
  x = labelled(kFangKnopf, "OFang", 1, x) + u;
  // Undo and redo, reached by Backspace, Ctrl-Z and Ctrl-Y: two arrows.
  for (uint8_t i : {kZurueckKnopf, kWiederKnopf}) {
    Knopf& k = leiste.knopf[i];
    k.x = static_cast<int16_t>(x);
    k.w = icon_w;
    x += k.w + u / 2;
  }
  labelled(kVorlageKnopf, "Vorlage", 1, x + u / 2);
  int ende_w = tw("Ende") + 2 * u, speichern_w = tw("Speichern") + 2 * u;
  labelled(kEndeKnopf, "Ende", 1, screen::max_x - u - ende_w);
  labelled(kSpeichernKnopf, "Speichern", 1, screen::max_x - u - ende_w - u - speichern_w);

  leiste.status_y = static_cast<int16_t>(leiste.top + H);
  leiste.zahl_chars = 15;
  leiste.lage_chars = 22;
  leiste.zoom_chars = 6;
  leiste.zahl_x = static_cast<int16_t>(screen::max_x + 1 - u * (leiste.zahl_chars + 1));
  leiste.lage_x = static_cast<int16_t>(leiste.zahl_x - u * leiste.lage_chars);
  leiste.zoom_x = static_cast<int16_t>(leiste.lage_x - u * leiste.zoom_chars);
  leiste.hinweis_x = static_cast<int16_t>(u);
  int chars = (leiste.zoom_x - 2 * u) / u;
  leiste.hinweis_chars = static_cast<uint8_t>(chars < 0 ? 0 : chars > 255 ? 255 : chars);
}

// The toolkit's buttons of the bar as the program state has them, all to be
// drawn on the next pass (after buttons_reset, or a message box).
void leiste_zuruecksetzen() {
  buttons::buttons_reset();
  for (int i = kLinie; i <= kAuswahl; ++i) buttons::button_on[i] = i == z.werkzeug;
  buttons::button_on[kGitterKnopf] = z.gitter;
  buttons::button_on[kFangKnopf] = z.fang;
  leiste.hinweis.clear();
  leiste.zoom.clear();
  leiste.lage.clear();
  leiste.zahl.clear();
}

void leiste_zeichnen() {
  fenster::box3d(0, leiste.top, screen::max_x, screen::max_y, 0, 0, 0);
  // Where the keys are told, in the room between the buttons.
  const Knopf& vorlage = leiste.knopf[kVorlageKnopf];
  const int x = vorlage.x + vorlage.w + tw("D");
  if (x + tw("F1: Tasten") + tw("D") <= leiste.knopf[kSpeichernKnopf].x) {
    graph::set_color(0);
    graph::out_text_xy(x, leiste.knopf_y + (leiste.knopf_h - graph::text_height("F")) / 2, "F1: Tasten");
  }
  leiste_zuruecksetzen();
}

// The arc's own icon: the upper half of an ellipse, two pixels thick.
void bogen_icon(const Knopf& k) {
  const bool on = buttons::button_on[kBogen];
  const int s = on ? 1 : 0, color = on ? 8 : 0;
  const double cx = k.x + s + k.w / 2.0, cy = leiste.knopf_y + s + leiste.knopf_h * 0.8;
  const double rx = k.w / 4.0, ry = leiste.knopf_h * 0.55;
  for (int d = 0; d <= 1; ++d) {
    for (int t = 0; t <= 64; ++t) {
      double a = kPi * t / 64;
      graph::put_pixel(static_cast<int>(std::lround(cx + (rx + d) * std::cos(a))),
                       static_cast<int>(std::lround(cy - (ry + d) * std::sin(a))), color);
    }
  }
}

// The select mode's icon: an arrow pointer, its tip at the upper left,
// drawn from a picture of 9 rows, larger where the button is higher.
void auswahl_icon(const Knopf& k) {
  static const char* const kPfeil[9] = {"X", "XX", "XXX", "XXXX", "XXXXX", "XXXXXX", "XXX", "X XX", "   XX"};
  const bool on = buttons::button_on[kAuswahl];
  const int s = on ? 1 : 0, f = std::max(1, (leiste.knopf_h - 3) / 9);
  const int x0 = k.x + s + (k.w - 6 * f) / 2, y0 = leiste.knopf_y + s + (leiste.knopf_h - 9 * f) / 2;
  graph::set_fill_style_solid(on ? 8 : 0);
  for (int r = 0; r < 9; ++r)
    for (int c = 0; kPfeil[r][c]; ++c)
      if (kPfeil[r][c] == 'X') graph::bar(x0 + c * f, y0 + r * f, x0 + c * f + f - 1, y0 + r * f + f - 1);
}

// Undo's and redo's icons: an arrow bent over to the left (undo) or to the
// right (redo), its head pointing down.
void pfeil_icon(const Knopf& k, bool links) {
  const int cx = k.x + k.w / 2, cy = leiste.knopf_y + leiste.knopf_h * 2 / 3;
  const double r = std::max(2.0, leiste.knopf_h * 0.3);
  const int sign = links ? -1 : 1;
  for (int t = 0; t <= 32; ++t) {
    const double a = kPi * t / 32;
    const int x = cx + static_cast<int>(std::lround(r * std::cos(a))),
              y = cy - static_cast<int>(std::lround(r * std::sin(a)));
    graph::put_pixel(x, y, 0);
    graph::put_pixel(x, y - 1, 0);
  }
  // The head at the arc's end on the side of the arrow.
  const int ex = cx + sign * static_cast<int>(std::lround(r)), ey = cy;
  graph::set_color(0);
  for (int d = 0; d <= 2; ++d) graph::line(ex - d, ey + 2 - d - 1, ex + d, ey + 2 - d - 1);
}

// A latching button that is on: the toolkit greys its label; here it looks
// pressed instead, sunk into the bar (dark above and left, light below and
// right), its label black and one pixel down and right.
void gedrueckt_zeichnen(const Knopf& k) {
  const int x = k.x, y = leiste.knopf_y, w = k.w, h = leiste.knopf_h;
  graph::set_fill_style_solid(7);
  graph::bar(x + 1, y + 1, x + w - 1, y + h - 1);
  buttons::bevel(x, y, w, h, 8, 15);
  graph::set_color(0);
  const int tx = static_cast<int>(std::lround(x + w / 2.0 - tw(k.label) / 2.0)) + 1;
  const int ty = static_cast<int>(std::lround(y + h / 2.0 - graph::text_height(k.label) / 2.0)) + 1;
  graph::out_text_xy(tx, ty, k.label);
  if (k.hot >= 1) {
    const int hw = tw("H"), hh = graph::text_height("H");
    graph::line(tx + hw * (k.hot - 1), ty + hh, tx + hw * k.hot, ty + hh);
  }
}

// ---- the status row -----------------------------------------------------

// The angle of p around c in degrees, counter-clockwise as the drawing is
// seen.
double winkel(const Punkt& c, const Punkt& p) {
  double a = std::atan2(-(p.y - c.y), p.x - c.x) * 180.0 / kPi;
  return a < 0 ? a + 360.0 : a;
}

// The distance and angle from a to b: "12.34 mm, 45°".
std::string messtext(const Punkt& a, const Punkt& b) {
  double w = std::round(winkel(a, b) * 100);
  if (w >= 36000) w -= 36000;
  return flaeche::mm_text(std::hypot(b.x - a.x, b.y - a.y)) + " mm, " + flaeche::angle_text(w) + T("°");
}

// What the next click sets.
std::string hinweis_text() {
  if (e.art == Einpassen::kPunkte) {
    const size_t n = e.punkte.size() + 1;
    if (n <= 2) return "Passpunkt " + std::to_string(n) + T(" im Bild wählen");
    if (n == 3) return "Punkt 3 oder Esc: fertig";
    return "Punkt " + std::to_string(n) + " (Abw. " + flaeche::mm_text(std::round(e.rest * 100)) + " mm) Esc";
  }
  if (e.art == Einpassen::kAbstand)
    return T(e.geklickt == 0 ? "Abstand: ersten Punkt wählen" : "Abstand: zweiten Punkt wählen");
  if (z.messen == 1) return "Messen: ersten Punkt " + T("wählen");
  if (z.messen == 2) return "Messen: " + messtext(z.mess_p, z.punkt);
  if (!z.messung.empty()) return z.messung;
  switch (z.werkzeug) {
    case kLinie:
      return T(z.schritt == 0 ? "Linie: Anfangspunkt wählen" : "Linie: Endpunkt wählen (Esc: Ende)");
    case kRechteck:
      return T(z.schritt == 0 ? "Rechteck: erste Ecke wählen" : "Rechteck: Gegenecke wählen");
    case kKreis:
      return T(z.schritt == 0 ? "Kreis: Mittelpunkt wählen" : "Kreis: Punkt auf dem Kreis wählen");
    case kBogen:
      return T(z.schritt == 0   ? "Bogen: Mittelpunkt wählen"
               : z.schritt == 1 ? "Bogen: Anfangspunkt wählen"
                                : "Bogen: Endpunkt, gegen Uhrzeiger");
    default:
      if (auswahl::anzahl() == 0) return T("Auswahl: Figur oder Rahmen wählen");
      return T("Gewählt: ") + std::to_string(auswahl::anzahl()) + " (Entf, Strg+C)";
  }
}

void status_feld(std::string& shown, const std::string& text, int16_t x, uint8_t chars) {
  std::string t = text.substr(0, chars);
  if (t == shown) return;
  shown = t;
  // Two pixels short of the row: the fill stops above the bar's lower edge.
  screen::text_panel(0, x, leiste.status_y, 0, static_cast<int16_t>(screen::row_height - 2), chars, 0, 7, t);
}

// The zoom as "1x", "1.4x", ... "64x".
std::string zoom_text() {
  const double f = ansicht::zoom(flaeche::view);
  const long tenths = std::lround(f * 10);
  std::string t = std::to_string(tenths / 10);
  if (tenths % 10 != 0 && f < 10) t += "." + std::to_string(tenths % 10);
  return t + "x";
}

// The point as the user sees it: origin at the lower left, Y upwards.
void status() {
  status_feld(leiste.hinweis, hinweis_text(), leiste.hinweis_x, leiste.hinweis_chars);
  status_feld(leiste.zoom, zoom_text(), leiste.zoom_x, leiste.zoom_chars);
  status_feld(leiste.lage,
              "X " + flaeche::mm_text(z.punkt.x) + "  Y " + flaeche::mm_text(flaeche::gezeigt_y(z.punkt.y)) + " mm",
              leiste.lage_x, leiste.lage_chars);
  status_feld(leiste.zahl, "Figuren: " + std::to_string(zeichnung::vorhanden()), leiste.zahl_x, leiste.zahl_chars);
}

// ---- the cross-hair and the rubber band ---------------------------------

double px_x(const Punkt& p) { return flaeche::x_px(p.x); }
double px_y(const Punkt& p) { return flaeche::y_px(p.y); }

void kreis_band(const Punkt& c, double r_hundredths, std::vector<Pixel>& band, bool arc, double a1, double a2) {
  const double r = r_hundredths / 100.0 * flaeche::view.scale;
  figur::ellipse_pixel(px_x(c), px_y(c), r, r, arc, a1, a2, band);
}

// The snap's marker around the cross-hair: a square for an end point or a
// corner, a triangle for a midpoint, a circle for a centre, a cross for an
// intersection.
void marke(std::vector<Pixel>& band) {
  if (!z.treffer.gefunden) return;
  const int x = z.cx, y = z.cy, m = 5;
  auto put = [&](int px, int py) { band.push_back({static_cast<int16_t>(px), static_cast<int16_t>(py)}); };
  switch (z.treffer.art) {
    case geometrie::Fang::kEndpunkt:
      for (int d = -m; d <= m; ++d) {
        put(x + d, y - m);
        put(x + d, y + m);
        put(x - m, y + d);
        put(x + m, y + d);
      }
      break;
    case geometrie::Fang::kMitte:
      figur::linie_pixel(x - m, y + m, x + m, y + m, band);
      figur::linie_pixel(x - m, y + m, x, y - m, band);
      figur::linie_pixel(x + m, y + m, x, y - m, band);
      break;
    case geometrie::Fang::kZentrum:
      figur::ellipse_pixel(x, y, m, m, false, 0, 0, band);
      break;
    case geometrie::Fang::kSchnitt:
      figur::linie_pixel(x - m, y - m, x + m, y + m, band);
      figur::linie_pixel(x - m, y + m, x + m, y - m, band);
      break;
  }
}

void band_neu() {
  figur::band_weg();
  std::vector<Pixel> band;
  const Punkt& q = z.punkt;
  bearbeiten::band(band);
  if (z.messen == 2) figur::linie_pixel(px_x(z.mess_p), px_y(z.mess_p), px_x(q), px_y(q), band);
  if (z.schritt > 0 && z.messen == 0) {
    const Punkt& a = z.p[0];
    switch (z.werkzeug) {
      case kLinie:
        figur::linie_pixel(px_x(a), px_y(a), px_x(q), px_y(q), band);
        break;
      case kRechteck:
        figur::rechteck_pixel(px_x(a), px_y(a), px_x(q), px_y(q), band);
        break;
      case kKreis:
        kreis_band(a, std::hypot(q.x - a.x, q.y - a.y), band, false, 0, 0);
        figur::linie_pixel(px_x(a), px_y(a), px_x(q), px_y(q), band);
        break;
      case kBogen:
        if (z.schritt == 1) {
          kreis_band(a, std::hypot(q.x - a.x, q.y - a.y), band, false, 0, 0);
        } else {
          const Punkt& s = z.p[1];
          double a1 = winkel(a, s), a2 = winkel(a, q);
          if (a2 <= a1) a2 += 360.0;
          kreis_band(a, std::hypot(s.x - a.x, s.y - a.y), band, true, a1, a2);
        }
        figur::linie_pixel(px_x(a), px_y(a), px_x(q), px_y(q), band);
        break;
    }
  }
  // The cross-hair: four arms with a gap around the point, and the point.
  const int x = z.cx, y = z.cy;
  for (int d = 3; d <= 9; ++d) {
    band.push_back({static_cast<int16_t>(x - d), static_cast<int16_t>(y)});
    band.push_back({static_cast<int16_t>(x + d), static_cast<int16_t>(y)});
    band.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y - d)});
    band.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y + d)});
  }
  band.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
  marke(band);
  figur::band_zeigen(band);
}

void band_weg() { figur::band_weg(); }

void auffrischen() {
  band_neu();
  status();
}

// The grid snaps while it is on, but not the points of a registration,
// which lie where the image shows them.
bool fangen() { return z.gitter && e.art == Einpassen::kNein; }

// The cross-hair's pixel for the point (the last column and row of the
// view for a point beyond it).
void kreuz_auf_punkt() {
  z.cx = std::clamp(static_cast<int>(std::lround(px_x(z.punkt))), 0, flaeche::area_w - 1);
  z.cy = std::clamp(static_cast<int>(std::lround(px_y(z.punkt))), 0, flaeche::area_h - 1);
}

// The object snap works where the grid does.
bool objektfang() { return z.fang && e.art == Einpassen::kNein; }

// Shift makes the line from the last point horizontal or vertical.
bool ortho() { return z.shift && z.werkzeug == kLinie && z.schritt == 1 && z.messen == 0 && e.art == Einpassen::kNein; }

// The point under the cross-hair's pixel: on the area (a pixel of the
// margin gives the nearest point of the area), on a figure's point within
// reach while the object snap is on, else snapped while the grid is on;
// with ortho in line with the last point. The cross-hair then stands on
// the point's own pixel.
void punkt_auf_kreuz() {
  z.punkt = flaeche::auf_flaeche({flaeche::x_mm(z.cx), flaeche::y_mm(z.cy)});
  z.treffer = {};
  if (objektfang()) {
    const geometrie::P bei{ansicht::mm_x(flaeche::view, z.cx), ansicht::mm_y(flaeche::view, z.cy)};
    z.treffer = fang::suchen(bei, bearbeiten::kReichweite / flaeche::view.scale, bearbeiten::ausgelassen);
    if (z.treffer.gefunden) z.punkt = {std::round(z.treffer.p.x * 100), std::round(z.treffer.p.y * 100)};
  }
  if (!z.treffer.gefunden && fangen()) z.punkt = flaeche::snap(z.punkt);
  if (ortho()) {
    const Punkt& a = z.p[0];
    if (std::fabs(z.punkt.x - a.x) >= std::fabs(z.punkt.y - a.y)) z.punkt.y = a.y;
    else z.punkt.x = a.x;
    z.treffer = {};  // the point left the figure's
  }
  kreuz_auf_punkt();
}

// The mouse pointer goes where the cross-hair is, so that both are one.
void maus_auf_kreuz() {
  if (screen::no_maus) return;
  screen::maus_setzen(static_cast<int16_t>(z.cx), static_cast<int16_t>(z.cy));
  z.maus_x = z.cx;
  z.maus_y = z.cy;
}

void ansicht_neu();

// Keeps the cross-hair's point in the view: the view moves by a tenth of
// its size (or more) when the point left it.
void kreuz_zeigen() {
  const double x = px_x(z.punkt), y = px_y(z.punkt);
  const double mx = flaeche::area_w / 10.0, my = flaeche::area_h / 10.0;
  double dx = 0, dy = 0;
  if (x < 0) dx = -x + mx;
  if (x > flaeche::area_w - 1) dx = flaeche::area_w - 1 - x - mx;
  if (y < 0) dy = -y + my;
  if (y > flaeche::area_h - 1) dy = flaeche::area_h - 1 - y - my;
  if ((dx != 0 || dy != 0) && ansicht::schieben(flaeche::view, dx, dy)) ansicht_neu();
  kreuz_auf_punkt();
}

// An arrow key: one grid step while the snap is on, else the next point
// one pixel or more away (at a zoom where a pixel is less than a hundredth
// of a millimetre, as many pixels as it takes). The pointer follows.
void kreuz_schieben(int dx, int dy) {
  if (fangen()) {
    const double sy = -dy * flaeche::kGitter;  // the grid counts Y upwards
    const double y = flaeche::datei_y(flaeche::gezeigt_y(z.punkt.y) + sy);
    z.punkt = flaeche::snap({z.punkt.x + dx * flaeche::kGitter, y});
  } else {
    // From the cross-hair's pixel, so that steps stay whole pixels.
    const Punkt was = z.punkt;
    double x = z.cx, y = z.cy;
    for (int i = 0; i < 100000; ++i) {
      x += dx;
      y += dy;
      const Punkt raw{flaeche::x_mm(x), flaeche::y_mm(y)};
      const Punkt p = flaeche::auf_flaeche(raw);
      if (!(p == was)) {
        z.punkt = p;
        break;
      }
      if (!(p == raw)) break;  // at the area's edge: no further
    }
  }
  kreuz_zeigen();
  maus_auf_kreuz();
  auffrischen();
}

// ---- the drawing --------------------------------------------------------

void figur_dazu(const std::string& text) {
  band_weg();
  bearbeiten::hinzufuegen(text);
}

void einpassen_ende();

// Esc and the right button: a drag, a measure or a figure in progress ends
// without a change; in the select mode nothing stays chosen.
void abbrechen() {
  if (e.art != Einpassen::kNein) {
    einpassen_ende();
    return;
  }
  z.messung.clear();
  if (bearbeiten::zug() != bearbeiten::Zug::kNichts) {
    bearbeiten::abbrechen();
    punkt_auf_kreuz();
  } else if (z.messen != 0) {
    z.messen = 0;
  } else if (z.werkzeug == kAuswahl) {
    band_weg();
    bearbeiten::leeren();
  } else {
    z.schritt = 0;
    z.kette = 0;
  }
  auffrischen();
}

void passpunkt_setzen();

// "M": the next two points measure a distance and an angle.
void messen_beginnen() {
  if (e.art != Einpassen::kNein || bearbeiten::zug() != bearbeiten::Zug::kNichts) {
    con::bell();
    return;
  }
  z.messung.clear();
  z.messen = 1;
  auffrischen();
}

void messpunkt() {
  if (z.messen == 1) {
    z.mess_p = z.punkt;
    z.messen = 2;
  } else {
    z.messung = T("Abstand ") + messtext(z.mess_p, z.punkt);
    z.messen = 0;
  }
  auffrischen();
}

// Enter in the select mode clicks at the cross-hair.
void auswahl_klick() {
  band_weg();
  bearbeiten::druecken(z.cx, z.cy, z.punkt, kbd::shift_flags() & (kbd::kLeftShift | kbd::kRightShift), false);
  bearbeiten::loslassen();
  auffrischen();
}

// The point q of the tool in use; false when the figure cannot take it
// (nothing changed then). The line takes every point.
void linie_punkt(Punkt q) {
  if (z.schritt == 0) {
    z.p[0] = q;
    z.schritt = 1;
    z.kette = 0;
  } else if (!(q == z.p[0])) {  // a second click on the same point makes nothing
    figur_dazu(zeichnung::linie(z.p[0], q));
    z.p[0] = q;
    ++z.kette;
  }
}

bool rechteck_kreis_punkt(Punkt q) {
  if (z.schritt == 0) {
    z.p[0] = q;
    z.schritt = 1;
    return true;
  }
  std::string t = z.werkzeug == kRechteck ? zeichnung::rechteck(z.p[0], q) : zeichnung::kreis(z.p[0], q);
  if (t.empty()) return false;
  figur_dazu(t);
  z.schritt = 0;
  return true;
}

bool bogen_punkt(Punkt q) {
  if (z.schritt == 0) {
    z.p[0] = q;
    z.schritt = 1;
  } else if (z.schritt == 1) {
    if (std::hypot(q.x - z.p[0].x, q.y - z.p[0].y) < 0.5) return false;
    z.p[1] = q;
    z.schritt = 2;
  } else {
    std::string t = zeichnung::bogen(z.p[0], z.p[1], q);
    if (t.empty()) return false;
    figur_dazu(t);
    z.schritt = 0;
  }
  return true;
}

void punkt_setzen() {
  if (e.art != Einpassen::kNein) {
    passpunkt_setzen();
    return;
  }
  z.messung.clear();
  if (z.messen != 0) {
    messpunkt();
    return;
  }
  if (z.werkzeug == kAuswahl) {
    auswahl_klick();
    return;
  }
  const Punkt q = z.punkt;
  bool gesetzt = true;
  if (z.werkzeug == kLinie) linie_punkt(q);
  else if (z.werkzeug == kRechteck || z.werkzeug == kKreis) gesetzt = rechteck_kreis_punkt(q);
  else if (z.werkzeug == kBogen) gesetzt = bogen_punkt(q);
  if (!gesetzt) {
    con::bell();
    return;
  }
  auffrischen();
}

// The one line a step added, if that is all it did.
bool eine_linie(const verlauf::Schritt* s, zeichnung::Figur* f) {
  if (!s || s->aenderungen.size() != 1) return false;
  const verlauf::Aenderung& a = s->aenderungen[0];
  if (a.vorher.da || !a.nachher.da || a.nachher.art != zeichnung::Art::kLinie) return false;
  *f = zeichnung::figur(a.nachher);
  return true;
}

Punkt hundertstel(double x_mm, double y_mm) { return {std::round(x_mm * 100), std::round(y_mm * 100)}; }

// Undo: the last step is taken back, and the screen is mended where it
// changed. A line of the chain in progress gives the chain its start back.
void zuruecknehmen() {
  band_weg();
  const verlauf::Schritt* s = bearbeiten::rueckgaengig(z.werkzeug == kAuswahl);
  if (!s) {
    con::bell();
    auffrischen();
    return;
  }
  zeichnung::Figur f;
  if (z.werkzeug == kLinie && z.schritt == 1 && z.kette > 0 && eine_linie(s, &f) &&
      hundertstel(f.n[2], f.n[3]) == z.p[0]) {
    z.p[0] = hundertstel(f.n[0], f.n[1]);
    --z.kette;
  }
  punkt_auf_kreuz();
  auffrischen();
}

// Redo: the step undone last is done again; a line of the chain in
// progress takes the chain on to its end again.
void wiederholen() {
  band_weg();
  const verlauf::Schritt* s = bearbeiten::wiederholen(z.werkzeug == kAuswahl);
  if (!s) {
    con::bell();
    auffrischen();
    return;
  }
  zeichnung::Figur f;
  if (z.werkzeug == kLinie && z.schritt == 1 && eine_linie(s, &f) && hundertstel(f.n[0], f.n[1]) == z.p[0]) {
    z.p[0] = hundertstel(f.n[2], f.n[3]);
    ++z.kette;
  }
  punkt_auf_kreuz();
  auffrischen();
}

void werkzeug_waehlen(uint8_t w) {
  if (w != z.werkzeug) {
    if (z.werkzeug == kAuswahl) {
      band_weg();
      bearbeiten::abbrechen();
      bearbeiten::leeren();
    }
    z.werkzeug = w;
    z.schritt = 0;
    z.kette = 0;
    z.messung.clear();
  }
  for (int i = kLinie; i <= kAuswahl; ++i) {
    if (buttons::button_on[i] != (i == w)) buttons::button_redraw[i] = true;
    buttons::button_on[i] = i == w;
  }
  auffrischen();
}

void gitter_schalten(bool on) {
  band_weg();
  z.gitter = on;
  figur::gitter(on);
  if (fangen()) {
    z.punkt = flaeche::snap(z.punkt);
    kreuz_auf_punkt();
  } else {
    punkt_auf_kreuz();
  }
  auffrischen();
}

void fang_schalten(bool on) {
  band_weg();
  z.fang = on;
  if (buttons::button_on[kFangKnopf] != on) {
    buttons::button_on[kFangKnopf] = on;
    buttons::button_redraw[kFangKnopf] = true;
  }
  punkt_auf_kreuz();
  auffrischen();
}

void flaeche_zeichnen() { figur::neu_zeichnen(figur::ansicht_kasten()); }

// ---- the view -----------------------------------------------------------

// The view changed: everything drawn anew in it, the cross-hair's point
// taken anew from where the pointer stands (a zoom at the pointer keeps it),
// and the figure in progress drawn from its points as they lie now.
void ansicht_neu() {
  band_weg();
  flaeche_zeichnen();
  vorlage::platzieren();
  status();
}

void nach_ansicht() {
  punkt_auf_kreuz();
  auffrischen();
}

// Zooms by steps at a pixel of the view.
void zoomen(int schritte, int px, int py) {
  if (!ansicht::zoomen(flaeche::view, schritte, px, py)) {
    if ((schritte > 0 && flaeche::view.stufe == ansicht::kStufen) || (schritte < 0 && flaeche::view.stufe == 0))
      con::bell();
    return;
  }
  ansicht_neu();
  nach_ansicht();
}

void ganz_zeigen() {
  const ansicht::Ansicht was = flaeche::view;
  ansicht::ganz(flaeche::view);
  if (flaeche::view.scale == was.scale && flaeche::view.ox == was.ox && flaeche::view.oy == was.oy) return;
  ansicht_neu();
  nach_ansicht();
}

// Moves the picture by dx, dy pixels.
void verschieben(double dx, double dy) {
  if (!ansicht::schieben(flaeche::view, dx, dy)) return;
  ansicht_neu();
  nach_ansicht();
}

// ---- boxes --------------------------------------------------------------

void maus();

// Back from a box or the name field: the bar as it was, and the mouse as the
// box's last read left it. That read may have seen a click into the
// tracing area after the box was answered (a click that answered it was
// released before the box closed).
void nach_box() {
  leiste_zuruecksetzen();
  bearbeiten::abbrechen();  // a drag the box came between ends without a change
  z.vorher = 0;
  maus();
  auffrischen();
}

int16_t box_breite() { return static_cast<int16_t>(45 * tw(" ")); }

// Texts for the empty lines of a box: the line's number and its text.
using Zeilen = std::vector<std::pair<int, std::string>>;

// Draws them centred on their lines of the open box; a text too long for
// it keeps its end (a path its name).
void zeilen_zeichnen(const Zeilen& zeilen) {
  const boxen::OpenBox& b = boxen::open_box;
  const int room = (b.x2 - b.x1) / tw("D") - 2;
  screen::maus_hide();
  graph::set_color(0);
  for (const auto& [line, text] : zeilen) {
    if (text.empty()) continue;
    std::string t = static_cast<int>(text.size()) > room ? "..." + text.substr(text.size() - (room - 3)) : text;
    graph::out_text_xy(b.x1 + (b.x2 - b.x1 - tw(t)) / 2, b.y1 + line * screen::row_height, t);
  }
  screen::maus_show();
}

// A message box of ZEVANORT.box with one "Ok", texts on its empty lines.
void meldung(const char* number, const Zeilen& zeilen = {}) {
  boxen::boxmeldung(1, "Ok", number, zevanort_box::kFile, box_breite(), static_cast<int16_t>(tw("   Ok   ")),
                    [&] { zeilen_zeichnen(zeilen); });
}
void meldung(const char* number, const std::string& text, int line) { meldung(number, Zeilen{{line, text}}); }

// A box with the buttons first..last of the button table; answers the
// button chosen, 0 after Esc.
uint8_t frage(const char* number, const Zeilen& zeilen, int blanks, uint8_t first, uint8_t last,
              const char* breitester) {
  boxen::boxoeffnen(first, last, number, zevanort_box::kFile, static_cast<int16_t>(blanks * tw(" ")));
  zeilen_zeichnen(zeilen);
  boxen::boxwarten(static_cast<int16_t>(tw(breitester)));
  boxen::boxschliessen();
  return buttons::button_chosen;
}

void knopf(uint8_t i, const char* label, uint8_t hot) {
  boxen::button_label[i] = T(label);
  boxen::button_hotkey[i] = hot;
}

// F1 (or H): the keys, on two pages (boxes 35 and 43): "Ok" ends, "Weiter"
// and "Zurück" turn the page. The window's close ends it as Esc does.
void hilfe() {
  band_weg();
  for (int seite = 1; seite != 0;) {
    knopf(1, "Ok", 1);
    knopf(2, seite == 1 ? "Weiter" : "Zurück", 1);
    boxen::boxoeffnen(1, 2, seite == 1 ? zevanort_box::kTasten : zevanort_box::kTasten2, zevanort_box::kFile,
                      static_cast<int16_t>(52 * tw(" ")));
    boxen::close_button = boxen::kCloseAsEsc;
    boxen::boxwarten(static_cast<int16_t>(tw(T(" Zurück "))));
    boxen::boxschliessen();
    seite = buttons::button_chosen == 2 ? 3 - seite : 0;
  }
  nach_box();
}

// ---- the underlay -------------------------------------------------------

// The side file of the drawing opened when its image is not there: kept
// as it was, so that saving the drawing does not lose it, until the user
// chooses another image or removes the underlay.
bool g_fehlt = false;
vorlagedatei::Inhalt g_fehlt_inhalt;

// What the file dialog lists for an image: the four formats (a host file
// .jpeg or .tiff shows as .JPE or .TIF).
constexpr const char* kBildMuster = "*.PNG;*.JPG;*.JPE;*.TIF;*.BMP";
// The largest coordinate or distance typed, in millimetres.
constexpr double kGrenze = 100000;

// Why an image cannot serve, for its box.
std::string grund(const underlay::Loaded& l) {
  using underlay::Problem;
  switch (l.problem) {
    case Problem::open:
      if (l.dos_error == dos::kFileNotFound || l.dos_error == dos::kPathNotFound) return T("Die Datei ist nicht da.");
      if (l.dos_error == dos::kAccessDenied) return T("Die Datei darf nicht gelesen werden.");
      return T("Die Datei lässt sich nicht öffnen.");
    case Problem::read:
      return T("Die Datei lässt sich nicht lesen.");
    case Problem::no_image:
      return T("Kein Bild im Format PNG, JPEG, TIFF, BMP.");
    case Problem::too_large:
      return T("Zu groß: höchstens 80 Millionen Punkte.");
    case Problem::memory:
      return T("Nicht genug Speicher für das Bild.");
    case Problem::damaged:
      return T("Das Bild ist beschädigt.");
    case Problem::none:
      break;
  }
  return "";
}

// Reads an image, with a box that says so while it lasts; false, after a
// box that names it and says why, when it cannot serve (the underlay before
// stays then).
bool bild_laden(const std::string& pfad, bool fehlt_als_eigene_meldung) {
  boxen::boxoeffnen(1, 0, zevanort_box::kBildLesen, zevanort_box::kFile, box_breite());
  const underlay::Loaded l = vorlage::laden(pfad);
  boxen::boxschliessen();
  if (l.image) return true;
  const bool fehlt =
      l.problem == underlay::Problem::open && (l.dos_error == dos::kFileNotFound || l.dos_error == dos::kPathNotFound);
  if (fehlt && fehlt_als_eigene_meldung) meldung(zevanort_box::kBildFehlt, pfad, 2);
  else meldung(zevanort_box::kBildUnbrauchbar, Zeilen{{2, pfad}, {4, grund(l)}});
  return false;
}

// The folder the run started in (verz.inf's first line), else the
// program directory.
std::string startordner() {
  rt::TextFile f;
  if (rt::text_reset(f, files::kVerzInf) != 0) return dos::current_dir();
  std::string line = rt::text_readln(f);
  rt::text_close(f);
  return line.empty() ? dos::current_dir() : line;
}

void einpassen_beginnen(Einpassen art) {
  e = Passen{};
  e.art = art;
  e.vorher = vorlage::bild_mm;
  z.schritt = 0;
  z.kette = 0;
  vorlage::zeigen = true;
  vorlage::platzieren();
  punkt_auf_kreuz();
}

// After an image is chosen, and from the underlay's box: how to fit it.
void einpassen_fragen() {
  knopf(1, "Punkte", 1);
  knopf(2, "Abstand", 1);
  knopf(3, "Später", 1);
  const uint8_t chosen = frage(zevanort_box::kEinpassen, {}, 45, 1, 3, " Abstand ");
  if (chosen == 1) einpassen_beginnen(Einpassen::kPunkte);
  if (chosen == 2) einpassen_beginnen(Einpassen::kAbstand);
}

// The file dialog over the images; the one chosen becomes the underlay.
void bild_waehlen() {
  // The folder of the underlay, else of the drawing, else of the run.
  const std::string ordner = !vorlage::pfad.empty() ? vorlagedatei::ordner(vorlage::pfad)
                             : !z.geoeffnet.empty() ? vorlagedatei::ordner(z.geoeffnet)
                                                    : startordner();
  std::string initial = dialog::pfad(ordner, kBildMuster);
  if (initial.size() > dialog::kMaxPath) initial = kBildMuster;
  std::string name, dir;
  uint8_t ok = 0;
  dialog::dateidialog(initial, ".PNG", dialog::kOeffnen, name, dir, ok);
  if (ok != 1) return;
  if (!bild_laden(dialog::pfad(dir, name), false)) return;
  g_fehlt = false;
  vorlage::platzieren();
  einpassen_fragen();
}

// "V" and the bar's button: an image, or what to do with the one there.
void vorlage_waehlen() {
  band_weg();
  e = Passen{};  // a registration in progress ends as it stands
  if (!vorlage::da() && !g_fehlt) {
    bild_waehlen();
  } else {
    knopf(1, "Einpassen", 1);
    knopf(2, "Andere", 1);
    knopf(3, "Entfernen", 2);
    knopf(4, "Zurück", 1);
    const std::string name = vorlage::da() ? vorlage::pfad : g_fehlt_inhalt.bild;
    switch (frage(zevanort_box::kVorlage, {{2, name}}, 52, 1, 4, " Entfernen ")) {
      case 1:
        // An image that is not there is fitted when another is chosen.
        if (vorlage::da()) einpassen_fragen();
        else bild_waehlen();
        break;
      case 2:
        bild_waehlen();
        break;
      case 3:
        vorlage::entfernen();
        g_fehlt = false;
        break;
      default:
        break;
    }
  }
  nach_box();
}

// F2: the underlay off and on.
void vorlage_umschalten() {
  if (!vorlage::da()) {  // nothing to show
    con::bell();
    return;
  }
  vorlage::umschalten();
  vorlage::platzieren();
}

// Fits the image to the points so far: a similarity for two, the affine
// map of least squares for more; false when they fit nothing.
bool neu_einpassen() {
  const size_t n = e.punkte.size();
  if (n < 2) return true;
  einpassung::Affin m;
  double rest = 0;
  const bool ok = n == 2 ? einpassung::aehnlich(e.punkte[0], e.punkte[1], &m) : einpassung::affin(e.punkte, &m, &rest);
  if (!ok || !vorlage::setzen(m)) return false;
  e.rest = rest;
  vorlage::platzieren();
  return true;
}

// A click (or Enter) while fitting: the image's point under the cross-hair,
// with its coordinates typed (as the status row shows them), or the points
// of a distance.
void passpunkt_setzen() {
  band_weg();
  const einpassung::Punkt b =
      vorlage::bildpunkt(ansicht::mm_x(flaeche::view, z.cx), ansicht::mm_y(flaeche::view, z.cy));
  if (e.art == Einpassen::kAbstand) {
    if (e.geklickt == 0) {
      e.erster = b;
      e.geklickt = 1;
      auffrischen();
      return;
    }
    const char* const label[] = {"mm"};
    double d = 0;
    if (zahlenfeld::fragen(zevanort_box::kAbstand, 1, label, kGrenze, &d)) {
      einpassung::Affin m;
      if (einpassung::massstab(vorlage::bild_mm, e.erster, b, d, &m) && vorlage::setzen(m)) {
        vorlage::platzieren();
        e = Passen{};
        // Pixels of the image a millimetre, along its rows.
        const double px_mm = 1.0 / std::hypot(m.a, m.d);
        meldung(zevanort_box::kEingepasst,
                T("Maßstab: 1 mm = ") + flaeche::mm_text(std::round(px_mm * 100)) + " Bildpunkte", 2);
      } else {
        meldung(zevanort_box::kUngeeignet);
      }
    }
    nach_box();
    return;
  }
  const char* const labels[] = {"X:", "Y:"};
  double w[2] = {0, 0};
  if (zahlenfeld::fragen(zevanort_box::kKoordinaten, 2, labels, kGrenze, w)) {
    // Typed with Y upwards; the map takes the drawing's y downwards.
    e.punkte.push_back({b, {w[0], flaeche::height_mm - w[1]}});
    if (!neu_einpassen()) {
      e.punkte.pop_back();
      meldung(zevanort_box::kUngeeignet);
    }
  }
  nach_box();
}

// Esc or the right button while fitting: done with two points or more,
// else nothing changed.
void einpassen_ende() {
  band_weg();
  const bool fertig = e.art == Einpassen::kPunkte && e.punkte.size() >= 2;
  const size_t n = e.punkte.size();
  const double rest = e.rest;
  if (!fertig && vorlage::setzen(e.vorher)) vorlage::platzieren();
  e = Passen{};
  punkt_auf_kreuz();
  if (fertig) {
    meldung(zevanort_box::kEingepasst,
            n == 2 ? std::string("2 Passpunkte")
                   : std::to_string(n) + T(" Passpunkte, größte Abweichung ") +
                         flaeche::mm_text(std::round(rest * 100)) + " mm",
            2);
    nach_box();
    return;
  }
  auffrischen();
}

// The underlay of a drawing opened: its side file, and the image it names.
void vorlage_oeffnen(const std::string& drawing) {
  const std::string name = vorlagedatei::name_fuer(drawing);
  vorlagedatei::Inhalt in;
  switch (vorlagedatei::lesen(name, &in)) {
    case vorlagedatei::Ergebnis::fehlt:
      return;
    case vorlagedatei::Ergebnis::defekt:
      meldung(zevanort_box::kVorDefekt, name, 2);
      return;
    case vorlagedatei::Ergebnis::gelesen:
      break;
  }
  const std::string bild = vorlagedatei::aufloesen(in.bild, vorlagedatei::ordner(drawing));
  if (!bild_laden(bild, true)) {
    g_fehlt = true;
    g_fehlt_inhalt = in;
    g_fehlt_inhalt.bild = bild;
    return;
  }
  if (!vorlage::setzen({in.m[0], in.m[1], in.m[2], in.m[3], in.m[4], in.m[5]})) {
    vorlage::entfernen();
    meldung(zevanort_box::kVorDefekt, name, 2);
    return;
  }
  vorlage::zeigen = in.zeigen;
  vorlage::platzieren();
}

// vor.tmp beside zev.tmp: the underlay as it stands, the image by its full
// path (the save program writes it relative to the drawing's folder where
// it can), or the side file whose image was not there as it was read; none
// without an underlay. A write that fails leaves none: the
// drawing itself is saved all the same.
void vorlage_schreiben() {
  if (!vorlage::da() && !g_fehlt) {
    (void)dos::erase(files::kVorTmp);
    return;
  }
  const einpassung::Affin& m = vorlage::bild_mm;
  vorlagedatei::Inhalt in{vorlage::pfad, {m.a, m.b, m.c, m.d, m.e, m.f}, vorlage::zeigen};
  if (!vorlage::da()) in = g_fehlt_inhalt;
  if (vorlagedatei::schreiben(files::kVorTmp, in) != 0) (void)dos::erase(files::kVorTmp);
}

// "Ende": a drawing with changes is left only after a "Ja". The focus
// starts on "Nein", so that Enter keeps the drawing; a close of the window
// while the question is shown is ignored.
void ende() {
  if (verlauf::geaendert()) {
    band_weg();
    boxen::button_label[1] = "Ja";
    boxen::button_label[2] = "Nein";
    boxen::button_hotkey[1] = boxen::button_hotkey[2] = 1;
    boxen::boxoeffnen(1, 2, zevanort_box::kGeaendert, zevanort_box::kFile, box_breite());
    buttons::button_focus = 2;
    boxen::boxwarten(static_cast<int16_t>(tw("  Nein  ")));
    boxen::boxschliessen();
    const uint8_t chosen = buttons::button_chosen;
    if (chosen != 1) {
      nach_box();
      return;
    }
  }
  verlassen();
}

// "Speichern": the name, then zev.tmp and speich.inf, and the end.
void speichern() {
  band_weg();
  const std::string vorgabe = z.geoeffnet.empty() ? "" : namen::name_teil(z.geoeffnet);
  std::string name;
  if (!namensfeld::fragen(vorgabe, &name)) {
    nach_box();
    return;
  }
  g_armed = false;
  zeichnung::schreiben(files::kZevTmp);
  vorlage_schreiben();
  write_line_file(files::kSpeichInf, namen::speich_zeile(name, z.geoeffnet));
  z.fertig = true;
}

// ---- typed points -------------------------------------------------------

// Tab while a point is to be set: its X and Y in mm as the status row shows
// them (origin lower left, Y upwards); for a line's end also its length
// and angle from the last point, for a circle's point its radius. Enter
// sets the point; a point beyond the area is refused (the bell, and the
// cursor in the field to mend).
void genau() {
  if (e.art != Einpassen::kNein || (z.werkzeug == kAuswahl && z.messen == 0)) {
    con::bell();
    return;
  }
  band_weg();
  const bool linie = z.messen == 0 && z.werkzeug == kLinie && z.schritt == 1;
  const bool kreis = z.messen == 0 && z.werkzeug == kKreis && z.schritt == 1;
  const std::string laenge = T("Länge:");
  const zahlenfeld::Zeile zeilen[2] = {{{"X:", "Y:"}},
                                       {{linie ? laenge.c_str() : "Radius:", linie ? "Winkel:" : nullptr}}};
  const Punkt a = z.p[0];
  auto punkt_aus = [&](int r, const double* w) -> Punkt {
    if (r == 0) return {std::round(w[0] * 100), flaeche::datei_y(std::round(w[1] * 100))};
    if (kreis) return {a.x + std::round(w[0] * 100), a.y};
    const double rad = w[1] * kPi / 180.0;
    return {std::round(a.x + w[0] * 100 * std::cos(rad)), std::round(a.y - w[0] * 100 * std::sin(rad))};
  };
  auto pruefen = [&](int r, const double* w) -> int {
    if (r == 1 && !(std::round(w[0] * 100) > 0)) return 0;  // no length, no radius
    const Punkt p = punkt_aus(r, w);
    if (r == 1 && kreis) return -1;  // its point may lie beyond the area
    const Punkt auf = flaeche::auf_flaeche(p);
    if (r == 0 && !(auf.x == p.x)) return 0;
    if (r == 0 && !(auf.y == p.y)) return 1;
    if (!(auf == p) || p == a) return 0;
    return -1;
  };
  double w[4] = {0, 0, 0, 0};
  const char* box = linie ? zevanort_box::kGenauLinie : kreis ? zevanort_box::kGenauKreis : zevanort_box::kGenau;
  const int r = zahlenfeld::fragen_zeilen(box, zeilen, linie || kreis ? 2 : 1, kGrenze, w, pruefen);
  if (r >= 0) {
    z.punkt = punkt_aus(r, &w[2 * r]);
    z.treffer = {};
    kreuz_zeigen();
    maus_auf_kreuz();
    punkt_setzen();
  }
  nach_box();
}

// ---- the loop -----------------------------------------------------------

// An arrow key in the select mode with figures chosen moves them, by a grid
// step while the grid is on, else by a pixel (at least a hundredth of a
// millimetre).
bool auswahl_schieben(int dx, int dy) {
  if (z.werkzeug != kAuswahl || auswahl::anzahl() == 0) return false;
  const double schritt = z.gitter ? flaeche::kGitter : std::max(1.0, std::round(100.0 / flaeche::view.scale));
  band_weg();
  bearbeiten::schieben(dx * schritt, dy * schritt);
  auffrischen();
  return true;
}

void loeschen() {
  band_weg();
  if (z.werkzeug != kAuswahl || !bearbeiten::loeschen()) con::bell();
  auffrischen();
}

void kopieren() {
  if (z.werkzeug != kAuswahl || !bearbeiten::kopieren()) con::bell();
}

// Ctrl-V: the copies with their lower left corner at the cross-hair's
// point, chosen in the select mode.
void einfuegen() {
  band_weg();
  if (e.art != Einpassen::kNein || !bearbeiten::kopiert()) {
    con::bell();
    return;
  }
  if (z.werkzeug != kAuswahl) werkzeug_waehlen(kAuswahl);
  if (!bearbeiten::einfuegen(z.punkt)) con::bell();
  auffrischen();
}

// An arrow key: with Shift it moves the view by a tenth of it, the picture
// the other way (the view goes left: the picture moves right); else it
// moves the figures chosen, or the cross-hair.
void pfeil(int dx, int dy) {
  if (kbd::shift_flags() & (kbd::kLeftShift | kbd::kRightShift))
    verschieben(-dx * flaeche::area_w / 10.0, -dy * flaeche::area_h / 10.0);
  else if (!auswahl_schieben(dx, dy)) kreuz_schieben(dx, dy);
}

// A key and what it does.
struct Befehl {
  uint8_t taste;
  void (*tun)();
};

// The keys with a scan code alone.
const Befehl kSondertasten[] = {
    {screen::kLeft, [] { pfeil(-1, 0); }},
    {screen::kRight, [] { pfeil(1, 0); }},
    {screen::kUp, [] { pfeil(0, -1); }},
    {screen::kDown, [] { pfeil(0, 1); }},
    {kbd::kDel, loeschen},
    {kF1, hilfe},
    {kF2, vorlage_umschalten},
};

// The keys with a character; a letter by its capital.
const Befehl kTasten[] = {
    {'L', [] { werkzeug_waehlen(kLinie); }},
    {'R', [] { werkzeug_waehlen(kRechteck); }},
    {'K', [] { werkzeug_waehlen(kKreis); }},
    {'B', [] { werkzeug_waehlen(kBogen); }},
    {'A', [] { werkzeug_waehlen(kAuswahl); }},
    {'M', messen_beginnen},
    {screen::kBackspace, zuruecknehmen},
    {kStrgZ, zuruecknehmen},
    {kStrgY, wiederholen},
    {kStrgC, kopieren},
    {kStrgV, einfuegen},
    {screen::kTab, genau},
    {screen::kEnter, punkt_setzen},
    {' ', punkt_setzen},
    {screen::kEsc, abbrechen},
    {'H', hilfe},
    {'+', [] { zoomen(1, z.cx, z.cy); }},
    {'-', [] { zoomen(-1, z.cx, z.cy); }},
    {'0', ganz_zeigen},
};

// The hot keys of Gitter, OFang, Vorlage, Speichern and Ende: they stay in
// screen::key for their buttons.
constexpr std::string_view kKnopftasten = "VGOSE";

// A small letter as its capital, any other key as it is.
uint8_t gross(uint8_t k) { return k >= 'a' && k <= 'z' ? static_cast<uint8_t>(k - 'a' + 'A') : k; }

// Runs the key's entry of the table; false when it has none.
bool ausfuehren(const Befehl* tabelle, size_t n, uint8_t taste) {
  for (size_t i = 0; i < n; ++i)
    if (tabelle[i].taste == taste) {
      tabelle[i].tun();
      return true;
    }
  return false;
}

void taste() {
  using namespace screen;
  const uint8_t k = key;
  // While figures or a frame are dragged, only Esc counts.
  if (bearbeiten::zug() != bearbeiten::Zug::kNichts && k != kEsc) {
    if (k == 0) take_scan_code();
    key = kNoKey;
    con::bell();
    return;
  }
  if (k == 0) {
    take_scan_code();
    (void)ausfuehren(kSondertasten, std::size(kSondertasten), key);
  } else if (kKnopftasten.find(static_cast<char>(gross(k))) != std::string_view::npos) {
    return;
  } else if (!ausfuehren(kTasten, std::size(kTasten), gross(k))) {
    con::bell();
  }
  key = kNoKey;
}

// The pointer presses the button (strictly inside, the left button only).
bool gedrueckt(const Knopf& k) {
  return screen::maus_buttons == 1 && k.x < screen::maus_x && screen::maus_x < k.x + k.w &&
         leiste.knopf_y < screen::maus_y && screen::maus_y < leiste.knopf_y + leiste.knopf_h;
}

// One button of the bar, with the icons the toolkit does not draw. A button
// the pointer does not press runs with the mouse driver out of sight.
void knopf_laufen(uint8_t i, bool pressed) {
  const Knopf& k = leiste.knopf[i];
  const bool radio = i <= kAuswahl;
  const bool draws = pressed || buttons::button_redraw[i];
  const bool no_maus = screen::no_maus;
  const uint16_t held = screen::maus_buttons;
  if (!pressed) {
    screen::no_maus = true;
    screen::maus_buttons = 0;
  }
  buttons::button(i, i <= kFangKnopf ? 1 : 0, radio ? 1 : 0, radio ? kLinie : 0, radio ? kAuswahl : 0, k.x,
                  leiste.knopf_y, k.w, leiste.knopf_h, k.icon, k.label, k.hot);
  if (!pressed) {
    screen::no_maus = no_maus;
    screen::maus_buttons = held;
  }
  if (i == kBogen && draws) bogen_icon(k);
  if (i == kAuswahl && draws) auswahl_icon(k);
  if ((i == kZurueckKnopf || i == kWiederKnopf) && draws) pfeil_icon(k, i == kZurueckKnopf);
  if ((i == kGitterKnopf || i == kFangKnopf) && draws && buttons::button_on[i]) gedrueckt_zeichnen(k);
}

// What the button chosen in the bar does.
void knopf_gewaehlt(uint8_t chosen) {
  switch (chosen) {
    case kLinie:
    case kRechteck:
    case kKreis:
    case kBogen:
    case kAuswahl:
      werkzeug_waehlen(chosen);
      break;
    case kGitterKnopf:
      gitter_schalten(buttons::button_on[kGitterKnopf]);
      break;
    case kFangKnopf:
      fang_schalten(buttons::button_on[kFangKnopf]);
      break;
    case kZurueckKnopf:
      zuruecknehmen();
      break;
    case kWiederKnopf:
      wiederholen();
      break;
    case kVorlageKnopf:
      vorlage_waehlen();
      break;
    case kSpeichernKnopf:
      speichern();
      break;
    case kEndeKnopf:
      ende();
      break;
    default:
      break;
  }
}

// One pass over the bar's buttons. A button the pointer presses runs as the
// toolkit runs it, waiting for the release. Every other call (a redraw, a
// hot key) runs with the mouse driver out of the toolkit's sight: the
// wait for the release that follows every drawing reads the mouse, and such
// a read would take a click meant for the tracing area. A hot key waits for
// its button: a button that only redraws would clear it on the way.
void knoepfe() {
  buttons::button_chosen = 0;
  uint8_t pending = screen::key;
  // A button due to be drawn only draws in its pass and takes no hot key:
  // with a key waiting they are drawn first, so that the key reaches its
  // button (a key typed while a box closes, say).
  bool due = false;
  for (uint8_t i = 1; i <= kKnoepfe; ++i) due = due || buttons::button_redraw[i];
  for (int pass = due && pending != screen::kNoKey ? 0 : 1; pass <= 1; ++pass) {
    for (uint8_t i = 1; i <= kKnoepfe; ++i) {
      screen::key = pass == 0 ? screen::kNoKey : pending;
      // The tools take their clicks in maus(), so that the arc's own icon
      // is drawn with its button at once.
      knopf_laufen(i, pass == 1 && i > kAuswahl && gedrueckt(leiste.knopf[i]));
      if (buttons::button_chosen == i) pending = screen::kNoKey;
    }
  }
  // The bar keeps no keyboard focus: Enter sets a point.
  if (buttons::button_focus != 0) {
    buttons::button_redraw[buttons::button_focus] = true;
    buttons::button_focus = 0;
  }
  const uint8_t chosen = buttons::button_chosen;
  buttons::button_chosen = 0;
  screen::key = screen::kNoKey;
  z.vorher = screen::maus_buttons;
  knopf_gewaehlt(chosen);
}

// The pointer drags the view: the middle button, or the right one with
// Shift or Ctrl held (the right button alone ends a chain of lines).
bool ziehtaste_rechts() { return kbd::shift_flags() & (kbd::kLeftShift | kbd::kRightShift | kbd::kCtrl); }

// The pointer as maus() sees it in one call.
struct Zeiger {
  int x = 0, y = 0;
  bool in_ansicht = false;     // over the tracing area
  bool bewegt = false;         // moved since the last call
  uint16_t b = 0, vorher = 0;  // its buttons now and at the last call
  bool gedrueckt(uint16_t knopf) const { return (b & knopf) && !(vorher & knopf); }
  bool losgelassen(uint16_t knopf) const { return !(b & knopf) && (vorher & knopf); }
};

// A drag of the view goes on while its button is held: true while it does.
bool ansicht_weiterziehen(const Zeiger& m) {
  if (!z.zieht) return false;
  if (!(m.b & z.zieht)) {
    z.zieht = 0;
    return false;
  }
  const int dx = m.x - z.zieh_x, dy = m.y - z.zieh_y;
  z.zieh_x = m.x;
  z.zieh_y = m.y;
  if (m.in_ansicht) {
    z.cx = m.x;
    z.cy = m.y;
  }
  if ((dx != 0 || dy != 0) && ansicht::schieben(flaeche::view, dx, dy)) ansicht_neu();
  if (m.bewegt) nach_ansicht();
  return true;
}

// The cross-hair follows the pointer over the area (Shift pressed or let
// go turns ortho on or off where it stands), and the wheel zooms there.
void kreuz_folgen(const Zeiger& m, bool shift) {
  const bool ortho_vorher = ortho();
  z.shift = shift;
  if (m.in_ansicht && (m.bewegt || ortho() != ortho_vorher)) {
    z.cx = m.x;
    z.cy = m.y;
    punkt_auf_kreuz();
    bearbeiten::ziehen(m.x, m.y, z.punkt);
    auffrischen();
  }
  if (m.in_ansicht && screen::maus_rad != 0) {
    z.cx = m.x;
    z.cy = m.y;
    zoomen(-screen::maus_rad, m.x, m.y);  // a turn up (negative) zooms in
  }
}

// A drag of the view begins with its button pressed over the area: true
// when one did.
bool ansicht_ziehen_beginnen(const Zeiger& m) {
  if (m.in_ansicht && m.gedrueckt(kMitte)) {
    z.zieht = kMitte;
  } else if (m.in_ansicht && m.gedrueckt(kRechts) && ziehtaste_rechts()) {
    z.zieht = kRechts;
  }
  if (!z.zieht) return false;
  z.zieh_x = m.x;
  z.zieh_y = m.y;
  return true;
}

// The left button pressed: in the select mode it grabs what lies under the
// pointer, else it sets a point; on a tool's button it chooses the tool.
void links_gedrueckt(const Zeiger& m, uint8_t flags) {
  if (m.in_ansicht && z.werkzeug == kAuswahl && z.messen == 0 && e.art == Einpassen::kNein) {
    z.messung.clear();
    band_weg();
    bearbeiten::druecken(m.x, m.y, z.punkt, flags & (kbd::kLeftShift | kbd::kRightShift), flags & kbd::kCtrl);
    punkt_auf_kreuz();  // the object snap leaves out what is dragged
    auffrischen();
  } else if (m.in_ansicht) {
    punkt_setzen();
  }
  for (uint8_t i = kLinie; i <= kAuswahl; ++i)
    if (gedrueckt(leiste.knopf[i])) werkzeug_waehlen(i);
}

void maus() {
  if (screen::no_maus) return;
  Zeiger m;
  m.x = screen::maus_x;
  m.y = screen::maus_y;
  m.in_ansicht = m.x >= 0 && m.y >= 0 && m.x < flaeche::area_w && m.y < flaeche::area_h;
  m.bewegt = m.x != z.maus_x || m.y != z.maus_y;
  z.maus_x = m.x;
  z.maus_y = m.y;
  m.b = screen::maus_buttons;
  m.vorher = z.vorher;
  z.vorher = m.b;

  if (ansicht_weiterziehen(m)) return;
  const uint8_t flags = kbd::shift_flags();
  kreuz_folgen(m, flags & (kbd::kLeftShift | kbd::kRightShift));
  if (ansicht_ziehen_beginnen(m)) return;
  if (m.gedrueckt(kLinks)) links_gedrueckt(m, flags);
  if (m.losgelassen(kLinks) && bearbeiten::zug() != bearbeiten::Zug::kNichts) {
    band_weg();
    bearbeiten::loslassen();
    punkt_auf_kreuz();
    auffrischen();
  }
  if (m.gedrueckt(kRechts)) abbrechen();
}

// oef.inf's line: the drawing to open, or empty (also when there is no
// oef.inf).
std::string oef_zeile() {
  rt::TextFile f;
  if (rt::text_reset(f, files::kOefInf) != 0) return "";
  std::string line = rt::text_readln(f);
  rt::text_close(f);
  return line;
}

// table.inf read as the converters read it; false when it is missing or a
// size gives no page that the vector converters can draw on (1 to 32767
// units of 1/40 mm, so 0.0125 to 819.1875 mm): a size that is not above 0
// or no number at all, or one so large or so small that every figure traced
// would be lost in the conversion.
bool kalibrierung() {
  dos::Handle h;
  if (dos::open(files::kTableInf, dos::OpenMode::Read, &h) != dos::kOk) return false;
  dos::close(h);
  zev_graph::read_tablet_calibration();
  const auto usable = [](double mm) {
    const double units = std::round(mm * 40);
    return units >= 1 && units <= 32767;
  };
  return usable(zev_graph::calibration.width_mm) && usable(zev_graph::calibration.height_mm);
}

// Without a usable table.inf there is nothing to trace on: the message on
// the empty screen, and the end.
void ohne_tabelle() {
  graph::set_fill_style_solid(figur::kFlaeche);
  graph::bar(0, 0, screen::max_x, screen::max_y);
  screen::maus_show();
  meldung(zevanort_box::kKeineTabelle);
  screen::maus_hide();
  graph::close_graph();
}

// The first screen: the area with the drawing, the bar, the cross-hair in
// the middle; over them the message of a drawing that could not be read
// (fehler), or the underlay of the one opened.
void erster_bildschirm(const std::string& oef, int fehler) {
  leiste_anlegen();
  z.cx = flaeche::area_w / 2;
  z.cy = flaeche::area_h / 2;
  punkt_auf_kreuz();
  flaeche_zeichnen();
  leiste_zeichnen();
  screen::maus_show();
  auffrischen();
  if (fehler != 0) {
    knoepfe();  // the bar complete under the box
    band_weg();
    meldung(zevanort_box::kUnlesbar, oef, 2);
    nach_box();
  } else if (!z.geoeffnet.empty()) {
    knoepfe();
    band_weg();
    vorlage_oeffnen(z.geoeffnet);
    nach_box();
  }
}

// Keys, the bar and the mouse in turn until the run ends.
void schleife() {
  while (!z.fertig) {
    // Closing the window is "Ende", with its question when something was
    // drawn; left that way, the run ends.
    if (kbd::take_close()) {
      ende();
      if (z.fertig) kbd::end_by_close();
      if (z.fertig) break;
    }
    screen::poll_key();
    if (screen::key != screen::kNoKey) taste();
    if (z.fertig) break;
    knoepfe();
    if (z.fertig) break;
    screen::maus_read();
    maus();
  }
}

}  // namespace

int main() {
  if (!starten::started_by_launcher()) {
    starten::refuse_start();
    return 0;
  }
  // "?" stands in speich.inf from the start, so that a run that ends any
  // other way than by "Speichern" converts nothing.
  write_line_file(files::kSpeichInf, "?");
  const std::string oef = oef_zeile();
  const bool kalibriert = kalibrierung();

  video::set_title("ZEVANORT - Zeichnen");
  screen::screen_start();
  (void)screen::maus_rad_an();
  // F1 in the name and number fields: the keys, over the field.
  screen::help_show = [] { boxen::boxhilfe(zevanort_box::kTasten, zevanort_box::kFile); };
  flaeche::set_area(screen::max_x + 1, screen::max_y - 2 * screen::row_height + 1, zev_graph::calibration.width_mm,
                    zev_graph::calibration.height_mm);
  if (!kalibriert) {
    ohne_tabelle();
    return 0;
  }

  int fehler = 0;
  if (!oef.empty()) {
    fehler = zeichnung::laden(oef);
    if (fehler == 0) z.geoeffnet = oef;
  }
  g_armed = true;
  dos::exit_chain_add(at_exit);

  erster_bildschirm(oef, fehler);
  schleife();
  screen::maus_hide();
  graph::close_graph();
  return 0;
}
