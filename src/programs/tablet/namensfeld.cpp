#include "programs/tablet/namensfeld.h"

#include "platform/dos/console.h"
#include "platform/graph/graph.h"
#include "programs/tablet/feldkasten.h"
#include "programs/tablet/namen.h"
#include "programs/zevanort_box.h"
#include "ui/fenster.h"
#include "ui/screen.h"

namespace namensfeld {

namespace {

constexpr uint8_t kChars = 33;
// The buttons' hot rectangles, as the text entry answers their clicks.
constexpr uint8_t kSpeichern = screen::kExitHot + 1, kAbbrechen = screen::kExitHot + 2;

fenster::saved_area g_area;

}  // namespace

bool fragen(const std::string& vorgabe, std::string* name) {
  const int H = screen::row_height;
  const feldkasten::Kasten k = feldkasten::oeffnen(g_area, zevanort_box::kNameFrage, 45 * graph::text_width(" "), 6);

  // The field, sunk into the box.
  const int fw = kChars * graph::text_width("D");
  const int16_t fx = static_cast<int16_t>(k.x1 + (k.W - fw) / 2), fy = static_cast<int16_t>(k.y1 + (k.n + 2) * H);
  feldkasten::feld_rahmen(fx, fy, fw);
  screen::hot_clear();
  feldkasten::zwei_knoepfe(k, static_cast<int16_t>(k.y1 + (k.n + 4) * H), "Speichern");

  bool ok = false;
  std::string text = vorgabe;
  // The preset shows selected: the first key typed replaces it.
  bool selected = !vorgabe.empty();
  for (;;) {
    std::string result;
    screen::edit_line(text, fx, fy, kChars, 7, 0, 0, result, selected);
    selected = false;
    const uint8_t e = screen::exit_code;
    if (e == screen::kEsc || e == kAbbrechen) break;
    if ((e == screen::kEnter || e == kSpeichern) && namen::erlaubt(result)) {
      *name = result;
      ok = true;
      break;
    }
    // A name the save dialog would refuse: the bell, and the field stays as
    // typed for correction (the box tells the rule).
    if (e == screen::kEnter || e == kSpeichern) con::bell();
    text = result;
  }
  feldkasten::schliessen(g_area);
  return ok;
}

}  // namespace namensfeld
