// The suite's output formats: what the save program offers, which converter
// writes each work file, and the names zevconv knows them by. The numbers are
// those of the save program's check boxes; the converted formats follow the
// own format in the order in which the launcher runs their converters.
#pragma once

#include "common/files.h"

namespace formats {

struct OutputFormat {
  const char* choice;     // the save program's text for it (UTF-8)
  const char* extension;  // a saved file's extension, with its dot, in capitals
  const char* work_file;  // the file the save program copies (see files.h)
  const char* converter;  // the program that writes the work file; "" for the own format
  const char* option;     // zevconv's name for it in -f; "" for the own format
  const char* label;      // its name in zevconv's messages
};

enum : int { kZev = 1, kHpgl, kDxf, kPs, kTiff, kPcx };
constexpr int kCount = 6;

// Numbered 1 to kCount; [0] is empty.
inline constexpr OutputFormat kFormats[kCount + 1] = {
    {"", "", "", "", "", ""},
    {"Eigenes Format", ".ZEV", files::kZevTmp, "", "", "ZEV"},
    {"HP Graphics Language (HPGL)", ".HGL", files::kHpglTmp, "brelvo.exe", "hpgl", "HPGL"},
    {"DXF AutoCAD", ".DXF", files::kDxfTmp, "tamor.exe", "dxf", "DXF"},
    {"Postscript", ".PS", files::kPsTmp, "kelin.exe", "ps", "PostScript"},
    {"Taged Image File Format (TIFF)", ".TIF", files::kTiffTmp, "sordan.exe", "tiff", "TIFF"},
    {"PCX", ".PCX", files::kPcxTmp, "pivel.exe", "pcx", "PCX"},
};

}  // namespace formats
