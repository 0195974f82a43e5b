// A list file of the file dialog (dat.lst, verz.lst), damaged or not: the
// list unit reads its pages with boxles while the user pages and clicks
// through it. The number of pages the writer recorded, the list's kind and
// the keys and clicks come from the end of the input, the file is the rest. The list must stay
// on the screen and its chosen entry within a short string.
#include <fuzzer/FuzzedDataProvider.h>

#include "platform/graph/graph.h"
#include "support.h"
#include "ui/boxen.h"
#include "ui/listbox.h"
#include "ui/screen.h"

namespace {

// Keys a user gives a list: the cursor keys as PC codes, Enter and Esc.
const std::vector<uint8_t> kKeyTable[] = {{0, 72}, {0, 80}, {0, 73}, {0, 81}, {13}, {27}, {0, 71}, {0, 79}};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_work_dir();
  fuzz::start_screen();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::keep_fuzzer_signals();
  FuzzedDataProvider in(data, size);
  listbox::listbox_reset();
  screen::list_reset();
  const int L = in.ConsumeBool() ? 1 : 2;
  listbox::list_current = static_cast<uint8_t>(L);
  listbox::list_pages[L] = in.ConsumeIntegral<uint8_t>();
  listbox::list_first_page[L] = 1;  // as every caller sets it
  listbox::list_save_under[L] = in.ConsumeBool();
  const uint8_t fixed = in.ConsumeBool();
  listbox::list_x[L] = in.ConsumeIntegralInRange<int16_t>(0, 400);
  listbox::list_y[L] = in.ConsumeIntegralInRange<int16_t>(0, 300);
  // Steps: a key, or a click at a place (press, then release).
  std::vector<uint8_t> keys;
  std::vector<fuzz::MouseState> mouse;
  size_t steps = in.ConsumeIntegralInRange<size_t>(0, 24);
  std::vector<std::pair<int, fuzz::MouseState>> plan;
  for (size_t i = 0; i < steps; ++i) {
    if (in.ConsumeBool()) {
      plan.push_back({in.ConsumeIntegralInRange<int>(0, 7), {}});
    } else {
      fuzz::MouseState m;
      m.x = in.ConsumeIntegralInRange<int>(0, 639);
      m.y = in.ConsumeIntegralInRange<int>(0, 479);
      m.buttons = 1;
      plan.push_back({-1, m});
    }
  }
  std::vector<uint8_t> file = in.ConsumeRemainingBytes<uint8_t>();
  fuzz::put_file("dat.lst", file.data(), file.size());
  listbox::list_file[L] = "dat.lst";

  fuzz::feed_keys({});
  fuzz::feed_mouse({});
  screen::maus_buttons = 0;
  screen::maus_hide();
  listbox::list_open(fixed);
  screen::maus_show();
  for (const auto& [k, m] : plan) {
    if (k >= 0) {
      fuzz::feed_keys(kKeyTable[k]);
      screen::maus_buttons = 0;
    } else {
      fuzz::feed_keys({});
      fuzz::feed_mouse({m});
      screen::maus_read();  // pressed here; the list reads the release
    }
    screen::poll_key();
    listbox::list_poll();
    listbox::list_poll();  // a page change asked for by the last pass
    if (listbox::list_chosen[L].size() > listbox::kChosenLimit) fuzz::fail("chosen entry too long");
    if (screen::list_cursor_row[L] < 1 || screen::list_cursor_row[L] > listbox::list_rows[L])
      fuzz::fail("cursor row " + std::to_string(screen::list_cursor_row[L]) + " outside the list");
  }
  if (listbox::list_save_under[L] && !fixed) listbox::list_close();
  boxen::boxen_reset();
  return 0;
}
