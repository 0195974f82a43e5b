#include "programs/tablet/zeichnung.h"

#include <cmath>

#include "common/runtime.h"
#include "common/textfile.h"
#include "exchange/zev_graph.h"
#include "platform/dos/dos.h"

namespace zeichnung {

std::vector<Figur> figuren;
std::string texte;
std::string rest;
size_t loaded = 0, loaded_kept = 0;

namespace {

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
    Figur f;
    f.text_pos = static_cast<size_t>(z.p - texte.data());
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
        f.missing = static_cast<uint8_t>(values - i);
        break;
      }
      v[i] = zev_graph::drawing_value(z.next(&ended));
    }
    for (int i = 0; i < 4; ++i) f.n[i] = v[i];
    if (f.art == Art::kKreis) f.n[3] = 0;
    if (f.art == Art::kBogen) f.r = v[4];
    f.open_end = !ended;
    f.text_len = static_cast<size_t>(z.p - texte.data()) - f.text_pos;
    figuren.push_back(f);
  }
}

}  // namespace

void neu() {
  figuren.clear();
  texte.clear();
  rest.clear();
  loaded = loaded_kept = 0;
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
  loaded = loaded_kept = figuren.size();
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

bool anfuegen(const std::string& text) {
  if (text.empty()) return false;
  size_t from = texte.size();
  texte += text;
  parse(from, texte.size());
  return true;
}

bool zuruecknehmen() {
  if (figuren.empty()) return false;
  texte.resize(figuren.back().text_pos);
  figuren.pop_back();
  if (figuren.size() < loaded_kept) loaded_kept = figuren.size();
  return true;
}

bool geaendert() { return loaded_kept < loaded || figuren.size() > loaded_kept; }

std::string datei_text() {
  std::string out;
  out.reserve(texte.size() + rest.size() + 64);
  for (size_t i = 0; i < figuren.size(); ++i) {
    const Figur& f = figuren[i];
    out.append(texte, f.text_pos, f.text_len);
    // A record cut short by the end of its file is completed as the readers
    // complete it, so that the records after it keep their places.
    if (i + 1 < figuren.size()) {
      if (f.open_end) out += "\r\n";
      for (int k = 0; k < f.missing; ++k) out += "0\r\n";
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

}  // namespace

std::string linie(Punkt a, Punkt b) {
  if (a == b) return "";
  return record("L", {mm_text(a.x), mm_text(a.y), mm_text(b.x), mm_text(b.y)});
}

std::string rechteck(Punkt a, Punkt b) {
  if (a == b) return "";
  return record("R", {mm_text(a.x), mm_text(a.y), mm_text(b.x), mm_text(b.y)});
}

std::string kreis(Punkt c, Punkt p) {
  double r = distance(c, p);
  if (r <= 0) return "";
  return record("K", {mm_text(c.x), mm_text(c.y), mm_text(r), "0", "0"});
}

std::string bogen(Punkt c, Punkt s, Punkt e) {
  double r = distance(c, s);
  if (r <= 0 || e == c) return "";
  double a1 = angle(c, s), a2 = angle(c, e);
  if (a2 <= a1) a2 += 36000;
  if (a2 - a1 >= 36000) return "";  // the end lies on the start ray
  // The start point as the readers compute it: the circle's point at a1.
  double rad = a1 / 100.0 * kPi / 180.0;
  double xs = std::round(c.x + r * std::cos(rad)), ys = std::round(c.y - r * std::sin(rad));
  return record("B", {mm_text(c.x), mm_text(c.y), flaeche::angle_text(a1), flaeche::angle_text(a2), mm_text(r),
                      mm_text(xs), mm_text(ys), "0", "0"});
}

}  // namespace zeichnung
