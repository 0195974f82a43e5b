#include "hpgl/hpgl.h"

#include <cstring>

namespace hpgl {
namespace {

// Decimal figures of a whole number, appended.
void put_int(std::string& out, int32_t v) {
  char t[12];
  char* q = t + sizeof t;
  uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  do {
    *--q = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (v < 0) *--q = '-';
  out.append(q, static_cast<size_t>(t + sizeof t - q));
}

// Plotter units: 40 per millimetre, y turned upwards from the bottom edge.
int32_t px(Real x) { return rt::round32(x * 40); }
int32_t py(const Plotter& p, Real y) { return rt::round32((p.height - y) * 40); }

void cmd(const Plotter& p, const char* op, Real x, Real y, std::string& out) {
  out += op;
  put_int(out, px(x));
  out += ',';
  put_int(out, py(p, y));
  out += ";\r\n";
}

}  // namespace

void plot_begin(Plotter& p, Real height, std::string& out) {
  p = Plotter{};
  p.height = height;
  out += "IN;\r\nSP1;\r\n";
}

void plot_record(Plotter& p, const zev_graph::DrawingRecord& rec, std::string& out) {
  if (rec.letter.size() != 1) return;
  const Real* n = rec.n;
  switch (rec.letter[0]) {
    case 'R':
      p.pen = 0;
      cmd(p, "PU", n[0], n[1], out);
      cmd(p, "EA", n[2], n[3], out);
      break;
    case 'L':
      // Exact equality of the numbers as read joins the line to the last one.
      if (n[0] == p.last_x && n[1] == p.last_y && p.pen == 1) {
        cmd(p, "PA", n[2], n[3], out);
      } else {
        cmd(p, "PU", n[0], n[1], out);
        cmd(p, "PD", n[2], n[3], out);
      }
      p.pen = 1;
      p.last_x = n[2];
      p.last_y = n[3];
      break;
    case 'K':
      p.pen = 0;
      cmd(p, "PU", n[0], n[1], out);
      out += "CI";
      put_int(out, rt::round32(n[2] * 40));
      out += ";\r\n";
      break;
    case 'B':
      // The plotter takes the radius from the start point and the centre.
      p.pen = 0;
      cmd(p, "PU", rec.xs, rec.ys, out);
      out += "PD;\r\nAA";
      put_int(out, px(n[0]));
      out += ',';
      put_int(out, py(p, n[1]));
      out += ',';
      put_int(out, rt::round32(n[3] - n[2]));
      out += ",5;\r\n";
      break;
    default:
      break;
  }
}

void plot_end(Plotter&, std::string& out) { out += "SP0;\r\n"; }

}  // namespace hpgl
