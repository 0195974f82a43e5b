// One unit of zevconv's work: a drawing converted into a group of formats
// in one process, from one reading of the drawing (and one more for the
// box of its figures when a page is fitted to them). Each format is written
// through a handle that the caller opened (a replacement's temporary file);
// the caller puts the finished files in their places and removes the others.
//
// The formats share what they can: DXF and PostScript are drawn on one
// vector page whose calls go to both drivers, TIFF and PCX on one raster
// page whose lines go to both, HPGL takes the same records as read with
// its own line limit, and each page format draws them on a sheet of its own.
#pragma once

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "exchange/zev_graph.h"
#include "platform/dos/dos.h"
#include "tools/zevconv/options.h"
#include "tools/zevconv/pages.h"
#include "tools/zevconv/source.h"

namespace zevconv {

struct Unit {
  std::string name;   // the drawing as the user named it, for messages (CP437)
  Source input;       // the drawing's file, or what standard input gave
  std::string title;  // the drawing's name without folder and extension (CP437)
  zev_graph::TabletCalibration calibration;
  PageOptions page;                    // the layout of the page formats
  unsigned formats = 0;                // bit per Format
  dos::Handle out[kFormatCount];       // the open output files, from their start (-1: none)
  std::string out_path[kFormatCount];  // DOS paths of the outputs, for the drive and reports
  std::string reason[kFormatCount];    // why a format failed (CP437)
  std::string unreadable;              // why the drawing could not be read, if so
  std::vector<std::string> notes;      // for the user on the formats written (CP437)
  bool quiet = false;                  // -q: the notes are not shown
  Unit() { std::fill(std::begin(out), std::end(out), -1); }
};

// Converts the drawing into every format of the unit. Answers the formats
// that failed (bit per Format), each with its reason. The output files stay
// the caller's: written, never closed or erased here; the file of a format
// that failed is emptied, so that its bytes are free for the others. The
// page sizes must have been checked (convert::page_size).
unsigned convert_unit(Unit& u);

// The text of a DOS error code: "DOS-Fehler 5: Zugriff verweigert".
std::string dos_error_text(int code);

}  // namespace zevconv
