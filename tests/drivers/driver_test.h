// Driver tests: the drivers called through the vector table with register
// blocks, in a temporary current folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "drivers/dxf.h"
#include "drivers/pcx.h"
#include "drivers/ps.h"
#include "drivers/tiff.h"
#include "platform/dos/dos.h"
#include "platform/dos/vectors.h"
#include "support/progtest.h"

namespace drvtest {

// Gives driver tests a fresh start: the fixture enters a temporary folder, then resets the DOS
// layer, the drivers and the vector table before a test and again after it. Tests issue interrupts
// with register values and can compare files written there with stored fixtures or hex bytes.
inline void reset_drivers() {
  drv_dxf::reset();
  drv_ps::reset();
  drv_tiff::reset();
  drv_pcx::reset();
}

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(in_dir_.ok());
    dos::reset();
    reset_drivers();
    dos::vectors_reset();
  }
  void TearDown() override {
    reset_drivers();
    dos::vectors_reset();
    dos::reset();
  }
  std::string file(const std::string& name) const { return zevtest::read_file(dir.file(name)); }

  zevtest::TempDir dir;

 private:
  // Must stay declared after dir: members are built in order, so the path exists here, and this
  // one is destroyed first.
  zevtest::InDir in_dir_{dir.path()};
};

inline dos::Regs call(uint8_t number, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  dos::Regs r{ax, bx, cx, dx};
  dos::intr(number, r);
  return r;
}

inline std::string fixture(const std::string& name) {
  return zevtest::read_file(zevtest::source_dir() + "/tests/drivers/fixtures/" + name);
}

// Bytes from hexadecimal pairs; blanks are skipped.
inline std::string hex(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ' || text[i] == '\n') {
      ++i;
      continue;
    }
    // Takes two characters at a time, so "1B 25" gives two bytes; a blank inside a pair would
    // split it into wrong bytes.
    out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    i += 2;
  }
  return out;
}

}  // namespace drvtest
