// The side file of a drawing's underlay (HAUS.VOR beside HAUS.ZEV) as the
// tracing program reads it: bytes from outside, which must give either a
// side file within its bounds (an image name of at most 255 characters, six
// finite numbers within their limit, a map that lays the image out flat)
// or none, never a crash or a hang. What is read is written back and reads
// as the same. The same bytes go to the image head's reader, which may say
// "no image" but must never read beyond them.
#include <cmath>
#include <cstring>
#include <string>

#include "exchange/vorlagedatei.h"
#include "platform/graph/imagehead.h"
#include "support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_work_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::keep_fuzzer_signals();
  fuzz::put_file("HAUS.VOR", data, size);
  vorlagedatei::Inhalt in;
  const vorlagedatei::Ergebnis e = vorlagedatei::lesen("HAUS.VOR", &in);
  if (e == vorlagedatei::Ergebnis::fehlt) fuzz::fail("HAUS.VOR not opened");
  vorlagedatei::Inhalt direct;
  const bool ok = vorlagedatei::aus_text(std::string(reinterpret_cast<const char*>(data), size), &direct);
  if (ok != (e == vorlagedatei::Ergebnis::gelesen)) fuzz::fail("the file and its bytes read differently");
  if (ok) {
    if (in.bild.empty() || in.bild.size() > vorlagedatei::kMaxPfad) fuzz::fail("image name out of bounds");
    for (double v : in.m)
      if (!std::isfinite(v) || std::fabs(v) > vorlagedatei::kMaxZahl) fuzz::fail("a number out of bounds");
    const double det = std::fabs(in.m[0] * in.m[4] - in.m[1] * in.m[3]);
    if (!(det > 1e-12 && det < 1e12)) fuzz::fail("a flat map taken");
    vorlagedatei::Inhalt again;
    if (!vorlagedatei::aus_text(vorlagedatei::als_text(in), &again)) fuzz::fail("written back, not read");
    if (again.bild != in.bild || again.zeigen != in.zeigen) fuzz::fail("written back, read otherwise");
    for (int i = 0; i < 6; ++i)
      if (std::fabs(again.m[i] - in.m[i]) > 1e-12 * std::fabs(in.m[i])) fuzz::fail("a number changed");
  }
  // An exact copy, so that a read beyond the input is one beyond a block.
  std::string copy(reinterpret_cast<const char*>(data), size);
  const imagehead::Head h = imagehead::read(reinterpret_cast<const uint8_t*>(copy.data()), copy.size());
  if ((h.format == imagehead::Format::unknown) != (h.width == 0 || h.height == 0)) fuzz::fail("a head half read");
  if (h.dpi_x < 0 || h.dpi_y < 0 || !std::isfinite(h.dpi_x) || !std::isfinite(h.dpi_y)) fuzz::fail("bad resolution");
  return 0;
}
