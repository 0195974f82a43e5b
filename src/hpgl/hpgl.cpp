#include "hpgl/hpgl.h"

#include <cstring>

#include "common/numtext.h"

namespace hpgl {
namespace {

// Plotter units: 40 per millimetre, y turned upwards from the bottom edge.
int32_t px(Real x) { return rt::round32(x * 40); }
int32_t py(const Plotter& p, Real y) { return rt::round32((p.height - y) * 40); }

// The text of one record, built at a pointer into a buffer large enough for
// two commands (each at most 2 + 11 + 1 + 11 + 3 characters).
char* text(char* q, const char* t, size_t n) {
  std::memcpy(q, t, n);
  return q + n;
}

char* cmd(const Plotter& p, const char (&op)[3], Real x, Real y, char* q) {
  q = text(q, op, 2);
  q = rt::put_int(q, px(x));
  *q++ = ',';
  q = rt::put_int(q, py(p, y));
  return text(q, ";\r\n", 3);
}

}  // namespace

void plot_begin(Plotter& p, Real height, std::string& out) {
  p = Plotter{};
  p.height = height;
  out += "IN;\r\nSP1;\r\n";
}

void plot_record(Plotter& p, const zev_graph::DrawingRecord& rec, std::string& out) {
  const Real* n = rec.n;
  char buf[96];
  char* q = buf;
  switch (rec.figure) {
    case 'R':
      p.pen = 0;
      q = cmd(p, "PU", n[0], n[1], q);
      q = cmd(p, "EA", n[2], n[3], q);
      break;
    case 'L':
      // Exact equality of the numbers as read joins the line to the last one.
      if (n[0] == p.last_x && n[1] == p.last_y && p.pen == 1) {
        q = cmd(p, "PA", n[2], n[3], q);
      } else {
        q = cmd(p, "PU", n[0], n[1], q);
        q = cmd(p, "PD", n[2], n[3], q);
      }
      p.pen = 1;
      p.last_x = n[2];
      p.last_y = n[3];
      break;
    case 'K':
      p.pen = 0;
      q = cmd(p, "PU", n[0], n[1], q);
      q = text(q, "CI", 2);
      q = rt::put_int(q, rt::round32(n[2] * 40));
      q = text(q, ";\r\n", 3);
      break;
    case 'B':
      // The plotter takes the radius from the start point and the centre.
      p.pen = 0;
      q = cmd(p, "PU", rec.xs, rec.ys, q);
      q = text(q, "PD;\r\nAA", 7);
      q = rt::put_int(q, px(n[0]));
      *q++ = ',';
      q = rt::put_int(q, py(p, n[1]));
      *q++ = ',';
      q = rt::put_int(q, rt::round32(n[3] - n[2]));
      q = text(q, ",5;\r\n", 5);
      break;
    default:
      return;
  }
  out.append(buf, static_cast<size_t>(q - buf));
}

void plot_end(Plotter&, std::string& out) { out += "SP0;\r\n"; }

}  // namespace hpgl
