// How the picture protocol's fields look on the channel: a kind byte, then
// each field in order — integers and booleans as little-endian 32-bit
// values, texts as a length and their bytes, lists of texts as a count and
// the texts, records through their own field lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace picturehost::wire {

class Writer {
 public:
  explicit Writer(uint8_t kind) { out_.push_back(static_cast<char>(kind)); }
  Writer& operator()(const int32_t& v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    return *this;
  }
  Writer& operator()(const bool& v) { return (*this)(int32_t{v ? 1 : 0}); }
  Writer& operator()(const std::string& s) {
    (*this)(static_cast<int32_t>(s.size()));
    out_ += s;
    return *this;
  }
  Writer& operator()(const std::vector<std::string>& list) {
    (*this)(static_cast<int32_t>(list.size()));
    for (const std::string& s : list) (*this)(s);
    return *this;
  }
  template <class Record>
  Writer& operator()(const Record& r) {
    Record::Fields(*this, r);
    return *this;
  }
  const std::string& Bytes() const { return out_; }

 private:
  std::string out_;
};

// Reads what a Writer wrote, after the kind byte. Whatever the bytes, it
// reads only inside them: a message that ends early reads as zeros and
// empty texts and marks the reader as failed, as does a boolean other than
// 0 or 1 and a record that is not Valid.
class Reader {
 public:
  explicit Reader(const std::string& in) : in_(in), at_(in.empty() ? 0 : 1) {}
  bool Ok() const { return ok_; }
  bool AtEnd() const { return at_ == in_.size(); }

  Reader& operator()(int32_t& v) {
    v = 0;
    if (in_.size() - at_ < 4) return Fail();
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(in_[at_ + static_cast<size_t>(i)])) << (8 * i);
    at_ += 4;
    v = static_cast<int32_t>(u);
    return *this;
  }
  Reader& operator()(bool& v) {
    int32_t i = 0;
    (*this)(i);
    v = i == 1;
    return i == 0 || i == 1 ? *this : Fail();
  }
  Reader& operator()(std::string& s) {
    s.clear();
    int32_t n = 0;
    (*this)(n);
    if (n < 0 || in_.size() - at_ < static_cast<size_t>(n)) return Fail();
    s = in_.substr(at_, static_cast<size_t>(n));
    at_ += static_cast<size_t>(n);
    return *this;
  }
  Reader& operator()(std::vector<std::string>& list) {
    list.clear();
    int32_t n = 0;
    (*this)(n);
    if (n < 0) return Fail();
    // Each text takes at least its length: a count beyond what is left is a lie.
    if (static_cast<size_t>(n) > (in_.size() - at_) / 4) return Fail();
    for (int32_t i = 0; ok_ && i < n; ++i) {
      list.emplace_back();
      (*this)(list.back());
    }
    return *this;
  }
  template <class Record>
  Reader& operator()(Record& r) {
    Record::Fields(*this, r);
    if (!r.Valid()) Fail();
    return *this;
  }

 private:
  Reader& Fail() {
    ok_ = false;
    return *this;
  }
  const std::string& in_;
  size_t at_;
  bool ok_ = true;
};

}  // namespace picturehost::wire
