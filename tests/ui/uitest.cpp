/*
 * Runs the toolkit inside the test process or as a separate program, and turns what it drew into
 * values a test can compare. In the process, start_headless comes first, and feed_keys then puts a
 * queue in place of the keyboard. A separate program gets its input from a script file that drive
 * writes with pauses. Screenshots go through read_png into RGB triples, which compare_golden
 * checks pixel by pixel.
 */
#include "ui/uitest.h"

#include <png.h>

#include <cstdlib>
#include <filesystem>

#include "platform/input/keysource.h"
#include "support/progtest.h"
#include "ui/boxen.h"
#include "ui/buttons.h"
#include "ui/fenster.h"
#include "ui/screen.h"

namespace uitest {
namespace {

std::deque<uint8_t> g_keys;

bool fed_pressed() { return !g_keys.empty(); }
// An empty queue answers 27, Esc, so a loop that reads more keys than the test supplied gets a way
// out, and front() is never called on an empty deque.
uint8_t fed_read() {
  if (g_keys.empty()) return 27;
  uint8_t k = g_keys.front();
  g_keys.pop_front();
  return k;
}
// Has static lifetime because feed_keys hands out its address.
const kbd::KeySource kFed{fed_pressed, fed_read};

}  // namespace

// The environment and the module resets must come before screen_start, which starts from them.
// Recording is switched off and emptied last, so a test that turns it on sees only its own
// drawing.
void start_headless(const char* mode) {
  setenv("ZEVANORT_VIDEO", "headless", 1);
  setenv("ZEVANORT_GRAPHICS", mode, 1);
  unsetenv("ZEVANORT_SCRIPT");
  kbd::close_reset();
  screen::screen_reset();
  fenster::fenster_reset();
  boxen::boxen_reset();
  buttons::buttons_reset();
  screen::screen_start();
  g_keys.clear();
  graph::record(false);
  graph::clear_recorded();
}

// Call it after start_headless, which empties the queue. Keys left from an earlier call are
// replaced, not added to.
void feed_keys(const std::vector<uint8_t>& keys) {
  g_keys.assign(keys.begin(), keys.end());
  kbd::set_key_source(&kFed);
}

// The box text counts its lines from 1, so index count is still a line.
std::vector<std::string> box_lines() {
  std::vector<std::string> v;
  for (int i = 1; i <= boxen::box_text.count; ++i) v.push_back(boxen::box_text.lines[i]);
  return v;
}

std::vector<graph::Op> ops(const std::string& name) {
  std::vector<graph::Op> out;
  for (const graph::Op& op : graph::recorded())
    if (op.name == name) out.push_back(op);
  return out;
}

// The format must be set before PNG_IMAGE_SIZE, which works out the buffer from it: three bytes a
// pixel, 921600 for 640 x 480. If the file cannot be opened as a PNG, img stays untouched.
bool read_png(const std::string& path, Image* img) {
  png_image im{};
  im.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&im, path.c_str())) return false;
  im.format = PNG_FORMAT_RGB;
  img->w = static_cast<int>(im.width);
  img->h = static_cast<int>(im.height);
  img->rgb.assign(PNG_IMAGE_SIZE(im), 0);
  bool ok = png_image_finish_read(&im, nullptr, img->rgb.data(), 0, nullptr) != 0;
  png_image_free(&im);
  return ok;
}

std::string compare_golden(const std::string& shot, const std::string& folder, const std::string& golden_name) {
  std::string golden = zevtest::source_dir() + "/tests/" + folder + "/golden/" + golden_name;
  const char* update = std::getenv("ZEV_UPDATE_GOLDEN");
  // The copy is made before the comparison, which then reads the new golden file.
  if (update && std::string(update) == "1") {
    std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
    std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing);
  }
  Image a, b;
  if (!read_png(shot, &a)) return "no screenshot " + shot;
  if (!read_png(golden, &b)) return "no golden file " + golden;
  if (a.w != b.w || a.h != b.h)
    return "size " + std::to_string(a.w) + "x" + std::to_string(a.h) + " against " + std::to_string(b.w) + "x" +
           std::to_string(b.h);
  size_t differ = 0, first = 0;
  for (size_t i = 0; i < a.rgb.size(); i += 3) {
    if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) {
      // A pixel counts once however many of its channels differ. first is a pixel index: 1285 at
      // width 640 is reported as (5, 2).
      if (differ++ == 0) first = i / 3;
    }
  }
  if (differ == 0) return "";
  // Keep the new shot beside the build for a look.
  std::string keep = std::filesystem::current_path().string() + "/new_" + golden_name;
  std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
  return std::to_string(differ) + " pixels differ from " + golden + ", the first at (" + std::to_string(first % a.w) +
         ", " + std::to_string(first / a.w) + "); new shot in " + keep;
}

zevtest::RunResult drive(const std::string& program, const zevtest::TempDir& dir, const std::vector<std::string>& args,
                         const std::string& script, int pause_ms) {
  const std::string pause = "wait " + std::to_string(pause_ms) + "\n";
  std::string paced = pause;
  // "a\nb" becomes wait, a, wait, b, wait. A last line without a newline still counts, as substr
  // stops at the end of the string.
  for (size_t p = 0; p < script.size();) {
    size_t e = script.find('\n', p);
    paced += script.substr(p, e - p) + "\n" + pause;
    p = e == std::string::npos ? script.size() : e + 1;
  }
  dir.write("s.txt", paced);
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  return zevtest::run(argv, dir.path(), "", zevtest::headless_env(dir.file("s.txt")));
}

}  // namespace uitest
