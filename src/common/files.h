// The files through which the programs of a run talk, all in the program
// directory and opened there by their bare names. DOS compares names without
// regard to case, but a new host file keeps the spelling of the program that
// creates it, so each name is spelt as its writer spells it.
#pragma once

namespace files {

// Hand-over files.
inline constexpr const char* kStartInf = "start.inf";    // launcher: "1" while the chain runs, "0" after it
inline constexpr const char* kVerzInf = "verz.inf";      // launcher: start directory, program directory
inline constexpr const char* kSpInf = "sp.inf";          // nuvrak: "0" stops the run
inline constexpr const char* kOefInf = "oef.inf";        // oeffnen: the drawing to open, or an empty line
inline constexpr const char* kSpeichInf = "speich.inf";  // tablet: "?" (nothing to save) or the drawing's name

// Work files that carry a drawing along.
inline constexpr const char* kZevTmp = "zev.tmp";      // tablet: the drawing, read by the converters
inline constexpr const char* kVorTmp = "vor.tmp";      // tablet: the drawing's underlay, beside zev.tmp
inline constexpr const char* kTableInf = "table.inf";  // setup: the tablet calibration
inline constexpr const char* kHpglTmp = "HPGL.TMP";    // brelvo
inline constexpr const char* kDxfTmp = "DXF.TMP";      // tamor
inline constexpr const char* kPsTmp = "PS1.TMP";       // kelin
inline constexpr const char* kTiffTmp = "TIFF.TMP";    // sordan
inline constexpr const char* kPcxTmp = "pcx.tmp";      // pivel

// The file dialog's list files.
inline constexpr const char* kDatLst = "dat.lst";    // the files of the directory shown
inline constexpr const char* kVerzLst = "verz.lst";  // its directories and the drives

// One run at a time in a program directory: the launcher holds this file
// locked while its run lasts (it is never deleted).
inline constexpr const char* kRunLock = "zevanort.lck";

}  // namespace files
