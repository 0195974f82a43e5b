// The DXF and PostScript drivers: files byte for byte after the call
// sequence the kernel issues.
#include <gtest/gtest.h>

#include <cstdio>

#include "device/adi_contract.h"
#include "driver_test.h"

using namespace drvtest;

namespace {

// Runs the DXF and PostScript drivers through the calls a drawing makes and compares the files
// they leave with text built here. An Op is one driver call, its code and two arguments, and a
// test case is a list of them. run_vector sends the fixed opening calls, then the list, and hands
// back what went to the screen. The test then reads the work file, which must equal a head cut
// from a fixture, the case's own lines and the tail. Each list has to close with the end call,
// because run_vector sends none itself.
struct Op {
  uint8_t al;
  uint16_t bx = 0, cx = 0;
};

// Start, start notice and pen 1 as the kernel sends them, then the ops.
void run_vector(const std::vector<Op>& ops, std::string* screen) {
  testing::internal::CaptureStdout();
  dos::Regs r = call(adi::kVectorInt, adi::kVStart, 1);
  // These checks don't stop the function on failure: an early return would leave stdout captured,
  // and the next capture would fail.
  EXPECT_EQ(r.ax, 0);
  EXPECT_EQ(r.bx, 0);
  call(adi::kVectorInt, adi::kVStartNotice);
  call(adi::kVectorInt, adi::kVPen, 1);
  for (const Op& op : ops) call(adi::kVectorInt, op.al, op.bx, op.cx);
  *screen = testing::internal::GetCapturedStdout();
}

// The line end is a parameter because the two formats differ: the DXF cases pass CR LF, the
// PostScript cases LF CR.
std::string lines(const std::vector<std::string>& ls, const char* end) {
  std::string s;
  for (const auto& l : ls) s += l + end;
  return s;
}

// Coordinates travel as unsigned 16-bit words, so a negative one is given in two's complement:
// 0xFFFF stands for -1.
Op mv(uint16_t x, uint16_t y) { return {adi::kVMove, x, y}; }
Op dr(uint16_t x, uint16_t y) { return {adi::kVDraw, x, y}; }
const Op kEnd{adi::kVEnd};
const Op kAbort{adi::kVAbort};

// One LINE entity with its four coordinate lines as written.
std::vector<std::string> entity(const char* x1, const char* y1, const char* x2, const char* y2) {
  // Twelve lines, a group code before each value. The coordinates must come already padded to ten
  // characters, since nothing is formatted here.
  return {"  0", "LINE", "  8", "0", " 10", x1, " 20", y1, " 11", x2, " 21", y2};
}
std::vector<std::string> cat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct VectorCase {
  const char* name;
  std::vector<Op> ops;
  std::vector<std::string> body;  // lines between the fixed head and tail
  std::string screen;
};

// Adds no setup, so each test has to install the driver itself before run_vector.
class DxfDriver : public DriverTest {};

TEST_F(DxfDriver, FilesByteForByte) {
  const std::string empty = fixture("empty.dxf");
  const std::string tail = " 0\r\nENDSEC\r\n 0\r\nEOF\r\n";
  // The cut goes by length alone, so the fixture must end in exactly the tail's bytes. Of its 80
  // lines, 76 stay in the head and four are the tail.
  const std::string head = empty.substr(0, empty.size() - tail.size());
  ASSERT_EQ(zevtest::crlf_lines(empty).size(), 80u);

  // A coordinate in the file is half the device value with two decimals, read as signed: 2450
  // gives 1225.00, and 0x8000, which is -32768, gives -16384.00.
  const VectorCase cases[] = {
      {"empty drawing", {kEnd}, {}, ""},
      // Line (10,20)-(30,20) of a 200 x 150 mm tablet: device (400,800)-(1200,800),
      // flipped on a page 6000 high.
      {"one line",
       {mv(400, 5200), dr(1200, 5200), kEnd},
       entity("    200.00", "   2600.00", "    600.00", "   2600.00"),
       ""},
      {"origin and 2450",
       {mv(0, 0), dr(2450, 0), kEnd},
       entity("      0.00", "      0.00", "   1225.00", "      0.00"),
       ""},
      {"halves and the widest value",
       {mv(1, 32767), dr(32767, 3), kEnd},
       entity("      0.50", "  16383.50", "  16383.50", "      1.50"),
       ""},
      {"values below zero from another caller",
       {mv(0xFFFF, 0x8000), dr(0xFFFD, 20), kEnd},
       entity("     -0.50", " -16384.00", "     -1.50", "     10.00"),
       ""},
      {"a draw without a move starts at 0,0",
       {dr(4, 6), kEnd},
       entity("      0.00", "      0.00", "      2.00", "      3.00"),
       ""},
      {"chain: each draw from the last point, a move writes nothing",
       {mv(0, 0), dr(10, 0), dr(10, 10), mv(10, 10), dr(0, 0), kEnd},
       cat({entity("      0.00", "      0.00", "      5.00", "      0.00"),
            entity("      5.00", "      0.00", "      5.00", "      5.00"),
            entity("      5.00", "      5.00", "      0.00", "      0.00")}),
       ""},
      {"a move elsewhere starts the next entity there",
       {mv(0, 0), dr(10, 0), mv(20, 20), dr(30, 30), dr(40, 40), kEnd},
       cat({entity("      0.00", "      0.00", "      5.00", "      0.00"),
            entity("     10.00", "     10.00", "     15.00", "     15.00"),
            entity("     15.00", "     15.00", "     20.00", "     20.00")}),
       ""},
      {"pen, notice and unknown codes write nothing",
       {{adi::kVPen, 3}, {adi::kVStartNotice}, {0x55}, {0x2E}, kEnd},
       {},
       ""},
      {"speed and line type go to the screen",
       {{adi::kVSpeed, 0x0305}, {adi::kVLineType, 12}, kEnd},
       {},
       "Speed:5\nLinienTyp:12\n"},
      {"abort ends the file",
       {mv(0, 0), dr(2, 2), kAbort, kEnd},
       entity("      0.00", "      0.00", "      1.00", "      1.00"),
       "Druck abgebrochen\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    drv_dxf::reset();
    drv_dxf::install();
    std::string screen;
    run_vector(c.ops, &screen);
    // The cases share one directory, so the file of the case before is still there and must be
    // replaced completely. Comparing the whole file also shows that an abort followed by the end
    // call writes the tail once.
    EXPECT_EQ(file("DXF.TMP"), head + lines(c.body, "\r\n") + tail);
    EXPECT_EQ(screen, c.screen);
  }
}

TEST_F(DxfDriver, OneLineGives92LinesOnLayer0) {
  drv_dxf::install();
  std::string screen;
  run_vector({mv(0, 6000), dr(400, 6000), kEnd}, &screen);
  auto ls = zevtest::crlf_lines(file("DXF.TMP"));
  // The 80 lines of the empty file plus one entity of 12. The entity starts at index 76, so 77
  // holds its type and 79 its layer.
  ASSERT_EQ(ls.size(), 92u);
  EXPECT_EQ(ls[77], "LINE");
  EXPECT_EQ(ls[79], "0");
}

// Many entities cross the 1024-byte buffer many times and the 64 KB handed
// to the host at once; nothing is lost or doubled at the boundaries.
TEST_F(DxfDriver, LongDrawingAcrossBlocks) {
  drv_dxf::install();
  std::vector<Op> ops{mv(0, 0)};
  std::string body;
  char x1[16], x2[16];
  // An entity takes 87 bytes, so 1600 of them make 139200, more than twice 64 KB. As 87 and 1024
  // share no factor, the buffer boundaries fall at changing places within an entity. The last x,
  // 11200, is still well inside the signed 16-bit range.
  for (int i = 1; i <= 1600; ++i) {
    ops.push_back(dr(static_cast<uint16_t>(i * 7), 0));
    std::snprintf(x1, sizeof x1, "%10.2f", (i - 1) * 3.5);
    std::snprintf(x2, sizeof x2, "%10.2f", i * 3.5);
    body += lines(entity(x1, "      0.00", x2, "      0.00"), "\r\n");
  }
  ops.push_back(kEnd);
  std::string screen;
  run_vector(ops, &screen);
  const std::string empty = fixture("empty.dxf");
  const std::string tail = " 0\r\nENDSEC\r\n 0\r\nEOF\r\n";
  EXPECT_EQ(file("DXF.TMP"), empty.substr(0, empty.size() - tail.size()) + body + tail);
}

class PsDriver : public DriverTest {};

TEST_F(PsDriver, FilesByteForByte) {
  const std::string empty = fixture("empty.ps");
  const std::string tail = "stroke\n\rshowpage\n\r";
  const std::string head = empty.substr(0, empty.size() - tail.size());
  // The start, the notice and pen 1 go out before a case's own calls, so whatever they write
  // belongs to the head and not to a case's body.
  ASSERT_EQ(head.substr(head.size() - 14), "0.05 setgray\n\r");

  // Both axes are shifted by 200 and y is not flipped: (0,6000) becomes 200 6200. Every point
  // written takes three lines, because stroke clears the current path and the moveto after it sets
  // the current point again for the next lineto. In the line type case five calls give only four
  // setdash lines, while the screen reports all five.
  const VectorCase cases[] = {
      {"empty drawing", {kEnd}, {}, ""},
      {"the six-line example",
       {mv(0, 6000), dr(400, 6000), kEnd},
       {"200 6200 moveto", "stroke", "200 6200 moveto", "600 6200 lineto", "stroke", "600 6200 moveto"},
       ""},
      // The file has no current point yet: this first move must be written.
      {"first move at 200,200",
       {mv(200, 200), dr(300, 200), kEnd},
       {"400 400 moveto", "stroke", "400 400 moveto", "500 400 lineto", "stroke", "500 400 moveto"},
       ""},
      {"chain: a move to the last point writes nothing",
       {mv(0, 0), dr(100, 0), mv(100, 0), dr(100, 100), kEnd},
       {"200 200 moveto", "stroke", "200 200 moveto", "300 200 lineto", "stroke", "300 200 moveto", "300 300 lineto",
        "stroke", "300 300 moveto"},
       ""},
      {"a draw to the current point writes nothing",
       {mv(5, 5), dr(5, 5), kEnd},
       {"205 205 moveto", "stroke", "205 205 moveto"},
       ""},
      {"largest coordinates do not wrap",
       {mv(32767, 32767), kEnd},
       {"32967 32967 moveto", "stroke", "32967 32967 moveto"},
       ""},
      {"line types 0, 12, 1, 15 and 20",
       {{adi::kVLineType, 0},
        {adi::kVLineType, 12},
        {adi::kVLineType, 1},
        {adi::kVLineType, 15},
        {adi::kVLineType, 20},
        kEnd},
       {"[] 0 setdash", "[] 0 setdash", "[40 10 20 10] 0 setdash", "[5 20 5 20] 0 setdash"},
       "LinienTyp:0\nLinienTyp:12\nLinienTyp:1\nLinienTyp:15\nLinienTyp:20\n"},
      {"pen 5 writes its gray, speed and unknown codes nothing",
       {{adi::kVPen, 5}, {adi::kVSpeed, 9}, {0x77}, kEnd},
       {"0.27 setgray"},
       ""},
      {"abort ends the page",
       {mv(0, 0), kAbort, kEnd},
       {"200 200 moveto", "stroke", "200 200 moveto"},
       "Druck abgebrochen\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    drv_ps::reset();
    drv_ps::install();
    std::string screen;
    run_vector(c.ops, &screen);
    EXPECT_EQ(file("PS1.TMP"), head + lines(c.body, "\n\r") + tail);
    EXPECT_EQ(screen, c.screen);
  }
}

// The bounding box comment does not follow the page.
TEST_F(PsDriver, FixedBoundingBox) {
  drv_ps::install();
  std::string screen;
  run_vector({mv(0, 0), dr(30000, 30000), kEnd}, &screen);
  // The drawing reaches 30200 on both axes, far outside this box. The line ends around the text
  // make sure that it is a whole line of the file.
  EXPECT_NE(file("PS1.TMP").find("\n\r%%BoundingBox: 1 1 5600 7700\n\r"), std::string::npos);
}

// Ghostscript runs the file whose first move lands on 200,200: a dropped
// move would leave the lineto without a current point.
TEST_F(PsDriver, GhostscriptRunsFirstMoveAt200) {
  if (!zevtest::file_exists("/usr/bin/gs")) GTEST_SKIP() << "Ghostscript is not installed";
  drv_ps::install();
  std::string screen;
  run_vector({mv(200, 200), dr(4000, 4000), kEnd}, &screen);
  // The nullpage device renders nothing, so only the interpretation of the file is tested. The
  // relative file name works because the run starts in the test's directory.
  auto r = zevtest::run({"/usr/bin/gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=nullpage", "PS1.TMP"},
                        dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  // Ghostscript reports PostScript errors as text, so the output is searched as well as the exit
  // code.
  EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
}

}  // namespace
