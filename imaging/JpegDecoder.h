// Part of ImgFile3.dll: JPEG decoding through libjpeg-turbo's libjpeg
// interface, which links into the module itself (the TurboJPEG interface's
// static library cannot go into a shared module).
#pragma once

#include <cstddef>
#include <cstdint>

namespace imgkit {

struct JpegFrame {
  int width = 0;
  int height = 0;
  bool gray = false;
  bool cmyk = false;  // CMYK or YCCK: decoded as C, M, Y, K bytes
};

// Reads the frame header of the JPEG data. False when the decoder refuses it.
bool DecodeJpegHeader(const uint8_t* data, size_t size, JpegFrame* frame);

// Decodes the JPEG data into `bgra` (frame.width * frame.height 32-bit
// pixels, blue first; C, M, Y, K for a four-colour frame), fast integer
// transform. A picture cut short still
// counts as decoded (its missing part stays as `bgra` held it), as viewers
// show it; false on an error.
bool DecodeJpeg(const uint8_t* data, size_t size, const JpegFrame& frame, uint8_t* bgra);

}  // namespace imgkit
