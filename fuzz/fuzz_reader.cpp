// The drawing reader against the plain reading it replaced: every line
// taken a character at a time by the text file rules (CR LF, a lone CR or
// LF ends a line, Ctrl-Z ends the file, past the end come empty lines, a
// line cut to its limit), every value converted in two passes (checked
// first, then one exact division or the C library). The reader's views
// into its buffer, its number conversion in the pass that finds the line
// end and its refills of the buffer must give the same records, bit for
// bit, at both line limits, in both readings of zevconv's pair, from a
// file and from bytes in memory, before and after a rewind.
//
// The first byte of an input chooses how many bytes the reader takes from
// the file at a time (1 to 64, or 64 KB), so that lines across the end of
// its buffer come with small inputs; the rest is the drawing.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/numtext.h"
#include "common/textfile.h"
#include "exchange/zev_graph.h"
#include "support.h"

namespace {

using zev_graph::DrawingRecord;

// ---- The plain reading -----------------------------------------------------

struct Plain {
  const std::string& b;
  size_t pos = 0;
  bool z = false;  // a Ctrl-Z was met
  bool eof() {
    if (!z && pos < b.size() && b[pos] == '\x1A') z = true;
    return z || pos >= b.size();
  }
  std::string readln(size_t limit) {
    std::string line;
    while (!eof() && b[pos] != '\r' && b[pos] != '\n') {
      if (line.size() < limit) line += b[pos];
      ++pos;
    }
    if (!eof()) {
      if (b[pos] == '\r') {
        ++pos;
        if (!eof() && b[pos] == '\n') ++pos;
      } else {
        ++pos;
      }
    }
    return line;
  }
};

// The value of a checked real: when its figures fit 53 bits and the power
// of ten is exact, one multiplication or division; else the library.
bool plain_real(const std::string& s, double* value) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  const size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  const size_t mant_end = i;
  int exponent = 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    bool eneg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
    size_t ed = 0;
    int e = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      e = e * 10 + (s[i++] - '0');
      if (e > 63) return false;
      ++ed;
    }
    if (ed == 0) return false;
    exponent = eneg ? -e : e;
  }
  if (i != s.size()) return false;
  const std::string mant = s.substr(start, mant_end - start);
  size_t k = 0;
  bool neg = false;
  if (mant[k] == '+' || mant[k] == '-') neg = mant[k++] == '-';
  uint64_t m = 0;
  int scale = exponent;
  bool fits = true, fraction = false;
  for (; k < mant.size() && fits; ++k) {
    if (mant[k] == '.') {
      fraction = true;
      continue;
    }
    m = m * 10 + static_cast<uint64_t>(mant[k] - '0');
    fits = m < (uint64_t{1} << 53);
    if (fraction) --scale;
  }
  if (fits && scale >= -22 && scale <= 22) {
    double p = 1;
    for (int n = 0; n < (scale < 0 ? -scale : scale); ++n) p *= 10;
    const double v = scale < 0 ? static_cast<double>(m) / p : static_cast<double>(m) * p;
    *value = neg ? -v : v;
    return true;
  }
  *value = std::strtod((mant + "e" + std::to_string(exponent)).c_str(), nullptr);
  return true;
}

double plain_value(const std::string& line) {
  double v;
  return plain_real(line, &v) ? v : 0.0;
}

DrawingRecord plain_record(Plain& f, size_t limit) {
  DrawingRecord r;
  r.letter = f.readln(limit);
  for (int i = 0; i < 3; ++i) r.n[i] = plain_value(f.readln(limit));
  if (r.letter == "K") {
    f.readln(limit);
    f.readln(limit);
  } else {
    r.n[3] = plain_value(f.readln(limit));
  }
  if (r.letter == "B") {
    r.r = plain_value(f.readln(limit));
    r.xs = plain_value(f.readln(limit));
    r.ys = plain_value(f.readln(limit));
    f.readln(limit);
    f.readln(limit);
  }
  return r;
}

// ---- The comparison --------------------------------------------------------

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expect_same(const DrawingRecord& got, const DrawingRecord& want, const char* what, size_t i) {
  bool ok =
      got.letter == want.letter && same_bits(got.r, want.r) && same_bits(got.xs, want.xs) && same_bits(got.ys, want.ys);
  for (int k = 0; k < 4; ++k) ok = ok && same_bits(got.n[k], want.n[k]);
  const char want_figure =
      want.letter == "L" || want.letter == "R" || want.letter == "K" || want.letter == "B" ? want.letter[0] : 0;
  ok = ok && got.figure == want_figure;
  if (!ok) fuzz::fail(std::string(what) + ": record " + std::to_string(i + 1) + " differs from the plain reading");
}

// The records of the whole file by the plain reading: the HPGL converter's
// loop (end tested before each record) or the converter program's (after).
std::vector<DrawingRecord> plain_records(const std::string& bytes, size_t limit, bool test_first) {
  Plain f{bytes};
  std::vector<DrawingRecord> out;
  if (test_first) {
    while (!f.eof()) out.push_back(plain_record(f, limit));
  } else {
    do out.push_back(plain_record(f, limit));
    while (!f.eof());
  }
  return out;
}

void open_input(rt::TextFile& f, const std::string& bytes, bool in_memory) {
  if (in_memory) {
    rt::text_reset_bytes(f, bytes, "-");
  } else if (rt::text_reset(f, "zev.tmp") != 0) {
    fuzz::fail("zev.tmp not opened");
  }
}

void compare_readers(const std::string& bytes, bool in_memory) {
  const std::vector<DrawingRecord> plot = plain_records(bytes, 20, true);
  const std::vector<DrawingRecord> full = plain_records(bytes, 255, false);
  rt::TextFile f;
  DrawingRecord rec;

  // The HPGL converter's reading.
  open_input(f, bytes, in_memory);
  size_t i = 0;
  while (!rt::text_eof(f)) {
    zev_graph::read_drawing_record(f, 20, &rec);
    if (i >= plot.size()) fuzz::fail("the 20-character reading gives more records");
    expect_same(rec, plot[i], "20 characters", i);
    ++i;
  }
  if (i != plot.size()) fuzz::fail("the 20-character reading gives fewer records");
  rt::text_close(f);

  // The converter program's, twice over the rewound file.
  open_input(f, bytes, in_memory);
  for (int pass = 0; pass < 2; ++pass) {
    i = 0;
    do {
      zev_graph::read_drawing_record(f, 255, &rec);
      if (i >= full.size()) fuzz::fail("the 255-character reading gives more records");
      expect_same(rec, full[i], pass ? "255 characters, after the rewind" : "255 characters", i);
      ++i;
    } while (!rt::text_eof(f));
    if (i != full.size()) fuzz::fail("the 255-character reading gives fewer records");
    rt::text_rewind(f);
  }
  rt::text_close(f);

  // zevconv's pair: each of its records as the plain reading of its limit.
  open_input(f, bytes, in_memory);
  DrawingRecord p20;
  i = 0;
  do {
    zev_graph::read_drawing_record_pair(f, &rec, &p20);
    if (i >= full.size()) fuzz::fail("the pair gives more records");
    expect_same(rec, full[i], "the pair's full record", i);
    // Where the plain 20-character reading has records of its own, at the
    // same place (lines run the same when none is cut), so must the pair.
    if (i < plot.size() && plot.size() == full.size()) expect_same(p20, plot[i], "the pair's 20-character record", i);
    ++i;
  } while (!rt::text_eof(f));
  rt::text_close(f);

  // Line by line at several limits, each line also as a real.
  for (size_t limit : {size_t{0}, size_t{1}, size_t{20}, size_t{255}}) {
    Plain plain{bytes};
    open_input(f, bytes, in_memory);
    for (int n = 0; n < 100000; ++n) {
      const bool end = plain.eof();
      if (rt::text_eof(f) != end) fuzz::fail("the end of the file differs");
      const std::string want = plain.readln(limit);
      double v = 0;
      bool ok = false;
      const std::string got(n % 2 ? rt::text_line(f, limit) : rt::text_real(f, limit, &v, &ok));
      if (got != want) fuzz::fail("line " + std::to_string(n + 1) + " differs at limit " + std::to_string(limit));
      if (n % 2 == 0) {
        double w = 0;
        const bool wok = plain_real(want, &w);
        if (ok != wok || (ok && !same_bits(v, w)))
          fuzz::fail("line " + std::to_string(n + 1) + " converts otherwise: \"" + want + "\"");
      }
      if (end) break;
    }
    rt::text_close(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_work_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::keep_fuzzer_signals();
  if (size == 0) return 0;
  const size_t read_size = data[0] < 192 ? 1 + data[0] % 64 : 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzz::put_file("zev.tmp", bytes);
  rt::text_set_read_size(read_size);
  compare_readers(bytes, false);
  compare_readers(bytes, true);
  rt::text_set_read_size(0);
  return 0;
}
