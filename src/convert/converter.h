// The converter program of the driver-based converters: reads table.inf and
// zev.tmp, opens one page on the device kernel, draws every record on it and
// closes it; the one driver linked in writes the output file.
//
// Each converter is a short main that names its driver:
//   int main() { convert::converter_main({drv_dxf::install, false, "Tamor", drv_dxf::kFormat.file_name}); }
//
// A run that ends with a non-zero exit code leaves no work file: the driver
// erases a file it has not finished, so a failure never reaches the user as
// a saved file. A run that refuses (a page it cannot open, no zev.tmp) first
// erases the work file an earlier run left, so that the save program never
// takes that for this drawing's.
#pragma once

namespace convert {

// The driver of one converter program.
struct Converter {
  void (*install_driver)();         // hooks the driver's interrupt (its module start)
  bool raster;                      // a raster page (TIFF, PCX) or a vector page (DXF, PostScript)
  const char* name;                 // the program's name in its messages: "Tamor"
  const char* work_file = nullptr;  // the driver's work file, erased when the run refuses
};

// The whole program: module start-up, the start check, the drawing, and the
// end with the program's exit code.
[[noreturn]] void converter_main(const Converter& c);

}  // namespace convert
