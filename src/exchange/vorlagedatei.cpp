/*
 * Turns the placement of an image under a drawing into a small text file and back, and works out
 * the names and paths that go with it. Reading runs from lesen through aus_text, which has zeilen
 * split the bytes and drei parse the coefficients; both writers get their bytes from als_text, so
 * the two text functions must change together. ordner supplies the folder from which relativ
 * shortens an image path and aufloesen rebuilds it. Nothing is kept between calls.
 */
#include "exchange/vorlagedatei.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/numtext.h"
#include "platform/dos/dos.h"
#include "platform/dos/replace.h"

namespace vorlagedatei {

namespace {

constexpr size_t kMaxZeile = 255;

// The lines of the bytes, CR LF or a lone LF ending each; false for a line
// longer than kMaxZeile or a control character in one (a Ctrl-Z ends the
// text, as DOS text files end).
bool zeilen(std::string_view bytes, std::vector<std::string_view>* out) {
  // The cut comes before the control character test, which would otherwise reject the Ctrl-Z
  // itself.
  const size_t z = bytes.find('\x1A');
  if (z != std::string_view::npos) bytes = bytes.substr(0, z);
  while (!bytes.empty()) {
    size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kMaxZeile) return false;
    // A tab or a CR inside a line fails here too; the cast keeps CP437 letters from 80h up from
    // counting as negative.
    for (char c : line)
      if (static_cast<unsigned char>(c) < 32) return false;
    out->push_back(line);
  }
  return true;
}

// Three numbers divided by blanks, each within kMaxZahl.
bool drei(std::string_view text, double* v) {
  for (int i = 0; i < 3; ++i) {
    const size_t a = text.find_first_not_of(' ');
    if (a == std::string_view::npos) return false;
    text.remove_prefix(a);
    const size_t e = text.find(' ');
    const std::string_view zahl = text.substr(0, e);
    // The finite test is needed beside the limit, since a NaN compares false with kMaxZahl and
    // would pass.
    if (!rt::val_real(zahl, &v[i]) || !std::isfinite(v[i]) || std::fabs(v[i]) > kMaxZahl) return false;
    text = e == std::string_view::npos ? std::string_view() : text.substr(e);
  }
  return text.find_first_not_of(' ') == std::string_view::npos;
}

// Looks at the first two characters only, so "D:" and "D:HAUS.PNG" both count.
bool ist_laufwerk(std::string_view p) {
  return p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

// Folds a to z and makes "/" equal to "\"; letters beyond ASCII stay as they are, so they match
// only byte for byte.
char gross(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c == '/' ? '\\' : c; }

bool gleich(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (gross(a[i]) != gross(b[i])) return false;
  return true;
}

// The shortest text (15 to 17 figures) that reads back as the number.
std::string zahl(double v) {
  // Negative zero compares equal to 0 and is replaced by plain zero.
  if (v == 0) v = 0;  // never "-0"
  char buf[40];
  for (int figures = 15; figures <= 17; ++figures) {
    std::snprintf(buf, sizeof buf, "%.*g", figures, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

}  // namespace

// Fills a local Inhalt and moves it out at the end, so *out is untouched on failure. Bild, X and Y
// must each come exactly once, in any order; Zeigen may be missing and then stays true.
bool aus_text(std::string_view bytes, Inhalt* out) {
  if (bytes.size() > kMaxBytes) return false;
  std::vector<std::string_view> z;
  if (!zeilen(bytes, &z) || z.empty() || z[0] != kKopf) return false;
  Inhalt in;
  bool bild = false, x = false, y = false, zeigen = false;
  for (size_t i = 1; i < z.size(); ++i) {
    const std::string_view line = z[i];
    if (line.empty()) continue;
    // Splits at the first "=", so an image name may contain more of them.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "Bild") {
      if (bild || value.empty() || value.size() > kMaxPfad) return false;
      in.bild = std::string(value);
      bild = true;
    } else if (key == "X") {
      if (x || !drei(value, in.m)) return false;
      x = true;
    } else if (key == "Y") {
      if (y || !drei(value, in.m + 3)) return false;
      y = true;
    } else if (key == "Zeigen") {
      if (zeigen || (value != "0" && value != "1")) return false;
      in.zeigen = value == "1";
      zeigen = true;
    }
  }
  if (!bild || !x || !y) return false;
  // The map must lay the image out flat, neither into a line nor beyond
  // every scale a drawing can have.
  const double det = std::fabs(in.m[0] * in.m[4] - in.m[1] * in.m[3]);
  // The determinant is the area one pixel covers: 0.127 x 0.127 gives about 0.016. Coefficients
  // within kMaxZahl can still reach 2e14, so the upper bound is not redundant.
  if (!(det > 1e-12 && det < 1e12)) return false;
  *out = std::move(in);
  return true;
}

std::string als_text(const Inhalt& in) {
  std::string s = kKopf;
  s += "\r\nBild=" + in.bild + "\r\n";
  s += "X=" + zahl(in.m[0]) + " " + zahl(in.m[1]) + " " + zahl(in.m[2]) + "\r\n";
  s += "Y=" + zahl(in.m[3]) + " " + zahl(in.m[4]) + " " + zahl(in.m[5]) + "\r\n";
  s += std::string("Zeigen=") + (in.zeigen ? "1" : "0") + "\r\n";
  return s;
}

Ergebnis lesen(std::string_view name, Inhalt* out) {
  dos::Handle h;
  if (dos::open(name, dos::OpenMode::Read, &h) != dos::kOk) return Ergebnis::fehlt;
  // One byte more than a side file may have: a longer file is damaged.
  std::string bytes(kMaxBytes + 1, '\0');
  size_t at = 0;
  int e = 0;
  // A read may deliver less than asked, so it repeats until the buffer is full, nothing more comes
  // or an error occurs.
  while (at < bytes.size()) {
    uint32_t got = 0;
    e = dos::read(h, bytes.data() + at, static_cast<uint32_t>(bytes.size() - at), &got);
    if (e != 0 || got == 0) break;
    at += got;
  }
  dos::close(h);
  bytes.resize(at);
  if (e != 0 || !aus_text(bytes, out)) return Ergebnis::defekt;
  return Ergebnis::gelesen;
}

int schreiben(std::string_view name, const Inhalt& in) {
  dos::Handle h;
  if (int e = dos::create(name, &h)) return e;
  const std::string bytes = als_text(in);
  uint32_t written = 0;
  int e = dos::write(h, bytes.data(), static_cast<uint32_t>(bytes.size()), &written);
  // DOS reports a full disk as a short count without an error, so the count is compared as well.
  if (e == 0 && written < bytes.size()) e = dos::kDiskFull;
  const int closed = dos::close(h);
  // The file is closed even after a failed write, and the earlier error takes precedence over that
  // of the close.
  return e != 0 ? e : closed;
}

int ersetzen(std::string_view name, const Inhalt& in) {
  dos::Replacement r;
  if (int e = dos::replace_begin(name, &r)) return e;
  const std::string bytes = als_text(in);
  uint32_t written = 0;
  int e = dos::write(r.handle, bytes.data(), static_cast<uint32_t>(bytes.size()), &written);
  if (e == 0 && written < bytes.size()) e = dos::kDiskFull;
  // The commit is reached only when every byte was written; its own error is handed back as well.
  if (e == 0) e = dos::replace_commit(r);
  dos::replace_abandon(r);  // after a failure; nothing once committed
  return e;
}

std::string name_fuer(std::string_view drawing) {
  const size_t start = drawing.find_last_of("\\/:");
  const size_t from = start == std::string_view::npos ? 0 : start + 1;
  // The search starts behind the folder, so a dot in a folder name is not taken for the extension.
  // Without a dot the whole name is kept and kEndung appended.
  const size_t dot = drawing.find('.', from);
  return std::string(drawing.substr(0, dot)) + kEndung;
}

std::string ordner(std::string_view path) {
  const size_t p = path.find_last_of("\\/:");
  if (p == std::string_view::npos) return "";
  if (path[p] == ':') return std::string(path.substr(0, p + 1));
  if (p == 2 && path[1] == ':') return std::string(path.substr(0, 2));
  return std::string(path.substr(0, p));
}

std::string relativ(std::string_view image, std::string_view folder) {
  if (folder.empty() || image.size() <= folder.size() + 1) return std::string(image);
  std::string_view f = folder;
  if (f.back() == '\\' || f.back() == '/') f.remove_suffix(1);
  if (image.size() <= f.size() + 1 || !gleich(image.substr(0, f.size()), f)) return std::string(image);
  // A matching prefix is not enough: with folder D:\PLAN, the image D:\PLANE\A.PNG has an "E" here
  // and keeps its full path.
  const char sep = image[f.size()];
  if (sep != '\\' && sep != '/') return std::string(image);
  return std::string(image.substr(f.size() + 1));
}

std::string aufloesen(std::string_view bild, std::string_view folder) {
  if (ist_laufwerk(bild)) return std::string(bild);
  if (!bild.empty() && (bild[0] == '\\' || bild[0] == '/'))
    return ist_laufwerk(folder) ? std::string(folder.substr(0, 2)) + std::string(bild) : std::string(bild);
  if (folder.empty()) return std::string(bild);
  std::string f(folder);
  // A bare "D:" needs the "\" too, because "D:A.PNG" would mean the current directory of that
  // drive, not its root.
  if (f.back() != '\\' && f.back() != '/' && f.back() != ':') f += '\\';
  else if (f.back() == ':') f += '\\';
  return f + std::string(bild);
}

}  // namespace vorlagedatei
