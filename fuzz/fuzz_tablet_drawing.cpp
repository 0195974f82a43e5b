// A saved drawing (.ZEV, zev.tmp) as the tracing program loads it: its own
// reading of the records must give what the converters read from the same
// bytes, a drawing saved without edits must be the file it was loaded from,
// byte for byte, and a record added to a loaded drawing must reach the
// converters after the loaded ones (a record cut short at the end of the
// file completed as they complete it). Taking the added record back gives
// the loaded file again; so does undoing figures moved and deleted, whose
// changed numbers the converters read as the program holds them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/textfile.h"
#include "exchange/zev_graph.h"
#include "programs/tablet/verlauf.h"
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
  for (size_t i = 0; i < zeichnung::anzahl(); ++i) {
    if (!zeichnung::da(i)) continue;
    const zeichnung::Figur f = zeichnung::figur(i);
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
  verlauf::leeren();
  verlauf::beginnen();
  if (verlauf::hinzu_text(zeichnung::linie({100, 200}, {300, 400})) < 0) fuzz::fail("line not added");
  verlauf::abschliessen();
  fuzz::put_file("neu.zev", zeichnung::datei_text());
  std::vector<Rec> want = read;
  want.push_back({"L", {1, 2, 3, 4, 0}});
  expect_same(converter_records("neu.zev"), want, "an added line");
  if (!verlauf::rueckgaengig()) fuzz::fail("nothing to take back");
  if (zeichnung::datei_text() != bytes) fuzz::fail("after taking the line back, the file changed");

  // Every other figure moved by (1.25, -0.5) mm, the first one deleted: the
  // converters read the moved figures (rounded to hundredths) where the
  // program holds them, and undo gives the file back byte for byte.
  verlauf::beginnen();
  bool first = true;
  for (size_t i = 0; i < zeichnung::anzahl(); ++i) {
    const zeichnung::Figur f = zeichnung::figur(i);
    if (f.art == zeichnung::Art::kAndere) continue;
    if (first) {
      verlauf::loeschen(i);
      first = false;
    } else if (i % 2 == 0) {
      zeichnung::Figur g = f;
      g.n[0] += 1.25;
      g.n[1] -= 0.5;
      if (f.art == zeichnung::Art::kLinie || f.art == zeichnung::Art::kRechteck) {
        g.n[2] += 1.25;
        g.n[3] -= 0.5;
      }
      verlauf::aendern(i, g);
    }
  }
  verlauf::abschliessen();
  fuzz::put_file("edit.zev", zeichnung::datei_text());
  std::vector<Rec> held = tablet_records();
  // What the program writes of a changed number is its value rounded to
  // hundredths, which the readers read back as the program holds it only
  // where the text is short enough for them: compare where it is.
  std::vector<Rec> back = converter_records("edit.zev");
  if (held.size() != back.size()) fuzz::fail("edited: figures lost or gained");
  for (size_t i = 0; i < held.size(); ++i) {
    if (held[i].letter != back[i].letter) fuzz::fail("edited: figure " + std::to_string(i + 1) + " changed kind");
    for (int k = 0; k < 5; ++k) {
      const double a = held[i].v[k], b = back[i].v[k];
      if (std::fabs(a) < 1e9 && std::fabs(a - b) > 1e-9 * std::max(1.0, std::fabs(a)))
        fuzz::fail("edited: figure " + std::to_string(i + 1) + " value " + std::to_string(k + 1) + " differs");
    }
  }
  while (verlauf::rueckgaengig()) {
  }
  if (zeichnung::datei_text() != bytes) fuzz::fail("after undoing the edits, the file changed");
  return 0;
}
