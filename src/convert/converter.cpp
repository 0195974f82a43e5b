// The converter program, run with the driver its main names.
#include "convert/converter.h"

#include <string>

#include "common/files.h"
#include "common/runtime.h"
#include "common/textfile.h"
#include "convert/page.h"
#include "device/adi.h"
#include "device/device.h"
#include "device/pagemem.h"
#include "exchange/zev_graph.h"
#include "launch/starten.h"
#include "platform/dos/console.h"
#include "platform/dos/exitproc.h"

namespace convert {
namespace {

Page g_page;
int16_t g_status = 0;

// Ends a run that converts nothing: the work file that an earlier run left
// (one cut off, or of another drawing) goes first.
[[noreturn]] void refuse(const Converter& c, int code) {
  if (c.work_file) (void)dos::erase(c.work_file);
  dos::halt(code);
}

// The page size of the variant. A size that is not above 0, or a page that
// does not fit 1 .. 32767 units each way, stops the program before the
// device is opened, so no output file is made.
void compute_page_size(const Converter& c) {
  std::string refusal = page_size(c.raster, zev_graph::calibration.width_mm, zev_graph::calibration.height_mm, &g_page);
  if (!refusal.empty()) {
    con::write_line(refusal);
    refuse(c, 2);
  }
}

}  // namespace

void converter_main(const Converter& c) {
  // Module start-up in the order the driver contract needs: page memory, the
  // call module, the kernel (which chains its exit handler), the driver.
  pagemem::mem_module_init();
  adi::adi_module_init();
  device::dev_module_init();
  c.install_driver();

  if (!starten::started_by_launcher()) {
    starten::refuse_start();
    dos::halt(0);
  }
  zev_graph::read_tablet_calibration();
  compute_page_size(c);

  rt::TextFile in;
  int e = rt::text_reset(in, files::kZevTmp);
  if (e != 0) {
    rt::open_failure_report(std::string("Reset von zev.TMP von ") + c.name + " meldet Fehler:", e);
    refuse(c, 0);
  }

  device::Device& dev = device::dev_program();
  device::dev_open(dev, c.raster ? device::kRaster : device::kVector, g_page.width, g_page.height, 0);
  g_status = device::dev_result(dev);
  if (g_status < 0) {
    con::write_line(error_line(g_status));
    con::write_line(device::dev_message_en(g_status));
    con::write_line(device::dev_message_de(g_status));
    refuse(c, 2);
  }

  zev_graph::DrawingRecord rec;
  for (;;) {
    // One pass over the drawing; a raster page in bands takes one per band.
    do {
      zev_graph::read_drawing_record(in, 255, &rec);
      draw_record(dev, g_page, rec);
    } while (!rt::text_eof(in));
    g_status = device::dev_result(dev);
    if (g_status < 0) {
      con::write_line(error_line(g_status));
      con::write_line(device::dev_message_de(g_status));
      dos::halt(3);
    }
    device::dev_end_page(dev);
    if (device::dev_done(dev)) break;
    rt::text_rewind(in);
  }
  device::dev_close(dev);
  rt::text_close(in);
  dos::halt(0);
}

}  // namespace convert
