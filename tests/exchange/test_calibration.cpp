/*
 * Writes small table.inf texts, has the tablet calibration read from each, and compares the step
 * counts, sizes and mouse flag left in zev_graph's shared state.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "exchange/zev_graph.h"
#include "support/progtest.h"

namespace {

// Reads table.inf in a temporary folder and gives back the calibration.
zev_graph::TabletCalibration read_table(const std::string& bytes) {
  zevtest::TempDir dir;
  dir.write("table.inf", bytes);
  zevtest::InDir in_dir(dir.path());
  EXPECT_TRUE(in_dir.ok());
  // The calibration is global, so the reset comes before each read.
  zev_graph::reset();
  testing::internal::CaptureStdout();
  zev_graph::read_tablet_calibration();
  testing::internal::GetCapturedStdout();
  return zev_graph::calibration;
}

TEST(Calibration, ValuesAndMouseFlag) {
  struct Case {
    std::string table;
    int32_t sx, sy;
    double w, h;
    bool mouse;
  } cases[] = {
      {"640\r\n448\r\n240\r\n160\r\n1\r\n", 640, 448, 240, 160, true},
      {"$1F4\r\n  3\r\n297.5\r\n2.975E2\r\n0\r\n", 500, 3, 297.5, 297.5, false},
      {"500.0\r\n-7\r\n.5\r\n297,5\r\n1 \r\n", 0, -7, 0.5, 0, false},
      {"1\r\n2\r\n3\r\n4\r\n01\r\n", 1, 2, 3, 4, false},
      {"1\r\n2\r\n3\r\n4\r\n2\r\n", 1, 2, 3, 4, false},
      {"1\r\n2\r\n3\r\n4", 1, 2, 3, 4, false},  // line 5 missing
      {"1\n2\n3\n4\n1\n", 1, 2, 3, 4, true},    // lone LF line ends
  };
  for (const auto& c : cases) {
    auto t = read_table(c.table);
    EXPECT_EQ(t.steps_x, c.sx) << c.table;
    EXPECT_EQ(t.steps_y, c.sy) << c.table;
    // Exact comparison works because 297.5 and 0.5 have exact binary forms.
    EXPECT_EQ(t.width_mm, c.w) << c.table;
    EXPECT_EQ(t.height_mm, c.h) << c.table;
    EXPECT_EQ(t.mouse, c.mouse) << c.table;
  }
}

}  // namespace
