// The converter program of the driver-based converters: reads table.inf and
// zev.tmp, opens one page on the device kernel, draws every record on it and
// closes it; the one driver linked in writes the output file.
//
// Built once per driver. The build names the driver's header and namespace,
// the kernel mode and the program's name in its messages:
//   ZEV_DRIVER_HEADER  "drivers/dxf.h"     ZEV_DRIVER_NS     drv_dxf
//   ZEV_RASTER         0 (vector) or 1     ZEV_PROGRAM_NAME  "Tamor"
#include <string>

#include "common/numtext.h"
#include "common/runtime.h"
#include "common/textfile.h"
#include "device/adi.h"
#include "device/device.h"
#include "device/pagemem.h"
#include "exchange/zev_graph.h"
#include "launch/starten.h"
#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/dos/exitproc.h"
#include ZEV_DRIVER_HEADER

namespace {

using rt::Real;

constexpr bool kRaster = ZEV_RASTER != 0;

Real g_width_mm = 0, g_height_mm = 0;
int16_t page_width = 0, page_height = 0;
int16_t g_status = 0;

// Device coordinates of a drawing value: the division first, one rounding.
int16_t dev_x(Real v) { return rt::round16(v / g_width_mm * page_width); }
int16_t dev_y(Real v) { return rt::round16(v / g_height_mm * page_height); }

[[noreturn]] void refuse_page(const std::string& message) {
  con::write_line(message);
  dos::halt(2);
}

// The page size of the variant. A size that is not above 0, or a page that
// does not fit 1 .. 32767 units each way, stops the program before the
// device is opened, so no output file is made.
void compute_page_size() {
  if (!(g_width_mm > 0) || !(g_height_mm > 0))
    refuse_page(T("Fehler: Breite und Höhe der Digitizer-Fläche müssen größer als 0 sein"));
  Real w = kRaster ? 300 : rt::round_real(g_width_mm * 40);
  Real h = kRaster ? rt::round_real(g_height_mm / g_width_mm * 300) : rt::round_real(g_height_mm * 40);
  if (!(w >= 1 && w <= 32767 && h >= 1 && h <= 32767)) {
    refuse_page(T("Fehler: Seitengröße ") + rt::int_str(rt::round32(w)) + " x " +
                rt::int_str(rt::round32(h)) + T(" nicht möglich (erlaubt 1 bis 32767 je Richtung)"));
  }
  page_width = static_cast<int16_t>(w);
  page_height = static_cast<int16_t>(h);
}

std::string error_line(int16_t status) { return "Fehler : " + rt::int_str(status) + " aufgetreten!"; }

void draw_record(const zev_graph::DrawingRecord& rec) {
  const Real* n = rec.n;
  if (rec.letter == "R") {
    device::dev_rectangle(dev_x(n[0]), dev_y(n[1]), dev_x(n[2]), dev_y(n[3]));
  } else if (rec.letter == "L") {
    device::dev_line(dev_x(n[0]), dev_y(n[1]), dev_x(n[2]), dev_y(n[3]));
  } else if (rec.letter == "K") {
    device::dev_circle(dev_x(n[0]), dev_y(n[1]), dev_x(n[2]));
  } else if (rec.letter == "B") {
    device::dev_arc(dev_x(n[0]), dev_y(n[1]), rt::round16(n[2]), rt::round16(n[3]), dev_x(rec.r));
  }
}

}  // namespace

int main() {
  // Module start-up in the order the driver contract needs: page memory, the
  // call module, the kernel (which chains its exit handler), the driver.
  pagemem::mem_module_init();
  adi::adi_module_init();
  device::dev_module_init();
  ZEV_DRIVER_NS::install();

  if (!starten::started_by_launcher()) {
    starten::refuse_start();
    dos::halt(0);
  }
  zev_graph::read_tablet_calibration();
  g_width_mm = zev_graph::calibration.width_mm;
  g_height_mm = zev_graph::calibration.height_mm;
  compute_page_size();

  rt::TextFile in;
  int e = rt::text_reset(in, "zev.tmp");
  if (e != 0) {
    rt::open_failure_report(std::string("Reset von zev.TMP von ") + ZEV_PROGRAM_NAME + " meldet Fehler:", e);
    dos::halt(0);
  }

  device::dev_open(kRaster ? device::kRaster : device::kVector, page_width, page_height, 0);
  g_status = device::dev_result();
  if (g_status < 0) {
    con::write_line(error_line(g_status));
    con::write_line(device::dev_message_en(g_status));
    con::write_line(device::dev_message_de(g_status));
    dos::halt(2);
  }

  zev_graph::DrawingRecord rec;
  for (;;) {
    // One pass over the drawing; a raster page in bands takes one per band.
    do {
      zev_graph::read_drawing_record(in, 255, &rec);
      draw_record(rec);
    } while (!rt::text_eof(in));
    g_status = device::dev_result();
    if (g_status < 0) {
      con::write_line(error_line(g_status));
      con::write_line(device::dev_message_de(g_status));
      dos::halt(3);
    }
    device::dev_end_page();
    if (device::dev_done()) break;
    rt::text_rewind(in);
  }
  device::dev_close();
  rt::text_close(in);
  dos::halt(0);
}
