#include "programs/tablet/zeichnung.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "common/numtext.h"
#include "common/runtime.h"
#include "exchange/zev_graph.h"
#include "platform/dos/dos.h"
#include "platform/dos/replace.h"

namespace zeichnung {

namespace {

// The records in blocks of a fixed size, so that a growing drawing never
// moves them (a vector would hold its old and its new copy at once).
class Saetze {
 public:
  static constexpr size_t kBits = 12, kBlock = size_t{1} << kBits;
  size_t size() const { return n_; }
  Satz& operator[](size_t i) { return bloecke_[i >> kBits][i & (kBlock - 1)]; }
  void push_back(const Satz& s) {
    if (n_ == bloecke_.size() * kBlock) bloecke_.emplace_back(new Satz[kBlock]);
    (*this)[n_++] = s;
  }
  // Forgets the records from n on.
  void kuerzen(size_t n) {
    if (n >= n_) return;
    n_ = n;
    bloecke_.resize((n + kBlock - 1) / kBlock);
  }
  void clear() {
    n_ = 0;
    bloecke_.clear();
    bloecke_.shrink_to_fit();
  }

 private:
  std::vector<std::unique_ptr<Satz[]>> bloecke_;
  size_t n_ = 0;
};

// Numbers of a record that are not whole hundredths within 32 bits.
struct Zahlen {
  double n[4];
  double r;
};

// The records, the kept text the texts of some lie in, the numbers kept
// apart, and what followed a Ctrl-Z in the loaded file (the Ctrl-Z
// included): no reader sees it, and it is written back after the records.
Saetze g_saetze;
std::string texte;
std::vector<Zahlen> g_zahlen;
std::string rest;
size_t g_da = 0;

uint32_t g_ladung = 0;
std::vector<uint32_t> g_journal;
bool g_journal_voll = false;

void notieren(size_t i) {
  if (g_journal_voll) return;
  if (g_journal.size() >= std::max<size_t>(4096, g_saetze.size() / 8)) {
    g_journal_voll = true;
    g_journal.clear();
    return;
  }
  g_journal.push_back(static_cast<uint32_t>(i));
}

constexpr size_t kLineLimit = 255;
constexpr double kPi = 3.14159265358979323846;

// A number as whole hundredths, when it is one within 32 bits: the value
// the hundredths give back is the very double (-0 is not).
bool als_hundertstel(double v, int32_t* h) {
  const double x = std::round(v * 100.0);
  if (!(x >= -2147483647.0 && x <= 2147483647.0)) return false;
  *h = static_cast<int32_t>(x);
  const double back = *h / 100.0;
  return std::memcmp(&back, &v, sizeof v) == 0;
}

// The state of a record with the numbers of f, in hundredths where they
// are whole hundredths, else apart.
void zahlen_setzen(Satz& s, const Figur& f) {
  s.art = f.art;
  const double v[5] = {f.n[0], f.n[1], f.n[2], f.n[3], f.r};
  int32_t h[5];
  bool ganz = true;
  for (int i = 0; i < 5 && ganz; ++i) ganz = als_hundertstel(v[i], &h[i]);
  s.zahlen_extra = !ganz;
  if (ganz) {
    std::memcpy(s.h, h, sizeof h);
    return;
  }
  s.h[0] = static_cast<int32_t>(g_zahlen.size());
  g_zahlen.push_back({{f.n[0], f.n[1], f.n[2], f.n[3]}, f.r});
}

// Hundredths as the drawing file's text, two decimals and a point, or none
// (a whole angle), as flaeche::mm_text and angle_text write them; answers
// the end.
char* centi(char* p, int64_t h, bool decimals) {
  if (h < 0) *p++ = '-';
  const uint64_t u = static_cast<uint64_t>(h < 0 ? -h : h);
  p = rt::put_uint(p, static_cast<uint32_t>(u / 100));
  if (decimals) {
    *p++ = '.';
    std::memcpy(p, rt::detail::kDigitPairs + 2 * (u % 100), 2);
    p += 2;
  }
  return p;
}
char* zeile(char* p) {
  p[0] = '\r';
  p[1] = '\n';
  return p + 2;
}
char* mm(char* p, int64_t h) { return zeile(centi(p, h, true)); }
char* winkel(char* p, int64_t h) { return zeile(centi(p, h, h % 100 != 0)); }

// The longest text kanonisch writes.
constexpr size_t kKanonischHoechstens = 2 + 9 * 16;

// The text a record of whole hundredths is written as, the same as text()
// gives for its figure, at p; answers its length (0 for a kind that has
// none).
size_t kanonisch(Art art, const int32_t* h, char* p) {
  char* const b = p;
  switch (art) {
    case Art::kLinie:
    case Art::kRechteck:
      *p++ = art == Art::kLinie ? 'L' : 'R';
      p = zeile(p);
      for (int i = 0; i < 4; ++i) p = mm(p, h[i]);
      break;
    case Art::kKreis:
      *p++ = 'K';
      p = zeile(p);
      for (int i = 0; i < 3; ++i) p = mm(p, h[i]);
      std::memcpy(p, "0\r\n0\r\n", 6);
      p += 6;
      break;
    case Art::kBogen: {
      // The start point as the readers compute it: the circle's point at a1.
      const double cx = h[0], cy = h[1], a1 = h[2], r = h[4];
      const double rad = a1 / 100.0 * kPi / 180.0;
      const double xs = std::round(cx + r * std::cos(rad)), ys = std::round(cy - r * std::sin(rad));
      *p++ = 'B';
      p = zeile(p);
      p = mm(p, h[0]);
      p = mm(p, h[1]);
      p = winkel(p, h[2]);
      p = winkel(p, h[3]);
      p = mm(p, h[4]);
      p = mm(p, static_cast<int64_t>(xs));
      p = mm(p, static_cast<int64_t>(ys));
      std::memcpy(p, "0\r\n0\r\n", 6);
      p += 6;
      break;
    }
    case Art::kAndere:
      break;
  }
  return static_cast<size_t>(p - b);
}

// Cuts one line off a text: its content, and whether a line end followed
// (CR LF, a lone CR or a lone LF, as the run time reads them). Before the
// end of the file, a line is whole only when its line end is whole.
struct Zeilen {
  const char* p;
  const char* end;
  bool dateiende;  // end is the file's end
  bool at_end() const { return p >= end; }
  // False when the text ends within the line (before the file's end).
  bool next(std::string_view* line, bool* ended) {
    const char* b = p;
    const char* q = p;
    while (q < end && *q != '\r' && *q != '\n') ++q;
    if (!dateiende && (q == end || (*q == '\r' && q + 1 == end))) return false;
    const size_t n = static_cast<size_t>(q - b);
    *line = std::string_view(b, n < kLineLimit ? n : kLineLimit);
    *ended = q < end;
    p = q;
    if (p < end && *p == '\r') {
      ++p;
      if (p < end && *p == '\n') ++p;
    } else if (p < end) {
      ++p;
    }
    return true;
  }
};

// The program's own form of a record, read straight from its bytes: the
// letter line and every value line as kanonisch writes them, CR LF ended.
// Such a line is the value of its hundredths to the bit (a decimal of two
// places read correctly rounded is the quotient of its hundredths by 100),
// so the record is the one the general reading below would give.
namespace eigen {

inline bool ziffer(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Figures without a leading zero (a lone 0 allowed), at most nine.
inline const char* ganz(const char* p, const char* end, uint64_t* u) {
  const char* const b = p;
  uint64_t v = 0;
  while (p < end && ziffer(*p) && p - b < 10) v = v * 10 + static_cast<unsigned>(*p++ - '0');
  if (p == b || p - b > 9 || (*b == '0' && p - b > 1)) return nullptr;
  *u = v;
  return p;
}

// "-"? figures "." two figures CR LF: hundredths within 32 bits, never -0.
// With winkel, a whole angle ("90") too, and then no ".00". Near the end of
// the text, each byte looked at is tested against it.
inline const char* zahl_am_ende(const char* p, const char* end, int32_t* h, bool winkel) {
  const bool neg = p < end && *p == '-';
  uint64_t u;
  if (!(p = ganz(p + neg, end, &u))) return nullptr;
  if (end - p >= 2 && p[0] == '\r' && p[1] == '\n' && winkel) {
    u *= 100;
    p += 2;
  } else if (end - p >= 5 && p[0] == '.' && ziffer(p[1]) && ziffer(p[2]) && p[3] == '\r' && p[4] == '\n') {
    const unsigned rest = static_cast<unsigned>(p[1] - '0') * 10 + static_cast<unsigned>(p[2] - '0');
    if (winkel && rest == 0) return nullptr;
    u = u * 100 + rest;
    p += 5;
  } else {
    return nullptr;
  }
  if (u > INT32_MAX || (neg && u == 0)) return nullptr;
  *h = neg ? -static_cast<int32_t>(u) : static_cast<int32_t>(u);
  return p;
}

// The same where the longest such line fits before the end, the usual case.
inline const char* zahl(const char* p, const char* end, int32_t* h, bool winkel = false) {
  if (end - p < 20) return zahl_am_ende(p, end, h, winkel);
  const bool neg = *p == '-';
  p += neg;
  const char* const b = p;
  uint32_t v = 0;
  unsigned d;
  while ((d = static_cast<unsigned char>(*p - '0')) < 10 && p - b < 9) {
    v = v * 10 + d;
    ++p;
  }
  const ptrdiff_t n = p - b;
  if (n == 0 || (*b == '0' && n > 1)) return nullptr;
  uint64_t u;
  if (p[0] == '.') {
    const unsigned d1 = static_cast<unsigned char>(p[1] - '0'), d2 = static_cast<unsigned char>(p[2] - '0');
    if (d1 > 9 || d2 > 9 || p[3] != '\r' || p[4] != '\n' || (winkel && d1 + d2 == 0)) return nullptr;
    u = uint64_t{v} * 100 + d1 * 10 + d2;
    p += 5;
  } else if (winkel && p[0] == '\r' && p[1] == '\n') {
    u = uint64_t{v} * 100;
    p += 2;
  } else {
    return nullptr;
  }
  if (u > INT32_MAX || (neg && u == 0)) return nullptr;
  *h = neg ? -static_cast<int32_t>(u) : static_cast<int32_t>(u);
  return p;
}

inline const char* fest(const char* p, const char* end, const char* text, size_t n) {
  return static_cast<size_t>(end - p) >= n && std::memcmp(p, text, n) == 0 ? p + n : nullptr;
}

// The record's length, or 0 when it is not in the program's form.
size_t satz(const char* const b, const char* end, Satz* s) {
  if (end - b < 3 || b[1] != '\r' || b[2] != '\n') return 0;
  const char* p = b + 3;
  switch (b[0]) {
    case 'L':
    case 'R':
      s->art = b[0] == 'L' ? Art::kLinie : Art::kRechteck;
      for (int i = 0; i < 4 && p; ++i) p = zahl(p, end, &s->h[i]);
      break;
    case 'K':
      s->art = Art::kKreis;
      for (int i = 0; i < 3 && p; ++i) p = zahl(p, end, &s->h[i]);
      if (p) p = fest(p, end, "0\r\n0\r\n", 6);
      break;
    case 'B': {
      s->art = Art::kBogen;
      int32_t xs = 0, ys = 0;
      if (p) p = zahl(p, end, &s->h[0]);
      if (p) p = zahl(p, end, &s->h[1]);
      if (p) p = zahl(p, end, &s->h[2], true);
      if (p) p = zahl(p, end, &s->h[3], true);
      if (p) p = zahl(p, end, &s->h[4]);
      if (p) p = zahl(p, end, &xs);
      if (p) p = zahl(p, end, &ys);
      if (p) p = fest(p, end, "0\r\n0\r\n", 6);
      if (!p) break;
      // The start point as kanonisch computes it.
      const double cx = s->h[0], cy = s->h[1], a1 = s->h[2], r = s->h[4];
      const double rad = a1 / 100.0 * kPi / 180.0;
      if (std::round(cx + r * std::cos(rad)) != xs || std::round(cy - r * std::sin(rad)) != ys) p = nullptr;
      break;
    }
    default:
      return 0;
  }
  return p ? static_cast<size_t>(p - b) : 0;
}

}  // namespace eigen

// Reads one record at the start of z and appends it, its text kept unless
// it is in the program's own form. False (nothing read) when the text ends
// within the record before the file's end.
bool ein_satz(Zeilen& z, bool journal) {
  const char* const b = z.p;
  Satz s;
  if (const size_t n = eigen::satz(b, z.end, &s)) {
    z.p += n;
    if (journal) notieren(g_saetze.size());
    g_saetze.push_back(s);
    ++g_da;
    return true;
  }
  s = Satz{};
  Figur f;
  bool ended = false;
  std::string_view letter;
  if (!z.next(&letter, &ended)) return false;
  f.art = letter == "L"   ? Art::kLinie
          : letter == "R" ? Art::kRechteck
          : letter == "K" ? Art::kKreis
          : letter == "B" ? Art::kBogen
                          : Art::kAndere;
  const int values = f.art == Art::kKreis ? 5 : f.art == Art::kBogen ? 9 : 4;
  // The numbers the program holds: x1 y1 x2 y2, cx cy r, cx cy a1 a2 r.
  const int genutzt = f.art == Art::kKreis ? 3 : f.art == Art::kBogen ? 5 : 4;
  double v[5] = {0, 0, 0, 0, 0};
  for (int i = 0; i < values; ++i) {
    if (z.at_end()) {
      if (!z.dateiende) return false;
      s.missing = static_cast<uint8_t>(values - i);
      break;
    }
    std::string_view line;
    if (!z.next(&line, &ended)) return false;
    if (i < genutzt) v[i] = zev_graph::drawing_value(line);
  }
  f.n[0] = v[0];
  f.n[1] = v[1];
  f.n[2] = v[2];
  if (f.art == Art::kBogen) {
    f.n[3] = v[3];
    f.r = v[4];
  } else if (f.art != Art::kKreis) {
    f.n[3] = v[3];
  }
  s.open_end = !ended;
  zahlen_setzen(s, f);
  // Not in the program's form (eigen::satz read those): the text is kept.
  const size_t len = static_cast<size_t>(z.p - b);
  s.text_pos = static_cast<uint32_t>(texte.size());
  s.text_len = static_cast<uint32_t>(len);
  texte.append(b, len);
  if (journal) notieren(g_saetze.size());
  g_saetze.push_back(s);
  ++g_da;
  return true;
}

// Reads the records of a text; answers how much of it they took (all of it
// at the end of the file).
size_t parse(const char* p, size_t n, bool dateiende, bool journal) {
  Zeilen z{p, p + n, dateiende};
  while (!z.at_end()) {
    const char* b = z.p;
    if (!ein_satz(z, journal)) return static_cast<size_t>(b - p);
  }
  return n;
}

// The kept text and the records may not pass what a position of 32 bits
// reaches (a DOS file holds no more).
constexpr uint64_t kHoechstens = UINT32_MAX;

}  // namespace

Figur figur(const Satz& s) {
  Figur f;
  f.art = s.art;
  if (s.zahlen_extra) {
    const Zahlen& z = g_zahlen[static_cast<uint32_t>(s.h[0])];
    for (int i = 0; i < 4; ++i) f.n[i] = z.n[i];
    f.r = z.r;
    return f;
  }
  for (int i = 0; i < 4; ++i) f.n[i] = s.h[i] / 100.0;
  f.r = s.h[4] / 100.0;
  return f;
}

void neu() {
  g_saetze.clear();
  texte.clear();
  texte.shrink_to_fit();
  g_zahlen.clear();
  g_zahlen.shrink_to_fit();
  rest.clear();
  g_da = 0;
  ++g_ladung;
  g_journal.clear();
  g_journal.shrink_to_fit();
  g_journal_voll = false;
}

void laden_text(std::string bytes) {
  neu();
  size_t z = bytes.find('\x1A');
  if (z != std::string::npos) {
    rest = bytes.substr(z);
    bytes.resize(z);
  }
  parse(bytes.data(), bytes.size(), true, false);
}

int laden(std::string_view name) {
  neu();
  dos::Handle h;
  int e = dos::open(name, dos::OpenMode::Read, &h);
  if (e != dos::kOk) return e;
  // A piece at a time, the records taken from it as they are whole; the
  // rest of a record cut by a piece's end goes before the next piece.
  constexpr uint32_t kStueck = 65536;
  std::unique_ptr<char[]> buf;
  size_t platz = 0;  // the buffer's size
  size_t offen = 0;  // bytes at its start not read into records yet
  uint64_t gelesen = 0;
  bool ende = false;
  while (!ende) {
    if (offen + kStueck > platz) {
      // A record longer than what is there: a larger buffer.
      const size_t neu_platz = std::max<size_t>(offen + kStueck, 2 * platz);
      std::unique_ptr<char[]> b(new char[neu_platz]);
      if (offen > 0) std::memcpy(b.get(), buf.get(), offen);
      buf = std::move(b);
      platz = neu_platz;
    }
    uint32_t got = 0;
    e = dos::read(h, buf.get() + offen, kStueck, &got);
    if (e != dos::kOk) break;
    gelesen += got;
    if (gelesen > kHoechstens) {
      e = dos::kInsufficientMemory;
      break;
    }
    ende = got == 0;
    size_t n = offen + got;
    if (const void* z = std::memchr(buf.get() + offen, '\x1A', got)) {
      // What follows a Ctrl-Z is kept as it is, to its end.
      const size_t at = static_cast<size_t>(static_cast<const char*>(z) - buf.get());
      rest.assign(buf.get() + at, n - at);
      n = at;
      ende = true;
    }
    const size_t genommen = parse(buf.get(), n, ende, false);
    offen = n - genommen;
    if (offen > 0) std::memmove(buf.get(), buf.get() + genommen, offen);
  }
  while (e == dos::kOk && !rest.empty()) {
    char piece[kStueck];
    uint32_t got = 0;
    e = dos::read(h, piece, kStueck, &got);
    if (e != dos::kOk || got == 0) break;
    if ((gelesen += got) > kHoechstens) e = dos::kInsufficientMemory;
    rest.append(piece, got);
  }
  dos::close(h);
  // The kept text's room beyond its bytes stays: never written, it holds
  // no memory, and a copy to fit would hold both at once.
  if (e != dos::kOk) {
    neu();
    return e;
  }
  return 0;
}

size_t anzahl() { return g_saetze.size(); }
bool da(size_t i) { return i < g_saetze.size() && g_saetze[i].da; }
Figur figur(size_t i) { return figur(g_saetze[i]); }
size_t vorhanden() { return g_da; }

bool anfuegen(const std::string& text) {
  if (text.empty()) return false;
  parse(text.data(), text.size(), true, true);
  return true;
}

const Satz& satz(size_t i) { return g_saetze[i]; }

void setzen(size_t i, const Satz& s) {
  Satz& d = g_saetze[i];
  g_da += static_cast<size_t>(s.da) - static_cast<size_t>(d.da);
  d = s;
  notieren(i);
}

size_t satz_anhaengen(const Satz& s) {
  notieren(g_saetze.size());
  g_saetze.push_back(s);
  g_da += s.da ? 1 : 0;
  return g_saetze.size() - 1;
}

void kuerzen(size_t n) {
  if (n >= g_saetze.size()) return;
  size_t end = g_saetze.size(), text_end = texte.size();
  for (size_t i = n; i < end; ++i) {
    const Satz& s = g_saetze[i];
    if (s.da) --g_da;
    if (s.text_len > 0) text_end = std::min<size_t>(text_end, s.text_pos);
  }
  g_saetze.kuerzen(n);
  // The texts of the records forgotten lie after every other record's.
  bool later = false;
  for (size_t i = 0; i < n && !later; ++i) {
    const Satz& s = g_saetze[i];
    later = s.text_len > 0 && s.text_pos + size_t{s.text_len} > text_end;
  }
  if (!later) texte.resize(text_end);
  ++g_ladung;  // numbers were taken back: the search grid starts afresh
  g_journal.clear();
  g_journal_voll = false;
}

namespace {

double hundertstel(double v) {
  const double h = std::round(v * 100.0) / 100.0;
  return h == 0 ? 0 : h;  // never -0
}

}  // namespace

Satz geaendert(const Figur& f) {
  Figur g;
  g.art = f.art;
  for (int i = 0; i < 4; ++i) g.n[i] = hundertstel(f.n[i]);
  g.r = hundertstel(f.r);
  if (f.art == Art::kKreis) g.n[3] = 0;
  Satz s;
  zahlen_setzen(s, g);
  return s;
}

uint32_t ladung() { return g_ladung; }
const std::vector<uint32_t>& journal() { return g_journal; }
bool journal_voll() { return g_journal_voll; }
void journal_leeren() {
  g_journal.clear();
  g_journal_voll = false;
}

namespace {

// The file's bytes, record after record, into a buffer of voll bytes and
// a record's room more that is handed on whenever it is full (a piece
// larger than the buffer goes on by itself): no copy of the whole text is
// made. leeren answers false when what it was handed could not be written;
// the writing then stops.
template <class Leeren>
bool ausgeben(size_t voll, const Leeren& leeren) {
  std::unique_ptr<char[]> buf(new char[voll + kKanonischHoechstens]);
  size_t n = 0;
  auto platz = [&](size_t m) {
    if (n + m > voll && n > 0) {
      if (!leeren(std::string_view(buf.get(), n))) return false;
      n = 0;
    }
    return true;
  };
  // A text that ends in a lone CR and one that starts with an LF were not
  // neighbours in the file (a reader would have taken them for one line
  // end): where a record between them is gone, an LF keeps them apart.
  char letztes = 0;
  auto dazu = [&](const char* p, size_t m) {
    if (m == 0) return true;
    if (letztes == '\r' && p[0] == '\n') {
      letztes = 0;
      if (!platz(1)) return false;
      buf[n++] = '\n';
    }
    letztes = p[m - 1];
    if (!platz(m)) return false;
    if (m > voll) return leeren(std::string_view(p, m));
    std::memcpy(buf.get() + n, p, m);
    n += m;
    return true;
  };
  size_t last = g_saetze.size();
  while (last > 0 && !g_saetze[last - 1].da) --last;
  for (size_t i = 0; i < last; ++i) {
    const Satz& s = g_saetze[i];
    if (!s.da) continue;
    if (s.text_len == 0) {
      if (s.zahlen_extra) {
        const std::string t = text(figur(s));
        if (!dazu(t.data(), t.size())) return false;
        continue;
      }
      if (!platz(kKanonischHoechstens)) return false;
      letztes = '\n';
      n += kanonisch(s.art, s.h, buf.get() + n);
      continue;
    }
    if (!dazu(texte.data() + s.text_pos, s.text_len)) return false;
    // A record cut short by the end of its file is completed as the readers
    // complete it, so that the records after it keep their places.
    if (i + 1 < last) {
      if (s.open_end && !dazu("\r\n", 2)) return false;
      for (int k = 0; k < s.missing; ++k)
        if (!dazu("0\r\n", 3)) return false;
    }
  }
  if (!dazu(rest.data(), rest.size())) return false;
  return n == 0 || leeren(std::string_view(buf.get(), n));
}

constexpr size_t kPuffer = 65536;

}  // namespace

std::string datei_text() {
  std::string out;
  ausgeben(kPuffer, [&](std::string_view b) {
    out += b;
    return true;
  });
  return out;
}

void schreiben(std::string_view name, bool fatal) {
  dos::Replacement r;
  if (int e = dos::replace_begin(name, &r); e != 0) {
    if (fatal) rt::run_error(e, "Rewrite(" + std::string(name) + ")");
    return;
  }
  const bool ok = ausgeben(kPuffer, [&](std::string_view b) {
    uint32_t written = 0;
    const int e = dos::write(r.handle, b.data(), static_cast<uint32_t>(b.size()), &written);
    return e == dos::kOk && written == b.size();
  });
  if (!ok) {
    dos::replace_abandon(r);
    if (fatal) rt::run_error(rt::kWriteError, name);
    return;
  }
  if (int e = dos::replace_commit(r); e != 0) {
    dos::replace_abandon(r);
    if (fatal) rt::run_error(e, "Rename(" + std::string(name) + ")");
  }
}

namespace {

std::string record(const char* letter, std::initializer_list<std::string> values) {
  std::string s = letter;
  s += "\r\n";
  for (const std::string& v : values) {
    s += v;
    s += "\r\n";
  }
  return s;
}

using flaeche::mm_text;
using flaeche::Punkt;

// The angle of p seen from c, counter-clockwise as the drawing is seen (y
// downwards), in hundredths of a degree from 0 to 35999.
double angle(Punkt c, Punkt p) {
  double a = std::atan2(-(p.y - c.y), p.x - c.x) * 180.0 / kPi;
  if (a < 0) a += 360.0;
  double h = std::round(a * 100.0);
  return h >= 36000 ? h - 36000 : h;
}

double distance(Punkt a, Punkt b) { return std::round(std::hypot(b.x - a.x, b.y - a.y)); }

// A number of a figure in hundredths, as written.
double h(double mm) { return std::round(mm * 100.0); }

Figur figur_aus(Art art, double a, double b, double c, double d, double r = 0) {
  Figur f;
  f.art = art;
  f.n[0] = a / 100.0;
  f.n[1] = b / 100.0;
  f.n[2] = c / 100.0;
  f.n[3] = d / 100.0;
  f.r = r / 100.0;
  return f;
}

}  // namespace

std::string text(const Figur& f) {
  // Whole hundredths within 32 bits, the usual case, as a loaded record's
  // text is compared with and a changed one is saved.
  const double v[5] = {f.n[0], f.n[1], f.n[2], f.n[3], f.r};
  int32_t hs[5];
  bool klein = true;
  for (int i = 0; i < 5 && klein; ++i) {
    const double x = h(v[i]);
    klein = x >= -2147483647.0 && x <= 2147483647.0;
    if (klein) hs[i] = static_cast<int32_t>(x);
  }
  if (klein) {
    char k[kKanonischHoechstens];
    return std::string(k, kanonisch(f.art, hs, k));
  }
  switch (f.art) {
    case Art::kLinie:
    case Art::kRechteck:
      return record(f.art == Art::kLinie ? "L" : "R",
                    {mm_text(h(f.n[0])), mm_text(h(f.n[1])), mm_text(h(f.n[2])), mm_text(h(f.n[3]))});
    case Art::kKreis:
      return record("K", {mm_text(h(f.n[0])), mm_text(h(f.n[1])), mm_text(h(f.n[2])), "0", "0"});
    case Art::kBogen: {
      // The start point as the readers compute it: the circle's point at a1.
      const double cx = h(f.n[0]), cy = h(f.n[1]), a1 = h(f.n[2]), r = h(f.r);
      const double rad = a1 / 100.0 * kPi / 180.0;
      const double xs = std::round(cx + r * std::cos(rad)), ys = std::round(cy - r * std::sin(rad));
      return record("B", {mm_text(cx), mm_text(cy), flaeche::angle_text(a1), flaeche::angle_text(h(f.n[3])), mm_text(r),
                          mm_text(xs), mm_text(ys), "0", "0"});
    }
    case Art::kAndere:
      break;
  }
  return "";
}

std::string linie(Punkt a, Punkt b) {
  if (a == b) return "";
  return text(figur_aus(Art::kLinie, a.x, a.y, b.x, b.y));
}

std::string rechteck(Punkt a, Punkt b) {
  if (a == b) return "";
  return text(figur_aus(Art::kRechteck, a.x, a.y, b.x, b.y));
}

std::string kreis(Punkt c, Punkt p) {
  double r = distance(c, p);
  if (r <= 0) return "";
  return text(figur_aus(Art::kKreis, c.x, c.y, r, 0));
}

std::string bogen(Punkt c, Punkt s, Punkt e) {
  double r = distance(c, s);
  if (r <= 0 || e == c) return "";
  double a1 = angle(c, s), a2 = angle(c, e);
  if (a2 <= a1) a2 += 36000;
  if (a2 - a1 >= 36000) return "";  // the end lies on the start ray
  return text(figur_aus(Art::kBogen, c.x, c.y, a1, a2, r));
}

}  // namespace zeichnung
