// The contract between the device kernel and the output drivers: interrupt
// numbers and function codes. Arguments travel in dos::Regs (AX, BX, CX, DX).
#pragma once

#include <cstdint>

namespace adi {

constexpr uint8_t kVectorInt = 0x78;  // vector drivers: DXF, PostScript
constexpr uint8_t kRasterInt = 0x7B;  // raster drivers: TIFF, PCX
constexpr uint16_t kIdentifyAnswer = 0x4753;

// Answers of the start calls in AX. The kernel takes anything but the ready
// answer as a refusal; the drivers here refuse with the answers below.
constexpr uint16_t kVectorReady = 0;
constexpr uint16_t kVectorNotReady = 3;
constexpr uint16_t kRasterReady = 1;
constexpr uint16_t kRasterNotReady = 0;
// BX of both start calls: 1 in, 0 back (a driver word nobody reads).
constexpr uint16_t kStartIn = 1;
constexpr uint16_t kStartOut = 0;

// Vector driver functions, in AL (AH is ignored).
enum : uint8_t {
  kVStart = 1,  // BX = 1; out AX = kVectorReady, BX = 0
  kVEnd = 2,
  kVMove = 3,      // BX = x, CX = y
  kVDraw = 4,      // BX = x, CX = y
  kVPen = 5,       // BX = pen
  kVSpeed = 6,     // BX = speed
  kVLineType = 7,  // BX = line type
  kVStartNotice = 8,
  kVAbort = 9,
  kVIdentify = 0x2F,  // out AX = 4753h, BX = 0, CX:DX = replaced handler
};

// Raster driver commands: AH = 80h, function in AL. Any other AH is a line
// transfer: AX = bytes with ink, BX = offset and CX = segment of the line
// buffer, DX = line number from 1.
enum : uint16_t {
  kRStart = 0x8001,  // BX = 1, CX = width, DX = height; out AX = kRasterReady, BX = 0
  kREnd = 0x8002,
  kRAbort = 0x8003,
  kRIdentify = 0x802F,
};

}  // namespace adi
