// One unit of zevconv's work: a drawing converted into a group of formats
// in one process, from one reading of the drawing. Each format is written
// through a handle that the caller opened (a replacement's temporary file);
// the caller puts the finished files in their places and removes the others.
//
// The formats share what they can: DXF and PostScript are drawn on one
// vector page whose calls go to both drivers, TIFF and PCX on one raster
// page whose lines go to both, and HPGL takes the same records as read with
// its own line limit.
#pragma once

#include <string>

#include "exchange/zev_graph.h"
#include "platform/dos/dos.h"
#include "tools/zevconv/options.h"

namespace zevconv {

struct Unit {
  std::string name;   // the drawing as the user named it, for messages (CP437)
  std::string input;  // DOS path of the drawing
  zev_graph::TabletCalibration calibration;
  unsigned formats = 0;                                  // bit per Format
  dos::Handle out[kFormatCount] = {-1, -1, -1, -1, -1};  // the open output files, from their start
  std::string out_path[kFormatCount];                    // DOS paths of the outputs, for the drive and reports
  std::string reason[kFormatCount];                      // why a format failed (CP437)
  std::string unreadable;                                // why the drawing could not be read, if so
};

// Converts the drawing into every format of the unit. Answers the formats
// that failed (bit per Format), each with its reason. The output files stay
// the caller's: written, never closed or erased here; the file of a format
// that failed is emptied, so that its bytes are free for the others. The page sizes must have been
// checked (convert::page_size).
unsigned convert_unit(Unit& u);

// The text of a DOS error code: "DOS-Fehler 5: Zugriff verweigert".
std::string dos_error_text(int code);

}  // namespace zevconv
