// What all four drivers share: hooking and restoring the interrupt, the
// identify call, a refused start and the report of a failed block write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "device/adi_contract.h"
#include "driver_test.h"
#include "platform/dos/disk.h"
#include "platform/dos/exitproc.h"

using namespace drvtest;

namespace {

struct DriverCase {
  const char* name;
  void (*install)();
  uint8_t number;
  dos::Regs start;        // the start call
  uint16_t refused;       // AX of a start that cannot create the file
  dos::Regs finish;       // the end call
  uint16_t identify;      // the identify call
  const char* file_name;  // as created on the host
};

const DriverCase kDrivers[] = {
    {"DXF", drv_dxf::install, adi::kVectorInt, {adi::kVStart, 1}, 3, {adi::kVEnd}, adi::kVIdentify, "DXF.TMP"},
    {"PostScript", drv_ps::install, adi::kVectorInt, {adi::kVStart, 1}, 3, {adi::kVEnd}, adi::kVIdentify, "PS1.TMP"},
    {"TIFF",
     drv_tiff::install,
     adi::kRasterInt,
     {adi::kRStart, 1, 300, 225},
     0,
     {adi::kREnd},
     adi::kRIdentify,
     "TIFF.TMP"},
    {"PCX",
     drv_pcx::install,
     adi::kRasterInt,
     {adi::kRStart, 1, 300, 225},
     0,
     {adi::kREnd},
     adi::kRIdentify,
     "pcx.tmp"},
};

void previous_handler(dos::Regs& r) { r.ax = 0xBEEF; }

class AllDrivers : public DriverTest {};

TEST_F(AllDrivers, HookIdentifyAndRestore) {
  for (const auto& d : kDrivers) {
    SCOPED_TRACE(d.name);
    reset_drivers();
    dos::vectors_reset();

    // Nothing hooked before: identify names no replaced handler.
    d.install();
    ASSERT_NE(dos::get_vector(d.number), nullptr);
    dos::Regs id = call(d.number, d.identify);
    EXPECT_EQ(id.ax, adi::kIdentifyAnswer);
    EXPECT_EQ(id.bx, 0);
    EXPECT_EQ(id.cx, 0);
    EXPECT_EQ(id.dx, 0);
    dos::run_exit_chain();
    EXPECT_EQ(dos::get_vector(d.number), nullptr);

    // Over a previous handler, installed twice: CX:DX reaches the replaced
    // handler, and the exit handler puts it back.
    dos::set_vector(d.number, previous_handler);
    d.install();
    d.install();
    id = call(d.number, d.identify);
    EXPECT_EQ(id.ax, adi::kIdentifyAnswer);
    auto* saved = reinterpret_cast<dos::IntHandler*>(dos::far_resolve(id.cx, id.dx));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(*saved, previous_handler);
    dos::run_exit_chain();
    EXPECT_EQ(dos::get_vector(d.number), previous_handler);
  }
}

// The output file cannot be created (a folder holds its name): the start
// answers the refusal, and the calls that follow write nothing and do not
// fail.
TEST_F(AllDrivers, RefusedStartWhenTheFileCannotBeCreated) {
  for (const auto& d : kDrivers) {
    SCOPED_TRACE(d.name);
    reset_drivers();
    ASSERT_EQ(mkdir(dir.file(d.file_name).c_str(), 0755), 0);
    d.install();
    dos::Regs r = d.start;
    dos::intr(d.number, r);
    EXPECT_EQ(r.ax, d.refused);
    call(d.number, adi::kVDraw, 10, 10);
    dos::Regs e = d.finish;
    dos::intr(d.number, e);
    rmdir(dir.file(d.file_name).c_str());
  }
}

// A block write that fails (another file filled the emulated disk after the
// start) is kept pending; the close removes the unfinished file and stops
// the program with the run time's report 101.
TEST_F(AllDrivers, FailedBlockWriteStopsAtTheClose) {
  ::setenv("ZEVANORT_DRIVES", ("C=" + dir.path() + ":2000000:1000000").c_str(), 1);
  for (const auto& d : kDrivers) {
    SCOPED_TRACE(d.name);
    reset_drivers();
    dos::reset();
    d.install();
    dos::Regs r = d.start;
    dos::intr(d.number, r);
    ASSERT_EQ(r.ax, d.refused == 3 ? 0 : 1) << "the start itself does not fail";
    dos::Handle h;
    ASSERT_EQ(dos::create("FILL.TMP", &h), 0);
    std::string rest(static_cast<size_t>(dos::disk_free(0)), 'x');
    uint32_t n = 0;
    ASSERT_EQ(dos::write(h, rest.data(), static_cast<uint32_t>(rest.size()), &n), 0);
    dos::close(h);
    ASSERT_EQ(dos::disk_free(0), 0);
    EXPECT_EXIT(
        {
          std::freopen("screen.txt", "w", stdout);
          dos::Regs e = d.finish;
          dos::intr(d.number, e);
          std::fflush(stdout);
          std::_Exit(0);
        },
        testing::ExitedWithCode(101), "");
    std::string screen = file("screen.txt");
    EXPECT_EQ(screen.rfind("Runtime error 101 at ", 0), 0u) << screen;
    struct stat st;
    EXPECT_NE(lstat(dir.file(d.file_name).c_str(), &st), 0) << "the failed file is left";
    reset_drivers();
    unlink(dir.file(d.file_name).c_str());
    unlink(dir.file("FILL.TMP").c_str());
    unlink(dir.file(dos::disk::kLedger).c_str());  // the disk starts anew for the next driver
  }
  ::unsetenv("ZEVANORT_DRIVES");
}

}  // namespace
