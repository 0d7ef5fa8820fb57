// The box fit: each pixel of the smaller picture is the rounded mean of the
// source pixels its box covers, computed column sums first, four pixels at a
// time where the processor allows.
#include "picture/host/BoxFit.h"

#include <algorithm>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "picture/host/ExactDivision.h"

namespace picturehost {
namespace {

// The divisions of one fit: the box of destination column x over `rows`
// source rows holds (left[x + 1] - left[x]) * rows pixels. Rows come in two
// heights only, the shorter one `shortRows`.
struct BoxDivisions {
  int32_t shortRows = 0;
  std::vector<ExactDivision> byHeight[2];
  const ExactDivision& For(int32_t rows, int32_t x) const {
    return byHeight[rows == shortRows ? 0 : 1][static_cast<size_t>(x)];
  }
};

// Sums the bytes of source rows [top, bottom) column by column into `sums`,
// one sum per byte (blue, green, red and the unused fourth byte of every
// pixel); at most kMaxBoxRows rows.
void SumRows(const uint32_t* from, int32_t w, int32_t top, int32_t bottom, uint16_t* sums) {
  const size_t n = static_cast<size_t>(w) * 4;
  const auto* first = reinterpret_cast<const uint8_t*>(from + static_cast<size_t>(top) * static_cast<size_t>(w));
  size_t i = 0;
#if defined(__SSE2__)
  // Four pixels at a time, down the rows, in registers.
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    __m128i low = zero;
    __m128i high = zero;
    for (int32_t sy = top; sy < bottom; ++sy) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + static_cast<size_t>(sy - top) * n + i));
      low = _mm_add_epi16(low, _mm_unpacklo_epi8(b, zero));
      high = _mm_add_epi16(high, _mm_unpackhi_epi8(b, zero));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + i), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + i + 8), high);
  }
#endif
  for (; i < n; ++i) {
    uint16_t sum = 0;
    for (int32_t sy = top; sy < bottom; ++sy) sum = static_cast<uint16_t>(sum + first[static_cast<size_t>(sy - top) * n + i]);
    sums[i] = sum;
  }
}

// Averages each destination pixel over the source pixels it covers, for
// destination rows [firstRow, endRow): the box's source rows are summed
// column by column first, then each box's columns.
void BoxFitRows(const uint32_t* from, int32_t w, int32_t h, uint32_t* to, int32_t dw, int32_t dh,
                const std::vector<int32_t>& left, const BoxDivisions& divisions, int32_t firstRow, int32_t endRow) {
  std::vector<uint16_t> columns(static_cast<size_t>(w) * 4);
  for (int32_t y = firstRow; y < endRow; ++y) {
    const auto top = static_cast<int32_t>(static_cast<long long>(y) * h / dh);
    const auto bottom = static_cast<int32_t>(static_cast<long long>(y + 1) * h / dh);
    SumRows(from, w, top, bottom, columns.data());
    uint32_t* dst = to + static_cast<size_t>(y) * static_cast<size_t>(dw);
    const int32_t rows = bottom - top;
    for (int32_t x = 0; x < dw; ++x) {
      const int32_t fromX = left[static_cast<size_t>(x)];
      const int32_t toX = left[static_cast<size_t>(x) + 1];
      uint32_t sum[3] = {0, 0, 0};
      for (int32_t sx = fromX; sx < toX; ++sx) {
        const uint16_t* c = &columns[static_cast<size_t>(sx) * 4];
        sum[0] += c[0];
        sum[1] += c[1];
        sum[2] += c[2];
      }
      const ExactDivision& divide = divisions.For(rows, x);
      const auto half = static_cast<uint32_t>(static_cast<uint64_t>(toX - fromX) * static_cast<uint64_t>(rows) / 2);
      dst[x] = 0xFF000000u | (divide(sum[2] + half) << 16) | (divide(sum[1] + half) << 8) | divide(sum[0] + half);
    }
  }
}

}  // namespace

void BoxFit(const uint32_t* from, int32_t w, int32_t h, uint32_t* to, int32_t dw, int32_t dh) {
  std::vector<int32_t> left(static_cast<size_t>(dw) + 1);
  for (int32_t x = 0; x <= dw; ++x) left[static_cast<size_t>(x)] = static_cast<int32_t>(static_cast<long long>(x) * w / dw);
  BoxDivisions divisions;
  divisions.shortRows = h / dh;
  for (int k = 0; k < 2; ++k) {
    divisions.byHeight[k].reserve(static_cast<size_t>(dw));
    for (int32_t x = 0; x < dw; ++x) {
      const long long count =
          static_cast<long long>(left[static_cast<size_t>(x) + 1] - left[static_cast<size_t>(x)]) *
          (divisions.shortRows + k);
      divisions.byHeight[k].emplace_back(static_cast<uint32_t>(count));
    }
  }
  const int32_t half = dh / 2;
  if (static_cast<long long>(w) * h < 4'000'000 || half == 0) {
    BoxFitRows(from, w, h, to, dw, dh, left, divisions, 0, dh);
    return;
  }
#if defined(_WIN32) && !defined(_GLIBCXX_HAS_GTHREADS)
  // The Windows twin's runtime has no threads: one half after the other.
  BoxFitRows(from, w, h, to, dw, dh, left, divisions, 0, dh);
#else
  std::thread other([&] { BoxFitRows(from, w, h, to, dw, dh, left, divisions, half, dh); });
  BoxFitRows(from, w, h, to, dw, dh, left, divisions, 0, half);
  other.join();
#endif
}

}  // namespace picturehost
