// The files of a run of the chain as the tests expect them: those the
// launcher deletes at a run's end, and the five converters with their work
// files.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/progtest.h"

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

// The work file each converter of the build writes for a drawing, run by
// hand in a folder of its own, by the extension the save program gives it.
inline std::map<std::string, std::string> converted(const std::string& zev, const std::string& table_inf) {
  std::map<std::string, std::string> out;
  TempDir d;
  d.write("table.inf", table_inf);
  d.write("zev.tmp", zev);
  d.write("start.inf", "1\r\n");
  for (const Converter& c : kConverters) {
    d.copy_from_progdir(c.program);
    auto r = run({d.file(c.program)}, d.path());
    EXPECT_EQ(r.exit_code, 0) << c.program << r.out;
    out[c.ext] = d.read(c.work);
  }
  return out;
}

}  // namespace zevtest
