#include "tools/zevconv/source.h"

#include "common/numtext.h"
#include "exchange/zev_graph.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/dos/hostpaths.h"

namespace zevconv {
namespace {

constexpr size_t kChunk = 65536;

// What the bytes of a text have shown so far.
struct Scan {
  uint64_t at = 0;     // bytes looked at
  bool ended = false;  // a Ctrl-Z ends the text
  bool blank = true;   // nothing but blanks and line ends so far
  int bad = -1;        // the first control character, if any
  uint64_t bad_at = 0;
};

// The control characters that end the scan: Ctrl-Z (the end of the text)
// and every one but tab, line feed, form feed and carriage return.
constexpr uint32_t kStops = ~((1u << '\t') | (1u << '\n') | (1u << '\f') | (1u << '\r'));

void scan(Scan& s, const char* p, size_t n) {
  size_t i = 0;
  // Up to the first character that is not blank (or a stop).
  for (; s.blank && i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (c < 0x20 && ((kStops >> c) & 1)) break;
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') s.blank = false;
  }
  // Then only a stop matters.
  for (; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (c < 0x20 && ((kStops >> c) & 1)) break;
  }
  if (i < n) {
    if (p[i] == 0x1A) {
      s.ended = true;
    } else {
      s.bad = static_cast<unsigned char>(p[i]);
      s.bad_at = s.at + i;
    }
    ++i;
  }
  s.at += i;
}

std::string hex2(int c) {
  const char* d = "0123456789ABCDEF";
  return std::string(1, d[(c >> 4) & 15]) + d[c & 15] + "h";
}

}  // namespace

int source_open_handle(const Source& s, dos::Handle* h) {
  if (!s.host_name.empty()) return dos::open_host(s.folder, s.host_name, dos::OpenMode::Read, h);
  return dos::open(s.dos_path, dos::OpenMode::Read, h);
}

int source_open(rt::TextFile& f, const Source& s) {
  if (s.bytes) {
    rt::text_reset_bytes(f, *s.bytes, "-");
    return 0;
  }
  dos::Handle h;
  if (int e = source_open_handle(s, &h)) return e;
  rt::text_reset_handle(f, h, s.dos_path);
  return 0;
}

std::string not_a_drawing(const Source& s, int* error) {
  *error = 0;
  Scan sc;
  if (s.bytes) {
    scan(sc, s.bytes->data(), s.bytes->size());
  } else {
    dos::Handle h;
    if (int e = source_open_handle(s, &h)) {
      *error = e;
      return T("nicht lesbar");
    }
    std::string buf(kChunk, '\0');
    for (;;) {
      uint32_t got = 0;
      if (int e = dos::read(h, buf.data(), static_cast<uint32_t>(buf.size()), &got)) {
        *error = e;
        break;
      }
      if (got == 0) break;
      scan(sc, buf.data(), got);
      if (sc.ended || sc.bad >= 0) break;
    }
    dos::close(h);
    if (*error) return T("nicht lesbar");
  }
  if (sc.bad >= 0)
    return T("keine Zeichnung (Binärdaten: Byte ") + hex2(sc.bad) + T(" an Stelle ") +
           rt::int_str(static_cast<int64_t>(sc.bad_at)) + ")";
  if (sc.blank) return "";
  // The records as the drawing reader reads them, up to the first figure.
  rt::TextFile f;
  if (int e = source_open(f, s)) {
    *error = e;
    return T("nicht lesbar");
  }
  bool figure = false;
  zev_graph::DrawingRecord rec;
  do {
    zev_graph::read_drawing_record(f, 255, &rec);
    figure = rec.figure != 0;
  } while (!figure && !rt::text_eof(f));
  rt::text_close(f);
  if (!figure) return T("keine Zeichnung (keine Zeile L, R, K oder B, mit der eine Figur beginnt)");
  return "";
}

std::string read_standard_input(std::string* bytes) {
  bytes->clear();
  for (;;) {
    const size_t old = bytes->size();
    bytes->resize(old + kChunk);
    uint32_t got = 0;
    int e = dos::read(dos::kStdIn, bytes->data() + old, static_cast<uint32_t>(kChunk), &got);
    bytes->resize(old + got);
    if (e != 0) return T("Standardeingabe nicht lesbar, DOS-Fehler ") + rt::int_str(e);
    if (got == 0) return "";
    if (bytes->size() > kMaxInput) return T("Standardeingabe zu groß (mehr als 256 MB)");
  }
}

}  // namespace zevconv
