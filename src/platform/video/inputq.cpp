/*
 * Buffers keyboard and mouse input between the side that receives it and the program that polls
 * for it, in one queue guarded by its mutex. Most arrivals notify the condition variable; polls
 * wait on it briefly, while read_key waits until a key comes. For a child program, give_keys moves
 * bytes from keys to given, keys_taken drops those the child has read, and take_back_keys returns
 * the rest.
 */
#include "platform/video/inputq.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/dos/exitproc.h"

namespace video::inq {
namespace {

constexpr int kIdleWaitMs = 20;  // what a poll that finds nothing waits at most
constexpr size_t kMaxKeyBytes = 30;
constexpr size_t kMaxChanges = 64;

struct Change {
  int x, y, buttons;  // where a button went down or up, and the buttons after
};

struct Queue {
  std::mutex m;
  std::condition_variable cv;
  std::deque<uint8_t> keys;
  std::deque<uint8_t> given;                        // passed on to a child, not read yet
  std::deque<Change> changes;                       // not reported yet, oldest first
  int mx = 0, my = 0, buttons = 0;                  // the pointer now
  int wheel = 0;                                    // notches not reported yet
  // The -1 in last_buttons matches no state after reset, so the first mouse_read returns without
  // waiting.
  int last_x = -1, last_y = -1, last_buttons = -1;  // what the last poll reported
  void (*read_hook)() = nullptr;
  uint64_t wakes = 0;  // goes up with each wake-up
} q;

}  // namespace

void reset(int x, int y) {
  std::lock_guard<std::mutex> lock(q.m);
  q.keys.clear();
  q.given.clear();
  q.changes.clear();
  q.mx = x;
  q.my = y;
  q.buttons = 0;
  q.wheel = 0;
  q.last_x = q.last_y = q.last_buttons = -1;
}

void push_key(uint8_t k) {
  std::lock_guard<std::mutex> lock(q.m);
  // Bytes lent to a child still count, so take_back_keys cannot bring keys above the limit. At 30
  // bytes a new key is dropped.
  if (q.keys.size() + q.given.size() < kMaxKeyBytes) q.keys.push_back(k);
  q.cv.notify_all();
}

void push_ext(uint8_t scan) {
  std::lock_guard<std::mutex> lock(q.m);
  // Both bytes go in or neither: with 29 held, this key is dropped though a plain one would fit.
  if (q.keys.size() + q.given.size() + 2 <= kMaxKeyBytes) {
    q.keys.push_back(0);
    q.keys.push_back(scan);
  }
  q.cv.notify_all();
}

void pointer_at(int x, int y) {
  std::lock_guard<std::mutex> lock(q.m);
  q.mx = x;
  q.my = y;
  q.cv.notify_all();
}

void button_change(int x, int y, int buttons) {
  std::lock_guard<std::mutex> lock(q.m);
  q.mx = x;
  q.my = y;
  q.buttons = buttons;
  // When full, the oldest change goes, so the latest button state is still reported.
  if (q.changes.size() >= kMaxChanges) q.changes.pop_front();
  q.changes.push_back({x, y, buttons});
  q.cv.notify_all();
}

void put_pointer(int x, int y) {
  std::lock_guard<std::mutex> lock(q.m);
  // Setting the last report too keeps this move from looking like news to mouse_read.
  q.mx = q.last_x = x;
  q.my = q.last_y = y;
}

void wheel(int notches) {
  std::lock_guard<std::mutex> lock(q.m);
  q.wheel += notches;
  q.cv.notify_all();
}

int take_wheel() {
  std::lock_guard<std::mutex> lock(q.m);
  int n = q.wheel;
  q.wheel = 0;
  return n;
}

void pointer_now(int* x, int* y, int* buttons) {
  std::lock_guard<std::mutex> lock(q.m);
  *x = q.mx;
  *y = q.my;
  *buttons = q.buttons;
}

void forget_changes() {
  std::lock_guard<std::mutex> lock(q.m);
  q.changes.clear();
}

void wake() {
  std::lock_guard<std::mutex> lock(q.m);
  ++q.wakes;
  q.cv.notify_all();
}

bool key_pressed() {
  std::unique_lock<std::mutex> lock(q.m);
  // Comparing with a snapshot lets wake end this wait without any flag to clear.
  const uint64_t wakes = q.wakes;
  if (q.keys.empty())
    q.cv.wait_for(lock, std::chrono::milliseconds(kIdleWaitMs),
                  [&] { return !q.keys.empty() || dos::end_requested() || q.wakes != wakes; });
  return !q.keys.empty();
}

uint8_t read_key() {
  std::unique_lock<std::mutex> lock(q.m);
  while (q.keys.empty()) {
    q.cv.wait_for(lock, std::chrono::milliseconds(100), [] { return !q.keys.empty() || dos::end_requested(); });
    if (q.keys.empty()) {
      lock.unlock();
      // Called unlocked, since the mutex is not recursive and this may lead back into the queue.
      dos::check_end();
      lock.lock();
    }
  }
  uint8_t k = q.keys.front();
  q.keys.pop_front();
  void (*hook)() = q.read_hook;
  lock.unlock();
  if (hook) hook();
  return k;
}

bool can_answer() { return true; }

void mouse_read(int* x, int* y, int* b) {
  std::unique_lock<std::mutex> lock(q.m);
  auto unchanged = [] {
    // Only take_wheel clears wheel; until then polls return at once.
    return q.changes.empty() && q.wheel == 0 && q.mx == q.last_x && q.my == q.last_y && q.buttons == q.last_buttons;
  };
  const uint64_t wakes = q.wakes;
  if (unchanged())
    q.cv.wait_for(lock, std::chrono::milliseconds(kIdleWaitMs),
                  [&] { return !unchanged() || dos::end_requested() || q.wakes != wakes; });
  // One change per call: a press and release between two polls give buttons 1, then 0, each at its
  // own position.
  if (!q.changes.empty()) {
    Change c = q.changes.front();
    q.changes.pop_front();
    *x = c.x, *y = c.y, *b = c.buttons;
  } else {
    *x = q.mx, *y = q.my, *b = q.buttons;
  }
  q.last_x = *x, q.last_y = *y, q.last_buttons = *b;
}

void set_read_hook(void (*hook)()) {
  std::lock_guard<std::mutex> lock(q.m);
  q.read_hook = hook;
}

size_t give_keys(uint8_t* out, size_t max) {
  std::lock_guard<std::mutex> lock(q.m);
  size_t n = 0;
  while (n < max && !q.keys.empty()) {
    out[n++] = q.keys.front();
    q.given.push_back(q.keys.front());
    q.keys.pop_front();
  }
  return n;
}

void keys_taken(size_t n) {
  std::lock_guard<std::mutex> lock(q.m);
  while (n-- > 0 && !q.given.empty()) q.given.pop_front();
}

void take_back_keys() {
  std::lock_guard<std::mutex> lock(q.m);
  // Lent bytes are older, so they go in front: given A, B and keys C become A, B, C.
  q.keys.insert(q.keys.begin(), q.given.begin(), q.given.end());
  q.given.clear();
  q.cv.notify_all();
}

}  // namespace video::inq
