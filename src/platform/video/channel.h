// The launcher's window and the programs it runs: one window for the whole
// run, as on DOS every program of the chain drew on the same screen.
//
// The launcher holds the window (the window backend) and gives each child
// two inherited descriptors, named in the environment as
// ZEVANORT_WINDOW=<screen>,<channel>:
// - the screen: shared memory (a memfd) that both map, a head and the
//   child's framebuffer (one palette index a pixel), with room behind it for
//   further layers of the picture;
// - the channel: one end of a socket pair of messages (SOCK_SEQPACKET),
//   each a Message below.
//
// The child draws into its own framebuffer as always; when something was
// drawn it copies the framebuffer into the screen and sends kFrame, and it
// copies again only after the launcher answered kFrameTaken, so that
// neither reads what the other writes. The launcher puts the picture into
// its window's framebuffer, where it stays when the child ends, until the
// next program draws. The pointer is drawn by the launcher's window over
// the picture, where its own mouse is, shown while the child shows it.
//
// Input goes the other way: the launcher passes on its window's keys, the
// pointer and its button changes, and the close request. Keys stay the
// launcher's until the child reports them read (kKeysRead): what a program
// did not read when it ended goes to the next one. A close the child did
// not take waits for the next program too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace video::channel {

// The environment variable that names the two descriptors.
inline constexpr const char* kVariable = "ZEVANORT_WINDOW";

inline constexpr uint32_t kMagic = 0x5A455657;  // "ZEVW"
inline constexpr uint32_t kVersion = 1;
inline constexpr int kMaxWidth = 640, kMaxHeight = 480;

// The head of the shared screen, then the framebuffer of width x height
// bytes at kPixelsAt; at kLayerAt, when the child has an underlay under its
// framebuffer, the picture composed with it (0xFFRRGGBB a pixel), which the
// launcher shows as it is.
struct ScreenHead {
  uint32_t magic;
  uint32_t version;
  uint32_t width, height;  // of the launcher's mode
};
inline constexpr size_t kPixelsAt = 4096;
inline constexpr size_t kLayerAt = kPixelsAt + size_t(kMaxWidth) * kMaxHeight;
inline constexpr size_t kLayerBytes = size_t(kMaxWidth) * kMaxHeight * 4;
inline constexpr size_t kScreenBytes = kLayerAt + kLayerBytes;

enum Type : uint32_t {
  // From the child.
  kHello = 1,       // a = width, b = height of its mode, text = its name: graphics started
  kFrame = 2,       // the screen holds a new picture; a = 1: composed with an underlay at kLayerAt
  kPointer = 3,     // a = 1 the pointer is shown, 0 hidden
  kTitle = 4,       // text = the window's title (UTF-8)
  kBell = 5,        // the bell
  kKeysRead = 6,    // a = keys read of those passed on
  kCloseTaken = 7,  // a screen took the close request
  kEndByClose = 8,  // the program ends because of it: the run ends
  kSetPointer = 9,  // a, b = the pointer put there by the program
  kBye = 10,        // graphics closed: nothing more is drawn or read
  // From the launcher.
  kWelcome = 101,     // the window is the child's now
  kRefused = 102,     // another mode: the child opens a window of its own
  kFrameTaken = 103,  // the screen may be written again
  kKeys = 104,        // a = count, text = the keys
  kMouse = 105,       // a, b = pointer, c = buttons; d = 1 a button change
  kClose = 106,       // the window's close request
  kWheel = 107,       // a = the wheel's notches (negative up)
  kShifts = 108,      // a = the shift keys held (INT 16h's bits)
};

struct Message {
  uint32_t type = 0;
  int32_t a = 0, b = 0, c = 0, d = 0;
  char text[108] = {};
};

}  // namespace video::channel
