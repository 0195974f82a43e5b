// Build-time generator of the two fonts of the graphics library:
//   fontgen <console font .psf.gz> <Hershey .jhf> <output .cpp>
// The 8 x 8 bitmap font takes, for each CP437 byte, the glyph of the PSF font
// whose Unicode table names that byte's character. The stroked font takes the
// Hershey glyphs of ASCII 32 to 126 and composes the German letters from them.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/cp437.h"

namespace {

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "fontgen: %s\n", why.c_str());
  std::exit(1);
}

std::vector<uint8_t> read_gz(const char* path) {
  gzFile f = gzopen(path, "rb");
  if (!f) fail(std::string("cannot open ") + path);
  std::vector<uint8_t> data;
  uint8_t buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
  gzclose(f);
  return data;
}

// Unicode of what a CP437 byte shows on screen: the control range 01h-1Fh
// and 7Fh are pictures in the PC's character set.
uint32_t cp437_picture(uint8_t c) {
  static const uint16_t kLow[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  if (c < 32) return kLow[c];
  if (c == 0x7F) return 0x2302;
  return cp437::to_unicode(c);
}

// PSF 1 or 2: glyph bitmaps and, per glyph, the code points it shows.
struct Psf {
  int height = 0, width = 0, bytes_per_glyph = 0;
  std::vector<uint8_t> glyphs;
  std::map<uint32_t, int> by_unicode;
};

Psf parse_psf(const std::vector<uint8_t>& d) {
  Psf p;
  size_t pos = 0;
  int count = 0;
  bool has_table = false, psf2 = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    count = (d[2] & 1) ? 512 : 256;
    has_table = (d[2] & 6) != 0;
    p.height = d[3];
    p.width = 8;
    p.bytes_per_glyph = d[3];
    pos = 4;
  } else if (d.size() >= 32 && d[0] == 0x72 && d[1] == 0xb5 && d[2] == 0x4a && d[3] == 0x86) {
    auto u32 = [&](size_t o) { return d[o] | d[o + 1] << 8 | d[o + 2] << 16 | uint32_t(d[o + 3]) << 24; };
    psf2 = true;
    pos = u32(8);
    has_table = u32(12) & 1;
    count = u32(16);
    p.bytes_per_glyph = u32(20);
    p.height = u32(24);
    p.width = u32(28);
  } else {
    fail("not a PSF font");
  }
  if (d.size() < pos + size_t(count) * p.bytes_per_glyph) fail("PSF font cut short");
  p.glyphs.assign(d.begin() + pos, d.begin() + pos + size_t(count) * p.bytes_per_glyph);
  pos += size_t(count) * p.bytes_per_glyph;
  if (!has_table) fail("PSF font without a Unicode table");
  for (int gi = 0; gi < count && pos < d.size(); ++gi) {
    bool in_sequence = false;
    if (!psf2) {
      while (pos + 1 < d.size()) {
        uint32_t u = d[pos] | d[pos + 1] << 8;
        pos += 2;
        if (u == 0xFFFF) break;
        if (u == 0xFFFE) in_sequence = true;
        else if (!in_sequence) p.by_unicode.emplace(u, gi);
      }
    } else {
      while (pos < d.size()) {
        uint8_t b = d[pos];
        if (b == 0xFF) {
          ++pos;
          break;
        }
        if (b == 0xFE) {
          in_sequence = true;
          ++pos;
          continue;
        }
        int len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        uint32_t u = len == 1 ? b : b & (0x7F >> len);
        for (int k = 1; k < len && pos + k < d.size(); ++k) u = u << 6 | (d[pos + k] & 0x3F);
        pos += len;
        if (!in_sequence) p.by_unicode.emplace(u, gi);
      }
    }
  }
  return p;
}

// A Hershey glyph: advance bounds and strokes, coordinates relative to the
// glyph's left bound, y downwards with the baseline at +9.
struct Stroke {
  int left = 0, right = 0;
  std::vector<std::vector<std::pair<int, int>>> paths;
};

std::vector<Stroke> parse_jhf(const char* path) {
  std::ifstream in(path);
  if (!in) fail(std::string("cannot open ") + path);
  std::string all, line;
  std::vector<Stroke> out;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    all += line + '\n';
  }
  size_t pos = 0;
  while (pos < all.size()) {
    while (pos < all.size() && all[pos] == '\n') ++pos;
    if (pos + 8 > all.size()) break;
    int count = std::stoi(all.substr(pos + 5, 3));
    pos += 8;
    std::string pairs;
    while (pairs.size() < size_t(count) * 2 && pos < all.size()) {
      if (all[pos] != '\n') pairs += all[pos];
      ++pos;
    }
    if (pairs.size() < 2) fail("Hershey glyph without bounds");
    Stroke s;
    s.left = pairs[0] - 'R';
    s.right = pairs[1] - 'R';
    s.paths.emplace_back();
    for (size_t i = 2; i + 1 < pairs.size(); i += 2) {
      if (pairs[i] == ' ' && pairs[i + 1] == 'R') {
        s.paths.emplace_back();
        continue;
      }
      s.paths.back().push_back({pairs[i] - 'R' - s.left, pairs[i + 1] - 'R'});
    }
    out.push_back(s);
  }
  if (out.size() < 95) fail("Hershey font with fewer than 95 glyphs");
  return out;
}

// A letter with two dots above it, for the German umlauts.
Stroke with_dots(Stroke s, bool capital) {
  int mid = (s.right - s.left) / 2;
  int y = capital ? -15 : -9;
  for (int dx : {-4, 3}) {
    int x = mid + dx;
    s.paths.push_back({{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}, {x, y}});
  }
  return s;
}

Stroke joined(const Stroke& a, const Stroke& b) {
  Stroke s = a;
  int shift = a.right - a.left;
  for (auto p : b.paths) {
    for (auto& q : p) q.first += shift;
    s.paths.push_back(p);
  }
  s.right = a.right + (b.right - b.left);
  return s;
}

// The bitmap glyphs per CP437 byte, from the console font.
void write_bitmaps(std::ostringstream& o, const Psf& psf) {
  o << "const uint8_t kBitmap[256][8] = {\n";
  std::string missing;
  for (int c = 0; c < 256; ++c) {
    uint32_t u = cp437_picture(static_cast<uint8_t>(c));
    auto it = psf.by_unicode.find(u);
    // Near forms where the console font lacks the PC's own picture.
    if (it == psf.by_unicode.end() && u == 0x25BA) it = psf.by_unicode.find(0x25B6);
    if (it == psf.by_unicode.end() && u == 0x25C4) it = psf.by_unicode.find(0x25C0);
    if (it == psf.by_unicode.end()) {
      missing += " " + std::to_string(c);
      it = psf.by_unicode.find('?');
    }
    o << "  {";
    for (int r = 0; r < 8; ++r) o << (r ? "," : "") << int(psf.glyphs[size_t(it->second) * psf.bytes_per_glyph + r]);
    o << "},\n";
  }
  o << "};\n\n";
  // Uni2-VGA8 lacks 9Eh, A9h, ECh, EFh and F0h (peseta, reversed not, infinity,
  // intersection, identical to); the suite draws none of them. Any other gap
  // means a different font and is worth knowing.
  if (!missing.empty() && missing != " 158 169 236 239 240")
    std::fprintf(stderr, "fontgen: the console font lacks CP437 codes%s; they show '?'\n", missing.c_str());
}

// The stroked glyphs per CP437 byte; what has no glyph shows a '?'.
std::vector<Stroke> stroke_glyphs(const std::vector<Stroke>& hershey) {
  std::vector<Stroke> glyph(256);
  std::vector<bool> have(256, false);
  for (int c = 32; c < 127; ++c) glyph[c] = hershey[c - 32], have[c] = true;
  const struct {
    uint8_t code;
    char base;
    bool capital;
  } kUmlauts[] = {{0x84, 'a', false}, {0x94, 'o', false}, {0x81, 'u', false},
                  {0x8E, 'A', true},  {0x99, 'O', true},  {0x9A, 'U', true}};
  for (auto& u : kUmlauts) glyph[u.code] = with_dots(hershey[u.base - 32], u.capital), have[u.code] = true;
  glyph[0xE1] = joined(hershey['s' - 32], hershey['s' - 32]);  // sharp s written as "ss"
  have[0xE1] = true;
  for (int c = 0; c < 256; ++c)
    if (!have[c]) glyph[c] = hershey['?' - 32];
  return glyph;
}

// Each stroked glyph as its width and its run of points (a path ends in
// -128, -128), the points of all of them in one table.
void write_strokes(std::ostringstream& o, const std::vector<Stroke>& glyph) {
  std::ostringstream pts;
  o << "const StrokeGlyph kStroke[256] = {\n";
  int first = 0;
  for (int c = 0; c < 256; ++c) {
    int n = 0;
    for (auto& p : glyph[c].paths) {
      if (p.empty()) continue;
      for (auto& q : p) pts << "{" << q.first << "," << q.second << "},", ++n;
      pts << "{-128,-128},\n";
      ++n;
    }
    o << "  {" << glyph[c].right - glyph[c].left << "," << first << "," << n << "},\n";
    first += n;
  }
  o << "};\n\nconst int8_t kStrokePoints[][2] = {\n" << pts.str() << "{-128,-128}};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) fail("usage: fontgen <font.psf.gz> <font.jhf> <out.cpp>");
  Psf psf = parse_psf(read_gz(argv[1]));
  if (psf.width != 8 || psf.height != 8) fail("the console font is not 8 x 8");
  std::vector<Stroke> hershey = parse_jhf(argv[2]);

  std::ostringstream o;
  o << "// Generated at build time from " << argv[1] << " and " << argv[2] << ".\n"
    << "#include \"platform/graph/fonts.h\"\n\nnamespace graph::fonts {\n\n";
  write_bitmaps(o, psf);
  write_strokes(o, stroke_glyphs(hershey));
  o << "}  // namespace graph::fonts\n";

  std::ofstream out(argv[3]);
  out << o.str();
  if (!out) fail(std::string("cannot write ") + argv[3]);
  return 0;
}
