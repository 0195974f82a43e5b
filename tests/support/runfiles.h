// The files of a run of the chain as the tests expect them: those the
// launcher deletes at a run's end, and the five converters with their work
// files.
#pragma once

namespace zevtest {

// The run's files that the launcher deletes after a run that went past
// the disk-space check, as the programs name them on the host.
inline constexpr const char* kRunFiles[] = {"verz.lst", "dat.lst", "TIFF.TMP", "pcx.tmp",    "HPGL.TMP", "DXF.TMP",
                                            "PS1.TMP",  "sp.inf",  "oef.inf",  "speich.inf", "verz.inf"};

// A converter: the program, its work file, the extension the save program
// gives it.
struct Converter {
  const char* program;
  const char* work;
  const char* ext;
};
inline constexpr Converter kConverters[] = {{"brelvo", "HPGL.TMP", ".HGL"},
                                            {"tamor", "DXF.TMP", ".DXF"},
                                            {"kelin", "PS1.TMP", ".PS"},
                                            {"sordan", "TIFF.TMP", ".TIF"},
                                            {"pivel", "pcx.tmp", ".PCX"}};

}  // namespace zevtest
