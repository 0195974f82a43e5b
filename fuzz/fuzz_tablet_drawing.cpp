// A saved drawing (.ZEV, zev.tmp) as the tracing program loads it: its own
// reading of the records must give what the converters read from the same
// bytes, a drawing saved without edits must be the file it was loaded from,
// byte for byte, and a record added to a loaded drawing must reach the
// converters after the loaded ones (a record cut short at the end of the
// file completed as they complete it). Taking the added record back gives
// the loaded file again.
#include <cstring>
#include <vector>

#include "common/textfile.h"
#include "exchange/zev_graph.h"
#include "programs/tablet/zeichnung.h"
#include "support.h"

namespace {

struct Rec {
  std::string letter;
  double v[5];
};

// The figures of a file as the converter program reads them.
std::vector<Rec> converter_records(const std::string& name) {
  std::vector<Rec> out;
  rt::TextFile f;
  if (rt::text_reset(f, name) != 0) fuzz::fail(name + " not opened");
  zev_graph::DrawingRecord r;
  do {
    zev_graph::read_drawing_record(f, 255, &r);
    if (r.letter == "L" || r.letter == "R" || r.letter == "K" || r.letter == "B")
      out.push_back({r.letter, {r.n[0], r.n[1], r.n[2], r.n[3], r.r}});
  } while (!rt::text_eof(f));
  rt::text_close(f);
  return out;
}

// The figures the tracing program holds.
std::vector<Rec> tablet_records() {
  std::vector<Rec> out;
  for (const zeichnung::Figur& f : zeichnung::figuren) {
    const char* l = f.art == zeichnung::Art::kLinie      ? "L"
                    : f.art == zeichnung::Art::kRechteck ? "R"
                    : f.art == zeichnung::Art::kKreis    ? "K"
                    : f.art == zeichnung::Art::kBogen    ? "B"
                                                         : nullptr;
    if (l) out.push_back({l, {f.n[0], f.n[1], f.n[2], f.n[3], f.art == zeichnung::Art::kBogen ? f.r : 0.0}});
  }
  return out;
}

void expect_same(const std::vector<Rec>& a, const std::vector<Rec>& b, const char* what) {
  if (a.size() != b.size())
    fuzz::fail(std::string(what) + ": " + std::to_string(a.size()) + " figures against " + std::to_string(b.size()));
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].letter != b[i].letter || std::memcmp(a[i].v, b[i].v, sizeof a[i].v) != 0)
      fuzz::fail(std::string(what) + ": figure " + std::to_string(i + 1) + " differs");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_work_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::keep_fuzzer_signals();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzz::put_file("zev.tmp", bytes);
  const std::vector<Rec> read = converter_records("zev.tmp");

  if (zeichnung::laden("zev.tmp") != 0) fuzz::fail("zev.tmp not loaded");
  expect_same(tablet_records(), read, "loaded against the converters");
  if (zeichnung::datei_text() != bytes) fuzz::fail("saved without edits, the file changed");

  // A line from (1, 2) to (3, 4) mm added, then taken back.
  if (!zeichnung::anfuegen(zeichnung::linie({100, 200}, {300, 400}))) fuzz::fail("line not added");
  fuzz::put_file("neu.zev", zeichnung::datei_text());
  std::vector<Rec> want = read;
  want.push_back({"L", {1, 2, 3, 4, 0}});
  expect_same(converter_records("neu.zev"), want, "an added line");
  if (!zeichnung::zuruecknehmen()) fuzz::fail("nothing to take back");
  if (zeichnung::datei_text() != bytes) fuzz::fail("after taking the line back, the file changed");
  return 0;
}
