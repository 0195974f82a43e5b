// The underlay of the graphics layer: what the heads of image files say,
// images loaded through the DOS layer (and refused before they are
// decoded), and the one compose function that the window and the
// screenshots share.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "platform/dos/dos.h"
#include "platform/graph/graph.h"
#include "platform/graph/imagehead.h"
#include "platform/graph/underlay.h"
#include "platform/video/image.h"
#include "support/progtest.h"
#include "support/tablet.h"

namespace {

using imagehead::Format;

std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string le16(uint32_t v) { return {char(v), char(v >> 8)}; }
std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// A PNG head: the signature, IHDR, and a pHYs chunk when ppm is given.
std::string png_head(uint32_t w, uint32_t h, uint32_t ppm) {
  std::string s = "\x89PNG\r\n\x1A\n";
  s += be32(13) + "IHDR" + be32(w) + be32(h) + std::string("\x08\x00\x00\x00\x00", 5) + be32(0);
  if (ppm) s += be32(9) + "pHYs" + be32(ppm) + be32(ppm) + std::string(1, '\1') + be32(0);
  return s + be32(0) + "IDAT";
}

std::string tiff_head(uint32_t w, uint32_t h, uint32_t dpi, uint16_t unit) {
  std::string s = "II*" + std::string(1, '\0') + le32(8) + le16(5);
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
    s += le16(tag) + le16(type) + le32(1) + le32(value);
  };
  const uint32_t rationals = 8 + 2 + 5 * 12 + 4;
  entry(256, 3, w);
  entry(257, 4, h);
  entry(282, 5, rationals);
  entry(283, 5, rationals + 8);
  entry(296, 3, unit);
  return s + le32(0) + le32(dpi) + le32(1) + le32(dpi) + le32(1);
}

TEST(ImageHead, SizeAndResolutionBeforeDecoding) {
  const std::string bmp = zevtest::tablet::grey_bmp(30, 20, 300, [](int, int) { return 0; });
  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x01\x00\xC8\x00\xC8\x00\x00", 20) +
                           std::string("\xFF\xC0\x00\x0B\x08\x00\x30\x00\x40\x01\x01\x11\x00", 13);
  const struct {
    const char* what;
    std::string bytes;
    Format format;
    uint32_t w, h;
    double dpi;
  } cases[] = {
      {"PNG at 200 dpi", png_head(4960, 3508, 7874), Format::png, 4960, 3508, 200},
      {"PNG without pHYs", png_head(10, 20, 0), Format::png, 10, 20, 0},
      {"PNG claiming 4 billion pixels a side", png_head(0xFFFFFFFF, 0xFFFFFFFF, 0), Format::png, 0xFFFFFFFF, 0xFFFFFFFF,
       0},
      {"BMP at 300 dpi", bmp, Format::bmp, 30, 20, 300},
      {"TIFF in inches", tiff_head(64, 48, 200, 2), Format::tiff, 64, 48, 200},
      {"TIFF in centimetres", tiff_head(64, 48, 100, 3), Format::tiff, 64, 48, 254},
      {"TIFF without a unit", tiff_head(64, 48, 100, 1), Format::tiff, 64, 48, 0},
      {"JPEG at 200 dpi", jpeg, Format::jpeg, 64, 48, 200},
      {"a PNG cut in its IHDR", png_head(10, 20, 0).substr(0, 20), Format::unknown, 0, 0, 0},
      {"a TIFF whose directory lies beyond the end", tiff_head(64, 48, 200, 2).substr(0, 12), Format::unknown, 0, 0, 0},
      {"a BMP of width 0", "BM" + std::string(12, '\0') + le32(40) + le32(0) + le32(5) + std::string(24, '\0'),
       Format::unknown, 0, 0, 0},
      {"a JPEG without a frame", std::string("\xFF\xD8\xFF\xD9", 4), Format::unknown, 0, 0, 0},
      {"text", "Das ist kein Bild.", Format::unknown, 0, 0, 0},
      {"nothing", "", Format::unknown, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const imagehead::Head h = imagehead::read(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(h.format, c.format) << c.what;
    EXPECT_EQ(h.width, c.w) << c.what;
    EXPECT_EQ(h.height, c.h) << c.what;
    EXPECT_NEAR(h.dpi_x, c.dpi, 1e-9) << c.what;
  }
}

// Images through the DOS layer: decoded into grey levels with their halved
// copies, or refused with the reason, a giant at once.
TEST(Underlay, ImagesLoadedOrRefused) {
  zevtest::TempDir dir;
  zevtest::InDir in(dir.path());
  ASSERT_TRUE(in.ok());
  setenv("ZEVANORT_DRIVES", ("C=" + zevtest::real_path(dir.path())).c_str(), 1);
  dos::reset();
  dir.write("A.BMP",
            zevtest::tablet::grey_bmp(5, 3, 150, [](int x, int y) { return static_cast<uint8_t>(x * 50 + y); }));
  dir.write("TEXT.PNG", "kein Bild");
  dir.write("RIESE.PNG", png_head(20000, 20000, 0));
  dir.write("HALB.BMP", zevtest::tablet::grey_bmp(50, 30, 150, [](int, int) { return 9; }).substr(0, 600));

  underlay::Loaded l = underlay::load_image("C:\\A.BMP");
  ASSERT_TRUE(l.image) << static_cast<int>(l.problem);
  EXPECT_EQ(l.width, 5);
  EXPECT_EQ(l.height, 3);
  EXPECT_EQ(l.dpi_x, 150);
  ASSERT_EQ(l.image->levels.size(), 4u);  // 5 x 3, 3 x 2, 2 x 1, 1 x 1
  EXPECT_EQ(l.image->levels[0].grey[0], 0);
  EXPECT_EQ(l.image->levels[0].grey[1 * 5 + 4], 201);
  EXPECT_EQ(l.image->levels[1].w, 3);
  EXPECT_EQ(l.image->levels[1].grey[0], (0 + 50 + 1 + 51 + 2) / 4);
  EXPECT_EQ(l.image->bytes(), 15u + 6 + 2 + 1);

  const struct {
    const char* path;
    underlay::Problem problem;
  } refused[] = {{"C:\\FEHLT.PNG", underlay::Problem::open},
                 {"C:\\TEXT.PNG", underlay::Problem::no_image},
                 {"C:\\RIESE.PNG", underlay::Problem::too_large},
                 {"C:\\HALB.BMP", underlay::Problem::damaged}};
  for (const auto& r : refused) {
    const auto t0 = std::chrono::steady_clock::now();
    l = underlay::load_image(r.path);
    EXPECT_FALSE(l.image) << r.path;
    EXPECT_EQ(l.problem, r.problem) << r.path;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1)) << r.path;
  }
  EXPECT_EQ(underlay::load_image("C:\\FEHLT.PNG").dos_error, dos::kFileNotFound);
  unsetenv("ZEVANORT_DRIVES");
  dos::reset();
}

// The picture: the palette everywhere, the underlay's tones only where the
// framebuffer shows its key colour inside its rectangle and the image
// reaches; a view of the whole image reads a halved copy.
TEST(Underlay, ComposedUnderTheKeyColourOnly) {
  underlay::reset();
  auto img = std::make_shared<underlay::Image>();
  img->levels.resize(1);
  img->levels[0].w = 4;
  img->levels[0].h = 4;
  img->levels[0].grey = {0, 255, 0, 255, 255, 0, 255, 0, 0, 255, 0, 255, 255, 0, 255, 0};
  ASSERT_TRUE(underlay::build_levels(*img));
  const int w = 8, h = 4;
  uint8_t fb[w * h];
  std::memset(fb, 1, sizeof fb);
  fb[1] = 15;  // a figure's pixel
  uint32_t out[w * h];
  underlay::Placement p;  // one image pixel a screen pixel
  p.x1 = 0, p.y1 = 0, p.x2 = 6, p.y2 = 3;
  p.key = 1;
  underlay::show(img, p);
  EXPECT_TRUE(underlay::active());
  underlay::compose(fb, w, h, out);
  auto rgb = [](uint32_t v) { return v & 0xFFFFFF; };
  EXPECT_EQ(rgb(out[0]), underlay::tone(1, 0));
  EXPECT_EQ(rgb(out[1]), graph::palette_rgb(15)) << "a figure stays on top";
  EXPECT_EQ(rgb(out[2]), underlay::tone(1, 0));
  EXPECT_EQ(rgb(out[3]), underlay::tone(1, 255));
  EXPECT_EQ(rgb(out[4]), graph::palette_rgb(1)) << "beyond the image";
  EXPECT_EQ(rgb(out[7]), graph::palette_rgb(1)) << "beyond the rectangle";
  EXPECT_NE(underlay::tone(1, 0), underlay::tone(1, 255));
  EXPECT_NE(underlay::tone(1, 255), graph::palette_rgb(15)) << "paper is not white: figures show on it";

  // Two image pixels a screen pixel: the halved copy, a chequer gone grey.
  p.a = 2, p.e = 2;
  underlay::show(img, p);
  underlay::compose(fb, w, h, out);
  EXPECT_EQ(rgb(out[0]), underlay::tone(1, 128));
  underlay::remove();
  EXPECT_FALSE(underlay::active());
  underlay::compose(fb, w, h, out);
  EXPECT_EQ(rgb(out[0]), graph::palette_rgb(1));
}

}  // namespace
