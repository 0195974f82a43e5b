// Build tool: turns a UTF-8 text of the source tree into a DOS text of the
// program directory, CP437 with CR LF line ends. A character CP437 lacks
// stops the build.
//   cp437text IN OUT
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dos/cp437.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cp437text: %s cannot be read\n", argv[1]);
    return 1;
  }
  std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string lf;
  for (char c : utf8)
    if (c != '\r') lf += c;
  bool lossless = true;
  std::string text = cp437::from_utf8(lf, &lossless);
  if (!lossless) {
    std::fprintf(stderr, "cp437text: %s holds characters that CP437 lacks\n", argv[1]);
    return 1;
  }
  std::string dos;
  for (char c : text) {
    if (c == '\n') dos += '\r';
    dos += c;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << dos;
  return out.good() ? 0 : 1;
}
