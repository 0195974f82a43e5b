/*
 * Converts one drawing into the wanted formats by feeding each record of a single reading to four
 * kinds of sink: an HPGL text file, a vector page, a raster page and the sheets of the page
 * formats. A Job carries the set of failed formats through the steps, so that one failure drops
 * its own format and the others go on. The sinks are opened before the first record is read and
 * ended after the last. Only a raster page made in bands rewinds the input and draws the records
 * again.
 */
#include "tools/zevconv/unit.h"

#include <memory>

#include "common/numtext.h"
#include "common/textfile.h"
#include "convert/page.h"
#include "device/device.h"
#include "drivers/driver_common.h"
#include "drivers/dxf.h"
#include "drivers/pcx.h"
#include "drivers/ps.h"
#include "drivers/tiff.h"
#include "hpgl/hpgl.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"

namespace zevconv {

// A code without an entry leaves the explanation empty, and the text then ends after the number,
// without a colon.
std::string dos_error_text(int code) {
  const char* what = "";
  switch (code) {
    case dos::kFileNotFound:
      what = "Datei nicht gefunden";
      break;
    case dos::kPathNotFound:
      what = "Pfad nicht gefunden";
      break;
    case dos::kTooManyOpenFiles:
      what = "zu viele offene Dateien";
      break;
    case dos::kAccessDenied:
      what = "Zugriff verweigert";
      break;
    case dos::kInvalidHandle:
      what = "ungültiges Handle";
      break;
    case dos::kInsufficientMemory:
      what = "nicht genug Speicher";
      break;
    case dos::kInvalidDrive:
      what = "ungültiges Laufwerk";
      break;
    case dos::kNotSameDevice:
      what = "nicht dasselbe Laufwerk";
      break;
    case dos::kWriteFault:
      what = "Schreibfehler";
      break;
    case dos::kReadFault:
      what = "Lesefehler";
      break;
    case dos::kDiskFull:
      what = "Datenträger voll";
      break;
    default:
      break;
  }
  std::string t = "DOS-Fehler " + rt::int_str(code);
  if (*what) t += T(": ") + T(what);
  return t;
}

namespace {

std::string device_error_text(int16_t status) {
  std::string t = T("Gerätefehler ") + rt::int_str(status) + ": " + device::dev_message_de(status);
  if (status == device::kGeneric) t += T(" (ein Bogen mit negativem Winkel)");
  return t;
}

std::string write_error_text(int code) { return T("Schreibfehler, ") + dos_error_text(code); }

// One page of the kernel and its drivers: the vector page of DXF and
// PostScript, or the raster page of TIFF and PCX.
struct PageSink {
  // True from a successful open until the page is closed or fails; records are drawn only while it
  // is set.
  bool active = false;
  convert::Page page;
  pagemem::PageMemory mem;
  adi::CallModule call;
  // open_page passes the addresses of mem, call, the drivers and their states to one another, so a
  // PageSink must stay where it is once it has been opened.
  device::Device dev;
  // Entries of format and driver in use. The same index names a driver in adi_refused, so drivers
  // must be bound in the order of these arrays.
  int count = 0;
  Format format[2] = {};
  drv::Driver driver[2];
  drv_dxf::State dxf;
  drv_ps::State ps;
  drv_tiff::State tiff;
  drv_pcx::State pcx;
};

// The formats still alive are those asked for and not yet failed: with formats 0110 and failed
// 0010, wants answers true for bit 2 alone.
struct Job {
  Unit& u;
  unsigned failed = 0;
  explicit Job(Unit& unit) : u(unit) {}
  bool wants(Format f) const { return (u.formats & (1u << f)) && !(failed & (1u << f)); }
  // The first reason stands: a later failure of the same format returns at once, which lets
  // cleanup loops call this for formats that have already failed. The output is cut at its start
  // but its handle stays open, as it belongs to the caller.
  void fail(Format f, const std::string& reason) {
    if (failed & (1u << f)) return;
    failed |= 1u << f;
    u.reason[f] = reason;
    // Its bytes are free for the other formats, as on a disk that fills up.
    if (u.out[f] >= 0 && dos::seek(u.out[f], 0, 0, nullptr) == dos::kOk) dos::truncate(u.out[f]);
  }
};

// Binds the chosen formats of a page to their drivers and opens the page.
void open_page(Job& job, PageSink& s, bool raster, const Format (&formats)[2]) {
  // Wanted formats take the slots without gaps: if only PostScript is wanted, it gets driver 0 and
  // count ends at 1.
  for (Format f : formats) {
    if (!job.wants(f)) continue;
    int i = s.count++;
    s.format[i] = f;
    drv::Driver& d = s.driver[i];
    switch (f) {
      case kDxf:
        drv::driver_setup(d, drv_dxf::kFormat, &s.dxf, job.u.out_path[f], job.u.out[f]);
        break;
      case kPs:
        drv::driver_setup(d, drv_ps::kFormat, &s.ps, job.u.out_path[f], job.u.out[f]);
        break;
      case kTiff:
        drv::driver_setup(d, drv_tiff::kFormat, &s.tiff, job.u.out_path[f], job.u.out[f]);
        break;
      default:
        drv::driver_setup(d, drv_pcx::kFormat, &s.pcx, job.u.out_path[f], job.u.out[f]);
        break;
    }
    // The page may serve two formats, so a driver's error is looked up in its own error field,
    // here and in end_pass, and fails that format alone.
    d.stop_on_error = false;
    adi::adi_bind(s.call, drv::entry, &d);
  }
  // With no format bound, active stays false, and the drawing loop and end_pass both pass over
  // this page.
  if (s.count == 0) return;
  // A size that is refused concerns the page itself, so every format on it fails with the same
  // text, before the device is set up.
  std::string refusal = convert::page_size(raster, job.u.calibration.width_mm, job.u.calibration.height_mm, &s.page);
  if (!refusal.empty()) {
    for (int i = 0; i < s.count; ++i) job.fail(s.format[i], refusal);
    return;
  }
  device::dev_init(s.dev, &s.mem, &s.call);
  s.dev.keys_stop_band = false;
  device::dev_open(s.dev, raster ? device::kRaster : device::kVector, s.page.width, s.page.height, 0);
  int16_t status = device::dev_result(s.dev);
  // A driver's own refusal is tested before the device status, so that a format whose file could
  // not be made reports that cause and not the general device error. On a raster page a full disk
  // gets a text of its own.
  for (int i = 0; i < s.count; ++i) {
    drv::Driver& d = s.driver[i];
    if (adi::adi_refused(s.call, i)) {
      job.fail(s.format[i], d.error == dos::kDiskFull && raster
                                ? T("nicht genug Platz auf dem Laufwerk für das Bild")
                                : T("Ausgabedatei lässt sich nicht anlegen, ") + dos_error_text(d.error));
    } else if (status < 0) {
      drv::bf_discard(d.out);
      job.fail(s.format[i], device_error_text(status));
    }
  }
  s.active = status >= 0;
}

// The end of a pass over the drawing: a device error fails the page's
// formats (their files unfinished); else the page is ended and, when done,
// closed. Answers whether the page needs another pass (a further band).
bool end_pass(Job& job, PageSink& s) {
  // A page that was never opened, or has already failed, needs no further pass, which also ends
  // the caller's loop.
  if (!s.active) return false;
  int16_t status = device::dev_result(s.dev);
  if (status < 0) {
    // This may reach a format that was refused at the opening; fail keeps the reason given then.
    for (int i = 0; i < s.count; ++i) {
      drv::bf_discard(s.driver[i].out);
      job.fail(s.format[i], device_error_text(status));
    }
    s.active = false;
    device::dev_reset(s.dev);
    pagemem::mem_release(s.mem);
    return false;
  }
  device::dev_end_page(s.dev);
  // A page that is not done stays active, and the caller must feed it the whole drawing again
  // before the next call.
  if (!device::dev_done(s.dev)) return true;
  device::dev_close(s.dev);
  s.active = false;
  // Errors are read after dev_close, so that one met while closing the page counts too.
  for (int i = 0; i < s.count; ++i) {
    if (!adi::adi_refused(s.call, i) && s.driver[i].error != 0)
      job.fail(s.format[i], write_error_text(s.driver[i].error));
  }
  return false;
}

// The sheets of the page formats.
struct SheetSinks {
  int count = 0;
  Format format[4] = {};
  sheet::Sheet sheet[4];
};

// Lays out and begins the page of each page format wanted. With
// --fit-drawing the page goes round the figures: one reading of the
// drawing first, for their box.
void open_sheets(Job& job, SheetSinks& s, rt::TextFile& in) {
  Unit& u = job.u;
  Extent figures;
  bool any = false;
  for (Format f : {kSvg, kPdf, kEps, kPng}) any = any || job.wants(f);
  // Without a page format the extra reading for the box of the figures is spared.
  if (!any) return;
  if (u.page.fit_drawing) {
    zev_graph::DrawingRecord rec;
    do {
      zev_graph::read_drawing_record(in, 255, &rec);
      extent_add(figures, rec);
    } while (!rt::text_eof(in));
    // convert_unit reads on with the same file, so the first pass would find no records without
    // this.
    rt::text_rewind(in);
  }
  for (Format f : {kSvg, kPdf, kEps, kPng}) {
    if (!job.wants(f)) continue;
    sheet::Layout l;
    std::string note;
    std::string refusal =
        page_layout(page_kind(f), u.page, u.calibration, u.page.fit_drawing ? &figures : nullptr, &l, &note);
    if (!refusal.empty()) {
      job.fail(f, refusal);
      continue;
    }
    l.title = u.title;
    // The slot is counted only after the sheet has begun. If SVG fails here, PDF takes the same
    // slot 0, and the drawing loop sees no sheet that did not begin.
    sheet::Sheet& sh = s.sheet[s.count];
    std::string why;
    // A positive result is a DOS error code, a negative one a cairo failure explained in why;
    // close_sheets tells them apart in the same way.
    if (int e = sheet::sheet_begin(sh, l, u.out_path[f], &why, u.out[f])) {
      job.fail(f, e > 0 ? T("Ausgabedatei lässt sich nicht anlegen, ") + dos_error_text(e) : "cairo: " + why);
      continue;
    }
    // Added only now, so a format refused above leaves no note.
    if (!note.empty()) u.notes.push_back(std::string(kFormats[f].label) + " " + note);
    s.format[s.count++] = f;
  }
}

void close_sheets(Job& job, SheetSinks& s) {
  for (int i = 0; i < s.count; ++i) {
    std::string why;
    int e = sheet::sheet_end(s.sheet[i], &why);
    if (e > 0) job.fail(s.format[i], write_error_text(e));
    else if (e < 0) job.fail(s.format[i], "cairo: " + why);
  }
}

// HPGL straight from the records, in blocks through its own file.
struct HpglSink {
  drv::BlockFile file;
  hpgl::Plotter plot;
  // Plotter commands not yet handed to the file; plot_begin, plot_record and plot_end add to it.
  std::string text;
  bool active = false;

  void begin(Unit& u) {
    drv::bf_adopt(file, u.out[kHpgl], u.out_path[kHpgl], 1024);
    active = true;
    hpgl::plot_begin(plot, u.calibration.height_mm, text);
  }
  void record(const zev_graph::DrawingRecord& plotted) {
    if (!active) return;
    hpgl::plot_record(plot, plotted, text);
    // Tested after a whole record: 16380 bytes and a record of 30 give 16410, which go out
    // together.
    if (text.size() >= 16384) {
      drv::bf_put(file, text);
      text.clear();
    }
  }
  // Writes what is left below the block size, then takes the error from bf_finish, the one place
  // where HPGL output is checked.
  void end(Job& job) {
    if (!active) return;
    hpgl::plot_end(plot, text);
    drv::bf_put(file, text);
    if (int e = drv::bf_finish(file)) job.fail(kHpgl, write_error_text(e));
  }
};

}  // namespace

unsigned convert_unit(Unit& u) {
  Job job(u);
  rt::TextFile in;
  // Without input no sink is opened: every wanted format fails with the text that also goes to
  // unreadable.
  if (int e = source_open(in, u.input)) {
    u.unreadable = T("nicht lesbar, ") + dos_error_text(e);
    for (int f = 0; f < kFormatCount; ++f)
      if (job.wants(static_cast<Format>(f))) job.fail(static_cast<Format>(f), u.unreadable);
    return job.failed;
  }

  HpglSink hp;
  if (job.wants(kHpgl)) hp.begin(u);
  auto vector = std::make_unique<PageSink>();
  auto raster = std::make_unique<PageSink>();
  auto sheets = std::make_unique<SheetSinks>();
  open_sheets(job, *sheets, in);
  open_page(job, *vector, false, {kDxf, kPs});
  open_page(job, *raster, true, {kTiff, kPcx});

  // The first pass feeds every format from one reading.
  zev_graph::DrawingRecord full, plotted;
  do {
    // One line gives two records: plotted for HPGL, full for the pages and sheets.
    zev_graph::read_drawing_record_pair(in, &full, &plotted);
    hp.record(plotted);
    if (vector->active) convert::draw_record(vector->dev, vector->page, full);
    if (raster->active) convert::draw_record(raster->dev, raster->page, full);
    for (int i = 0; i < sheets->count; ++i) draw_on_sheet(sheets->sheet[i], full);
  } while (!rt::text_eof(in));

  hp.end(job);
  close_sheets(job, *sheets);
  end_pass(job, *vector);
  // A raster page in bands takes a further pass for each band.
  while (end_pass(job, *raster)) {
    // Each further band needs all records from the start, and only the raster page gets them,
    // since the other outputs are finished. A page of three bands runs this loop twice.
    rt::text_rewind(in);
    do {
      zev_graph::read_drawing_record(in, 255, &full);
      convert::draw_record(raster->dev, raster->page, full);
    } while (!rt::text_eof(in));
  }
  rt::text_close(in);
  return job.failed;
}

}  // namespace zevconv
