#include "imaging/JpegDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

namespace imgkit {
namespace {

// libjpeg reports errors through a callback that must not return: it jumps
// back to the decoding call, which then fails. Warnings (data cut short,
// stray bytes) are not errors.
struct ErrorJump {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

[[noreturn]] void OnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->back, 1);
}
void OnMessage(j_common_ptr info, int level) {
  if (level < 0) info->err->num_warnings++;
}
void OnOutput(j_common_ptr) {}

// One decompression over in-memory data. Everything that a jump may skip is
// plain data owned by libjpeg, released by jpeg_destroy_decompress.
class Decompression {
 public:
  Decompression() {
    info_.err = jpeg_std_error(&error_.manager);
    error_.manager.error_exit = OnError;
    error_.manager.emit_message = OnMessage;
    error_.manager.output_message = OnOutput;
  }
  ~Decompression() {
    if (created_) jpeg_destroy_decompress(&info_);
  }
  Decompression(const Decompression&) = delete;
  Decompression& operator=(const Decompression&) = delete;

  // Both run the whole libjpeg sequence inside one setjmp frame.
  bool Header(const uint8_t* data, size_t size, JpegFrame* frame) {
    if (setjmp(error_.back) != 0) return false;
    Start(data, size);
    frame->width = static_cast<int>(info_.image_width);
    frame->height = static_cast<int>(info_.image_height);
    frame->gray = info_.jpeg_color_space == JCS_GRAYSCALE;
    frame->cmyk = info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK;
    return true;
  }

  bool Pixels(const uint8_t* data, size_t size, const JpegFrame& frame, uint8_t* bgra) {
    if (setjmp(error_.back) != 0) return false;
    Start(data, size);
    if (static_cast<int>(info_.image_width) != frame.width || static_cast<int>(info_.image_height) != frame.height) {
      return false;
    }
    const bool cmyk = info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK;
    if (cmyk != frame.cmyk) return false;
    info_.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    info_.dct_method = JDCT_IFAST;
    jpeg_start_decompress(&info_);
    const size_t stride = static_cast<size_t>(frame.width) * 4;
    // Several rows per call: the decoder then writes upsampled rows in place
    // instead of through a row of its own.
    constexpr JDIMENSION kRowsPerCall = 16;
    JSAMPROW rows[kRowsPerCall];
    while (info_.output_scanline < info_.output_height) {
      const JDIMENSION first = info_.output_scanline;
      const JDIMENSION count = std::min<JDIMENSION>(kRowsPerCall, info_.output_height - first);
      for (JDIMENSION k = 0; k < count; ++k) rows[k] = bgra + static_cast<size_t>(first + k) * stride;
      if (jpeg_read_scanlines(&info_, rows, count) == 0) break;
    }
    // A cut-short picture ends here with a warning only.
    jpeg_abort_decompress(&info_);
    return true;
  }

 private:
  void Start(const uint8_t* data, size_t size) {
    jpeg_create_decompress(&info_);
    created_ = true;
    jpeg_mem_src(&info_, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info_, TRUE);
  }

  ErrorJump error_{};
  jpeg_decompress_struct info_{};
  bool created_ = false;
};

}  // namespace

bool DecodeJpegHeader(const uint8_t* data, size_t size, JpegFrame* frame) {
  if (data == nullptr || size == 0) return false;
  Decompression d;
  return d.Header(data, size, frame) && frame->width > 0 && frame->height > 0;
}

bool DecodeJpeg(const uint8_t* data, size_t size, const JpegFrame& frame, uint8_t* bgra) {
  if (data == nullptr || size == 0 || bgra == nullptr) return false;
  Decompression d;
  return d.Pixels(data, size, frame, bgra);
}

}  // namespace imgkit
