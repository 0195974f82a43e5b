// The ledger of an emulated disk's free bytes.
#include "platform/dos/disk.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "platform/dos/host.h"
#include "platform/dos/mounts.h"

namespace dos::disk {
namespace {

constexpr int kDriveCount = 26;

// A ledger this process opened: its lock belongs to the open file, so a
// copy of the program (a child of a host tool) opens one of its own.
struct Ledger {
  int fd = -1;
  long owner = 0;
};
Ledger g_ledgers[kDriveCount];

int ledger_of(int n, bool make) {
  Ledger& l = g_ledgers[n];
  const long me = host::process_id();
  if (l.fd >= 0 && l.owner == me) return l.fd;
  if (l.fd >= 0) host::close(l.fd);  // the parent's: it keeps its own
  l.fd = host::open_ledger(mounts::root(n).dir, kLedger, make);
  l.owner = me;
  return l.fd;
}

// "ZEVANORT-FREI total configured free": the disk the ledger was made for,
// and its free bytes now.
bool parse(const std::string& text, uint64_t* total, uint64_t* configured, uint64_t* free) {
  return std::sscanf(text.c_str(), "ZEVANORT-FREI %" SCNu64 " %" SCNu64 " %" SCNu64, total, configured, free) == 3;
}

// The free bytes the ledger holds, for this disk's numbers.
uint64_t read_free(int fd, const mounts::Drive& d) {
  char buf[128] = {};
  uint32_t got = 0;
  host::read_at(fd, buf, sizeof buf - 1, 0, &got);
  uint64_t total = 0, configured = 0, free = 0;
  if (!parse(std::string(buf, got), &total, &configured, &free) || total != d.total || configured != d.configured)
    free = d.configured;  // a new disk, or one of other numbers
  return free;
}

}  // namespace

uint64_t free_now(int n) {
  mounts::Drive& d = mounts::drive(n);
  const int fd = ledger_of(n, false);
  if (fd < 0 || !host::lock_wait(fd)) return d.free;
  const uint64_t free = read_free(fd, d);
  host::unlock(fd);
  return free;
}

void with_free(int n, const std::function<void(uint64_t& free)>& fn) {
  mounts::Drive& d = mounts::drive(n);
  const int fd = ledger_of(n, true);
  if (fd < 0 || !host::lock_wait(fd)) {
    fn(d.free);  // no ledger: this process's own count
    if (d.free > d.total) d.free = d.total;
    return;
  }
  uint64_t free = read_free(fd, d);
  fn(free);
  if (free > d.total) free = d.total;
  char buf[128];
  const int len = std::snprintf(buf, sizeof buf, "ZEVANORT-FREI %" PRIu64 " %" PRIu64 " %" PRIu64 "\n", d.total,
                                d.configured, free);
  host::write_at(fd, buf, static_cast<uint32_t>(len), 0);
  host::truncate(fd, len);
  d.free = free;
  host::unlock(fd);
}

void reset() {
  for (Ledger& l : g_ledgers) {
    if (l.fd >= 0 && l.owner == host::process_id()) host::close(l.fd);
    l = Ledger{};
  }
}

}  // namespace dos::disk
