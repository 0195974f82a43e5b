/* The floor of a converter: the least a program must do to turn a drawing
 * file into an output of a given size. It reads the file in 64 KB blocks,
 * finds every line, parses every line as a number (sign, figures, point,
 * figures, exponent: the common forms, with no checks) and writes SIZE
 * bytes to OUTPUT in 64 KB blocks, each byte stored once into the block
 * before it is written. A converter's time over the floor's time for the
 * same input and the same output size says how much it spends beyond
 * reading, parsing and writing.
 *
 *   floor INPUT OUTPUT SIZE
 *
 * Prints the sum of the numbers on standard output, so that no compiler
 * leaves the parsing out.
 */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define BLOCK 65536

static const double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

/* One line as a number: no checks beyond what the common forms need. */
static double number(const char* p, const char* end) {
  while (p < end && *p == ' ') ++p;
  int neg = 0;
  if (p < end && (*p == '-' || *p == '+')) neg = *p++ == '-';
  uint64_t m = 0;
  int scale = 0;
  for (; p < end && (unsigned)(*p - '0') < 10; ++p) m = m * 10 + (uint64_t)(*p - '0');
  if (p < end && *p == '.')
    for (++p; p < end && (unsigned)(*p - '0') < 10; ++p, --scale) m = m * 10 + (uint64_t)(*p - '0');
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    int eneg = 0, e = 0;
    if (p < end && (*p == '-' || *p == '+')) eneg = *p++ == '-';
    for (; p < end && (unsigned)(*p - '0') < 10; ++p) e = e * 10 + (*p - '0');
    scale += eneg ? -e : e;
  }
  if (scale < -22) scale = -22;
  if (scale > 22) scale = 22;
  double v = (double)m;
  v = scale < 0 ? v / kPow10[-scale] : v * kPow10[scale];
  return neg ? -v : v;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: floor INPUT OUTPUT SIZE\n");
    return 2;
  }
  int in = open(argv[1], O_RDONLY);
  if (in < 0) {
    perror(argv[1]);
    return 1;
  }
  /* A line that crosses a block boundary is carried to the front. */
  static char buf[2 * BLOCK];
  size_t held = 0;
  double sum = 0;
  for (;;) {
    ssize_t got = read(in, buf + held, BLOCK);
    if (got < 0) {
      perror(argv[1]);
      return 1;
    }
    size_t n = held + (size_t)got;
    const char* p = buf;
    const char* end = buf + n;
    for (;;) {
      const char* q = p;
      while (q < end && *q != '\n') ++q;
      if (q == end && got > 0) break;
      const char* e = q > p && q[-1] == '\r' ? q - 1 : q;
      sum += number(p, e);
      p = q + 1;
      if (q >= end) break;
    }
    if (got == 0) break;
    held = (size_t)(end - p);
    if (held > BLOCK) held = 0; /* a line longer than a block: its head is dropped */
    memmove(buf, end - held, held);
  }
  close(in);

  long long size = atoll(argv[3]);
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) {
    perror(argv[2]);
    return 1;
  }
  static char block[BLOCK];
  static char pattern[BLOCK];
  for (size_t i = 0; i < BLOCK; ++i) pattern[i] = (char)('0' + i % 10);
  while (size > 0) {
    size_t n = size < BLOCK ? (size_t)size : BLOCK;
    memcpy(block, pattern, n);
    if (write(out, block, n) != (ssize_t)n) {
      perror(argv[2]);
      return 1;
    }
    size -= (long long)n;
  }
  if (close(out) != 0) {
    perror(argv[2]);
    return 1;
  }
  printf("%.17g\n", sum);
  return 0;
}
