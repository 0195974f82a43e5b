// The device kernel: the page's life, the bands of a raster page, the status.
#include "device/device.h"

#include "common/runtime.h"
#include "platform/dos/cp437.h"
#include "platform/dos/exitproc.h"
#include "platform/dos/heap.h"
#include "platform/input/keyboard.h"

namespace device {
namespace {

int16_t vector_start(Device& d) { return adi::adi_vector_start(*d.call); }
// Reads the size from the state, so dev_open has to store width and height before it calls start.
int16_t raster_start(Device& d) { return adi::adi_raster_start(*d.call, d.s.width, d.s.height); }

// A vector page has no bands to send, so ending it needs no work.
void vector_end_page(Device&) {}

void raster_end_page(Device& d);

// Clearing the open flag keeps a second close from sending another end call to the driver.
void vector_close(Device& d) {
  if (d.s.open) adi::adi_vector_end(*d.call);
  d.s.open = false;
}

// The size is kept beside the pointer because the heap needs both to take the block back. Both are
// cleared, so calling this again does nothing.
void release_extent(Device& d) {
  if (d.s.extent) heap::release(d.s.extent, d.s.extent_size);
  d.s.extent = nullptr;
  d.s.extent_size = 0;
}

void raster_close(Device& d) {
  if (d.s.open) {
    adi::adi_raster_end(*d.call);
    release_extent(d);
  }
  // Outside the open test, so page memory is given back even when the page is already closed.
  pagemem::mem_release(*d.mem);
  d.s.open = false;
}

// The two tables are what separates vector from raster: the dev_ calls go through whichever one
// dev_open chose. Entries are matched by position, so both must follow the field order of Ops.
const detail::Ops kVectorOps = {vector_start,      detail::vec_line,       detail::vec_move_to, detail::vec_line_to,
                                detail::vec_pixel, detail::vec_line_style, vector_end_page,     vector_close};
const detail::Ops kRasterOps = {raster_start,      detail::ras_line,       detail::ras_move_to, detail::ras_line_to,
                                detail::ras_pixel, detail::ras_line_style, raster_end_page,     raster_close};

// Band number b (from 1) becomes the band being painted.
void set_band(detail::State& g, int16_t b) {
  // With 300 lines per band on a page of 1000, band 4 starts at 900; its end, 1199, is cut to 999.
  // The sums are 32 bits wide because the uncut end can pass 32767.
  int32_t first = static_cast<int32_t>(b - 1) * g.lines_per_band;
  int32_t last = first + g.lines_per_band - 1;
  if (last > g.height - 1) last = g.height - 1;
  g.band_first = g.band_offset = rt::sat16(first);
  g.band_last = rt::sat16(last);
}

bool stop_key(const Device& d) {
  if (!d.keys_stop_band || !kbd::key_pressed()) return false;
  // Reading takes the key out of the buffer, so a key other than the two stop keys is dropped.
  uint8_t k = kbd::read_key();
  return k == 3 || k == 27;  // Ctrl-C or Esc
}

void raster_end_page(Device& d) {
  detail::State& g = d.s;
  // A band that starts below the lowest line drawn carries no ink, nor does
  // any band after it: skip it. The band holding the lowest line is sent.
  if (g.band_number > 1 && g.band_first > g.lowest) {
    // The skipped band still counts, otherwise dev_done would never become true. next_line stays
    // put, since no line went to the driver.
    ++g.band_number;
    if (!dev_done(d)) set_band(g, g.band_number);
    return;
  }
  // Two limits: the lines page memory holds, and the end of the band. The last band of 900 to 999
  // sends 100 lines although the memory has room for 300.
  for (int32_t i = 0; i < g.lines_per_band && g.band_first + i <= g.band_last; ++i) {
    if (stop_key(d)) {
      adi::adi_raster_abort(*d.call);
      // Leaves only the sending loop; the band is still counted as finished below.
      break;
    }
    // The first number restarts at 0 in each band and picks the line in page memory; the second
    // runs on through the whole page.
    adi::adi_raster_line(*d.call, static_cast<int16_t>(i), g.next_line);
    ++g.next_line;
  }
  ++g.band_number;
  if (dev_done(d)) return;
  // The caller draws the whole drawing again for the next band, so the ink of the band just sent
  // has to go first, or it would show up in the next one.
  pagemem::mem_clear(*d.mem);
  set_band(g, g.band_number);
  g.thickness_in_use = 1;
}

// Covers a program that ends without reaching dev_close. It frees the page memory of the program's
// device only, not that of a device set up with dev_init.
void exit_handler() { pagemem::mem_release(pagemem::mem_program()); }

}  // namespace

Device& dev_program() {
  static Device d = [] {
    Device p;
    p.mem = &pagemem::mem_program();
    p.call = &adi::adi_program();
    // A table is set from the beginning, so a dev_ call before dev_open still finds functions to
    // call.
    p.ops = &kVectorOps;
    return p;
  }();
  return d;
}

void dev_init(Device& d, pagemem::PageMemory* mem, adi::CallModule* call) {
  d.mem = mem;
  d.call = call;
  // The call module must read raster lines from the same page memory that this device paints into.
  call->mem = mem;
  dev_reset(d);
}

void dev_reset(Device& d) {
  // Must come before the state is replaced, as the new state would lose the only pointer to the
  // block.
  release_extent(d);
  d.s = detail::State{};
  d.ops = &kVectorOps;
}

void dev_module_init() {
  dev_reset(dev_program());
  dos::exit_chain_add(exit_handler);
}

// Opens in stages: state, driver start, then for raster the extent block, page memory and first
// band. A stage that fails stores its code in the status and returns, so the caller has to ask
// dev_result before drawing.
void dev_open(Device& d, uint8_t mode, int16_t width, int16_t height, uint8_t rotated) {
  dev_reset(d);
  detail::State& g = d.s;
  // Any mode other than kVector is taken as raster.
  g.mode = mode == kVector ? kVector : kRaster;
  d.ops = g.mode == kVector ? &kVectorOps : &kRasterOps;
  g.open = true;
  g.width = width;
  g.height = height;
  g.rotated = rotated != 0;
  // A page needs at least one unit each way; the driver is not started.
  if (width < 1 || height < 1) {
    g.status = kGeneric;
    return;
  }
  g.status = d.ops->start(d);
  // A vector page is ready once its driver has started; all that follows is for raster bands.
  if (g.status != 0 || g.mode == kVector) return;

  // Eight dots to a byte, rounded up: 300 dots need 307 / 8 = 38 bytes.
  uint16_t bytes_per_line = static_cast<uint16_t>((static_cast<int32_t>(width) + 7) / 8);
  // Four bytes for each line of the whole page, not just of one band: 212 lines take 848 bytes.
  uint32_t extent_bytes = static_cast<uint32_t>(height) * 4;
  uint32_t avail = heap::max_avail();
  if (extent_bytes > avail) {
    g.status = kNoFillMemory;
    return;
  }
  if (extent_bytes < avail) {
    g.extent = heap::get(extent_bytes);
    // The size is recorded only when the block was obtained; otherwise the pointer stays null and
    // opening goes on.
    if (g.extent) g.extent_size = extent_bytes;
  }
  pagemem::mem_init(*d.mem, bytes_per_line, height);
  if (pagemem::mem_error(*d.mem) != 0) {
    g.status = kMemoryUnit;
    return;
  }
  int16_t lines = pagemem::mem_lines(*d.mem);
  // A page that fits in memory completely becomes a single band.
  g.lines_per_band = lines < height ? lines : height;
  if (g.lines_per_band <= 0) {
    g.lines_per_band = 0;
    g.status = kNoMemory;
    return;
  }
  // Rounded up so that a partly filled last band counts: 1000 lines at 300 per band give 1299 /
  // 300 = 4.
  g.band_count = static_cast<int16_t>((height + g.lines_per_band - 1) / g.lines_per_band);
  pagemem::mem_clear(*d.mem);
  g.band_offset = 0;
  g.band_first = 0;
  g.band_last = static_cast<int16_t>(g.lines_per_band - 1 < height - 1 ? g.lines_per_band - 1 : height - 1);
  g.clip_x1 = 0;
  g.clip_y1 = 0;
  // The clip limits are inclusive, hence the minus one: a width of 300 ends at 299.
  g.clip_x2 = static_cast<int16_t>(width - 1);
  g.clip_y2 = static_cast<int16_t>(height - 1);
  g.clip_on = false;
}

// Reading the status also clears it, so a second call answers 0. Callers keep the value if they
// need it for both the test and the message.
int16_t dev_result(Device& d) {
  int16_t s = d.s.status;
  d.s.status = 0;
  return s;
}

// A code without a text gives an empty string. The German list differs: it has no text for -1 but
// adds -15 and -20 to -24.
std::string dev_message_en(int16_t code) {
  switch (code) {
    case 0:
      return "No error";
    case -1:
      return "BGI graphics not installed";
    case -2:
      return "ADI driver not detected";
    case -3:
      return "ADI Driver error";
    case -4:
      return "Memory unit error (not enough heap)";
    case -5:
      return "Not enough memory";
    case -6:
      return "Out of memory in scan fill";
    case -7:
      return "Out of memory in flood fill";
    case -8:
      return "Font file not found";
    case -9:
      return "Not enough memory to load font";
    case -10:
      return "Invalid graphics mode for selected driver";
    case -11:
      return "Graphics error (generic error)";
    case -12:
      return "Graphics I/O error";
    case -13:
      return "Invalid font file";
    case -14:
      return "Invalid font number";
    default:
      return "";
  }
}

std::string dev_message_de(int16_t code) {
  switch (code) {
    case 0:
      return T("Fehlerfreie Ausführung");
    case -2:
      return T("ADI Treiber nicht gefunden");
    case -3:
      return T("ADI-Treiber meldet einen Fehler");
    case -4:
      return T("Memory Unit Fehler (nicht genügend heap)");
    case -5:
      return T("Nicht genug Speicher");
    case -6:
      return T("Nicht genug Speicher für gefüllte Objekte");
    case -7:
      return T("Nicht genug Speicher für Fülloperation");
    case -8:
      return T("Zeichensatz-Datei nicht gefunden");
    case -9:
      return T("Nicht genug Speicher für Zeichensatz");
    case -10:
      return T("Grafikmodus wird vom Treiber nicht unterstützt");
    case -11:
      return T("Nicht näher klassifizierbarer Fehler");
    case -12:
      return T("Fehler bei Daten-Ein-/Ausgabe");
    case -13:
      return T("Zeichensatz-Datei ungültig");
    case -14:
      return T("Kennziffer für Zeichensatz nicht definiert");
    case -15:
      return T("Kein gültiger Fontfile-Name angegeben");
    case -20:
      return T("Allgemeiner Druckerfehler");
    case -21:
      return T("Drucker nicht eingeschaltet");
    case -22:
      return T("Kein Papier im Drucker");
    case -23:
      return T("Drucker ist Offline");
    case -24:
      return T("Parallel-Schnittstelle nicht vorhanden");
    default:
      return "";
  }
}

void dev_end_page(Device& d) { d.ops->end_page(d); }

// A vector page is done after one pass. A raster page of 4 bands is done when raster_end_page has
// moved band_number on to 5; until then the caller rewinds and draws everything again.
bool dev_done(const Device& d) { return d.s.mode == kVector || d.s.band_number > d.s.band_count; }

void dev_close(Device& d) { d.ops->close(d); }

void dev_move_to(Device& d, int16_t x, int16_t y) { d.ops->move_to(d, x, y); }
void dev_line_to(Device& d, int16_t x, int16_t y) { d.ops->line_to(d, x, y); }
void dev_line(Device& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) { d.ops->line(d, x1, y1, x2, y2); }
void dev_put_pixel(Device& d, int16_t x, int16_t y, int16_t colour) { d.ops->pixel(d, x, y, colour); }
void dev_set_line_style(Device& d, int16_t style, uint16_t pattern, int16_t thickness) {
  d.ops->line_style(d, style, pattern, thickness);
}

BandInfo dev_band_info(const Device& d) {
  const detail::State& g = d.s;
  // Filled by position, so the order here must match the fields of BandInfo.
  return {g.lines_per_band, g.band_count, g.band_number, g.band_first, g.band_last, g.next_line, g.lowest};
}

}  // namespace device
