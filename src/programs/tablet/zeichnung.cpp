#include "programs/tablet/zeichnung.h"

#include <algorithm>
#include <cmath>

#include "common/runtime.h"
#include "common/textfile.h"
#include "exchange/zev_graph.h"
#include "platform/dos/dos.h"

namespace zeichnung {

namespace {

// The records, the kept text their texts lie in, and what followed a
// Ctrl-Z in the loaded file (the Ctrl-Z included): no reader sees it, and
// it is written back after the records.
std::vector<Satz> g_saetze;
std::string texte;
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

// Cuts one line off a text: its content, and whether a line end followed
// (CR LF, a lone CR or a lone LF, as the run time reads them).
struct Zeilen {
  const char* p;
  const char* end;
  bool at_end() const { return p >= end; }
  std::string_view next(bool* ended) {
    const char* b = p;
    while (p < end && *p != '\r' && *p != '\n') ++p;
    size_t n = static_cast<size_t>(p - b);
    std::string_view line(b, n < kLineLimit ? n : kLineLimit);
    *ended = p < end;
    if (p < end && *p == '\r') {
      ++p;
      if (p < end && *p == '\n') ++p;
    } else if (p < end) {
      ++p;
    }
    return line;
  }
};

// Reads records from texte[from..to) and appends them.
void parse(size_t from, size_t to) {
  Zeilen z{texte.data() + from, texte.data() + to};
  while (!z.at_end()) {
    Satz s;
    Figur& f = s.f;
    s.text_pos = static_cast<size_t>(z.p - texte.data());
    bool ended = false;
    std::string_view letter = z.next(&ended);
    f.art = letter == "L"   ? Art::kLinie
            : letter == "R" ? Art::kRechteck
            : letter == "K" ? Art::kKreis
            : letter == "B" ? Art::kBogen
                            : Art::kAndere;
    int values = f.art == Art::kKreis ? 5 : f.art == Art::kBogen ? 9 : 4;
    double v[9] = {0};
    for (int i = 0; i < values; ++i) {
      if (z.at_end()) {
        s.missing = static_cast<uint8_t>(values - i);
        break;
      }
      v[i] = zev_graph::drawing_value(z.next(&ended));
    }
    for (int i = 0; i < 4; ++i) f.n[i] = v[i];
    if (f.art == Art::kKreis) f.n[3] = 0;
    if (f.art == Art::kBogen) f.r = v[4];
    s.open_end = !ended;
    s.text_len = static_cast<uint32_t>(static_cast<size_t>(z.p - texte.data()) - s.text_pos);
    notieren(g_saetze.size());
    g_saetze.push_back(s);
    ++g_da;
  }
}

}  // namespace

void neu() {
  g_saetze.clear();
  texte.clear();
  rest.clear();
  g_da = 0;
  ++g_ladung;
  g_journal.clear();
  g_journal_voll = false;
}

void laden_text(std::string bytes) {
  neu();
  size_t z = bytes.find('\x1A');
  if (z != std::string::npos) {
    rest = bytes.substr(z);
    bytes.resize(z);
  }
  texte = std::move(bytes);
  parse(0, texte.size());
  g_journal.clear();  // a new drawing: the search grid starts afresh
  g_journal_voll = false;
}

int laden(std::string_view name) {
  neu();
  dos::Handle h;
  int e = dos::open(name, dos::OpenMode::Read, &h);
  if (e != dos::kOk) return e;
  std::string bytes;
  for (;;) {
    constexpr uint32_t kChunk = 65536;
    size_t at = bytes.size();
    bytes.resize(at + kChunk);
    uint32_t got = 0;
    e = dos::read(h, bytes.data() + at, kChunk, &got);
    bytes.resize(at + (e == dos::kOk ? got : 0));
    if (e != dos::kOk || got == 0) break;
  }
  dos::close(h);
  if (e != dos::kOk) return e;
  laden_text(std::move(bytes));
  return 0;
}

size_t anzahl() { return g_saetze.size(); }
bool da(size_t i) { return i < g_saetze.size() && g_saetze[i].da; }
Figur figur(size_t i) { return g_saetze[i].f; }
size_t vorhanden() { return g_da; }

bool anfuegen(const std::string& text) {
  if (text.empty()) return false;
  size_t from = texte.size();
  texte += text;
  parse(from, texte.size());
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
    if (g_saetze[i].da) --g_da;
    if (!g_saetze[i].aus_zahlen) text_end = std::min(text_end, g_saetze[i].text_pos);
  }
  g_saetze.resize(n);
  // The texts of the records forgotten lie after every other record's.
  bool later = false;
  for (const Satz& s : g_saetze)
    if (!s.aus_zahlen && s.text_pos + s.text_len > text_end) later = true;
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
  Satz s;
  s.f.art = f.art;
  for (int i = 0; i < 4; ++i) s.f.n[i] = hundertstel(f.n[i]);
  s.f.r = hundertstel(f.r);
  if (f.art == Art::kKreis) s.f.n[3] = 0;
  s.aus_zahlen = true;
  return s;
}

uint32_t ladung() { return g_ladung; }
const std::vector<uint32_t>& journal() { return g_journal; }
bool journal_voll() { return g_journal_voll; }
void journal_leeren() {
  g_journal.clear();
  g_journal_voll = false;
}

std::string datei_text() {
  std::string out;
  out.reserve(texte.size() + rest.size() + 64);
  size_t last = g_saetze.size();
  while (last > 0 && !g_saetze[last - 1].da) --last;
  for (size_t i = 0; i < last; ++i) {
    const Satz& s = g_saetze[i];
    if (!s.da) continue;
    if (s.aus_zahlen) {
      out += text(s.f);
      continue;
    }
    out.append(texte, s.text_pos, s.text_len);
    // A record cut short by the end of its file is completed as the readers
    // complete it, so that the records after it keep their places.
    if (i + 1 < last) {
      if (s.open_end) out += "\r\n";
      for (int k = 0; k < s.missing; ++k) out += "0\r\n";
    }
  }
  out += rest;
  return out;
}

void schreiben(std::string_view name, bool fatal) {
  if (!fatal) {
    dos::Handle h;
    if (dos::create(name, &h) != dos::kOk) return;
    const std::string bytes = datei_text();
    uint32_t written = 0;
    dos::write(h, bytes.data(), static_cast<uint32_t>(bytes.size()), &written);
    dos::close(h);
    return;
  }
  rt::TextFile f;
  if (int e = rt::text_rewrite(f, name); e != 0) rt::run_error(e, "Rewrite(" + std::string(name) + ")");
  rt::text_write(f, datei_text());
  rt::text_close(f);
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
