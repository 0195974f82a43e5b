/*
 * Converts text between CP437 bytes and UTF-8, with Unicode code points as the step between. Bytes
 * below 0x80 stand for themselves in both directions, so CR, LF and the bell pass unchanged; the
 * upper half goes through one table, read by index one way and searched the other. What CP437
 * cannot express becomes "?" on the way in.
 */
#include "platform/dos/cp437.h"

namespace cp437 {
namespace {

// Indexed by the byte less 0x80: byte 0x84 takes entry 4, 0x00E4. The entries must stay distinct,
// or a byte would not survive the way to UTF-8 and back.
const uint16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Three bytes are the longest form because no table entry exceeds 0xFFFF. 0x00E4 becomes C3 A4,
// 0x2502 becomes E2 94 82.
void put_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

uint32_t to_unicode(uint8_t c) { return c < 0x80 ? c : kHigh[c - 0x80]; }

bool from_unicode(uint32_t cp, uint8_t* c) {
  if (cp < 0x80) {
    *c = static_cast<uint8_t>(cp);
    return true;
  }
  for (int i = 0; i < 128; ++i) {
    if (kHigh[i] == cp) {
      *c = static_cast<uint8_t>(0x80 + i);
      return true;
    }
  }
  // c stays unwritten here, so the caller must test the answer before using it.
  return false;
}

std::string to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) put_utf8(out, to_unicode(c));
  return out;
}

std::string from_utf8(std::string_view text, bool* lossless) {
  std::string out;
  bool ok = true;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    uint32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c, len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F, len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F, len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07, len = 4;
    } else {
      cp = 0xFFFD, len = 1;  // stray continuation byte
    }
    if (len > 1) {
      if (i + len > text.size()) {
        cp = 0xFFFD, len = text.size() - i;
      } else {
        for (size_t k = 1; k < len; ++k) {
          unsigned char d = static_cast<unsigned char>(text[i + k]);
          if ((d & 0xC0) != 0x80) {
            // The length shrinks to the bytes before the offending one, which is then read again
            // as a new start: E2 41 42 gives "?AB".
            cp = 0xFFFD, len = k;
            break;
          }
          cp = (cp << 6) | (d & 0x3F);
        }
      }
    }
    uint8_t b;
    if (from_unicode(cp, &b)) {
      out += static_cast<char>(b);
    } else {
      // One "?" replaces the whole sequence, whatever its length. A "?" in the input leaves ok
      // true, so only the flag tells the two apart.
      out += '?';
      ok = false;
    }
    i += len;
  }
  if (lossless) *lossless = ok;
  return out;
}

}  // namespace cp437
