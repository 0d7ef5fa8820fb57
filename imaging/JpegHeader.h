// Reading a JPEG file's header (its markers up to the first scan) without
// reading the compressed picture data.
#pragma once

#include <cstdint>

namespace imgkit {

struct JpegHeader {
  int width = 0;
  int height = 0;
  bool gray = false;  // one component: grey levels
  bool cmyk = false;  // four components: CMYK, or YCCK that decodes to CMYK
  // An Adobe segment is present: its CMYK (and YCCK) values are stored
  // inverted, 0 meaning full ink, as Adobe's programs write them.
  bool adobe = false;
  int64_t fileSize = 0;
};

// Reads the header of the open regular file `fd`. Only the markers the
// decoder needs to judge the picture (tables, frame, scan, JFIF and Adobe
// segments) are read; metadata segments are skipped without reading them.
// True when the decoder accepts the header; the size is not checked here.
bool ReadJpegHeader(int fd, JpegHeader* header);

}  // namespace imgkit
