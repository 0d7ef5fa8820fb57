// Division of 32-bit numbers by a divisor fixed in advance, through
// multiplications and shifts: the box fit divides every pixel's sums by the
// same few box sizes, and a hardware division per channel costs more than
// summing the box.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

namespace picturehost {

class ExactDivision {
 public:
  // `divisor` from 1 to 2^32 - 1.
  explicit ExactDivision(uint32_t divisor) : shift_(32 + std::bit_width(divisor - 1)) {
    // ceil(2^shift / divisor): too large by less than 2^(shift - 32), which
    // no quotient of a 32-bit number can notice. A shift of 64 comes only
    // with a divisor that is no power of two.
    const uint64_t d = divisor;
    const uint64_t multiplier =
        shift_ < 64 ? ((uint64_t{1} << shift_) + d - 1) / d : std::numeric_limits<uint64_t>::max() / d + 1;
    high_ = multiplier >> 32;
    low_ = multiplier & 0xFFFFFFFFu;
  }

  // `n` / divisor, rounded down, for every 32-bit `n`: (n * multiplier) >>
  // shift, the 65-bit product taken in two halves.
  uint32_t operator()(uint32_t n) const {
    const uint64_t upper = n * high_ + ((n * low_) >> 32);
    return static_cast<uint32_t>(upper >> (shift_ - 32));
  }

 private:
  int shift_;
  uint64_t high_ = 0;
  uint64_t low_ = 0;
};

}  // namespace picturehost
