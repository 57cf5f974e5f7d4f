// Checked little-endian reading and writing of file and network records.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace vortan {

// True when [offset, offset + length) lies inside a buffer of `size` bytes.
// Written subtractively so that no sum can wrap.
constexpr bool RangeInside(size_t offset, size_t length, size_t size) {
  return offset <= size && length <= size - offset;
}

// count * elementSize without overflow; false when the product does not fit.
constexpr bool CheckedMul(size_t count, size_t elementSize, size_t& product) {
  if (elementSize != 0 && count > SIZE_MAX / elementSize) return false;
  product = count * elementSize;
  return true;
}

// ByteReader walks a byte span field by field. Every read is bounds-checked;
// a failed read sets a sticky failure flag, yields zeros and moves nothing,
// so a record can be read field by field and checked once with ok().
class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}
  ByteReader(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data), data ? size : 0) {}

  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }
  size_t size() const { return data_.size(); }
  size_t remaining() const { return data_.size() - pos_; }
  std::span<const uint8_t> data() const { return data_; }

  bool u8(uint8_t& v) { return read(&v, 1, [&](const uint8_t* p) { v = p[0]; }); }
  bool u16le(uint16_t& v) {
    return read(&v, 2, [&](const uint8_t* p) { v = uint16_t(p[0] | (p[1] << 8)); });
  }
  bool u32le(uint32_t& v) {
    return read(&v, 4, [&](const uint8_t* p) {
      v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    });
  }
  bool i8(int8_t& v) {
    uint8_t u = 0;
    bool r = u8(u);
    v = int8_t(u);
    return r;
  }
  bool i16le(int16_t& v) {
    uint16_t u = 0;
    bool r = u16le(u);
    v = int16_t(u);
    return r;
  }
  bool i32le(int32_t& v) {
    uint32_t u = 0;
    bool r = u32le(u);
    v = int32_t(u);
    return r;
  }
  // Copies n bytes into out (zero-filled on failure).
  bool bytes(void* out, size_t n) {
    if (!ok_ || !RangeInside(pos_, n, data_.size())) {
      fail();
      if (out && n) std::memset(out, 0, n);
      return false;
    }
    if (n) std::memcpy(out, data_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  // Hands out a view of the next n bytes without copying.
  bool view(std::span<const uint8_t>& out, size_t n) {
    if (!ok_ || !RangeInside(pos_, n, data_.size())) {
      fail();
      out = {};
      return false;
    }
    out = data_.subspan(pos_, n);
    pos_ += n;
    return true;
  }
  bool skip(size_t n) {
    if (!ok_ || !RangeInside(pos_, n, data_.size())) return fail();
    pos_ += n;
    return true;
  }
  bool seek(size_t offset) {
    if (!ok_ || offset > data_.size()) return fail();
    pos_ = offset;
    return true;
  }
  // A reader over [offset, offset + size) of this reader's data; a range
  // outside the data gives a failed, empty reader.
  ByteReader sub(size_t offset, size_t size) const {
    ByteReader r;
    if (!RangeInside(offset, size, data_.size())) {
      r.ok_ = false;
      return r;
    }
    r.data_ = data_.subspan(offset, size);
    return r;
  }

 private:
  bool fail() {
    ok_ = false;
    return false;
  }
  template <typename F>
  bool read(void* out, size_t n, F&& decode) {
    if (!ok_ || !RangeInside(pos_, n, data_.size())) {
      std::memset(out, 0, n);
      return fail();
    }
    decode(data_.data() + pos_);
    pos_ += n;
    return true;
  }

  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// ByteWriter appends little-endian fields to a growing buffer, with patching
// of fields written earlier (offsets and counts known only at the end).
// A field is written whole into room made ahead: the buffer holds zeroed
// slack past the written bytes, so a write is a test and a copy, and only
// growing (out of line) touches the vector's own growth. The slack is cut
// off whenever the buffer is looked at or taken.
class ByteWriter {
 public:
  void u8(uint8_t v) { put(&v, 1); }
  void u16le(uint16_t v) {
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    put(b, 2);
  }
  void u32le(uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    put(b, 4);
  }
  void i16le(int16_t v) { u16le(uint16_t(v)); }
  void i32le(int32_t v) { u32le(uint32_t(v)); }
  void bytes(const void* p, size_t n) {
    if (n) put(p, n);
  }
  void zeros(size_t n) {
    if (!n) return;
    if (buf_.size() - used_ < n) Grow(n);
    std::memset(buf_.data() + used_, 0, n);
    used_ += n;
  }
  // Overwrites a 32-bit field at offset; false when it lies outside.
  bool patchU32le(size_t offset, uint32_t v) {
    if (!RangeInside(offset, 4, used_)) return false;
    for (int i = 0; i < 4; ++i) buf_[offset + i] = uint8_t(v >> (8 * i));
    return true;
  }
  // Room for `n` bytes in all, so a writer that knows its size grows once.
  void reserve(size_t n) {
    if (n > buf_.size()) buf_.resize(n);
  }
  size_t size() const { return used_; }
  const std::vector<uint8_t>& buffer() const {
    buf_.resize(used_);
    return buf_;
  }
  std::vector<uint8_t> take() {
    buf_.resize(used_);
    std::vector<uint8_t> out = std::move(buf_);
    buf_.clear();
    used_ = 0;
    return out;
  }

 private:
  void put(const void* p, size_t n) {
    if (buf_.size() - used_ < n) Grow(n);
    std::memcpy(buf_.data() + used_, p, n);
    used_ += n;
  }
  // Room for n more bytes: at least double the buffer.
  [[gnu::noinline]] void Grow(size_t n) { buf_.resize(std::max({used_ + n, buf_.size() * 2, size_t(64)})); }

  mutable std::vector<uint8_t> buf_;  // the written bytes, then zeroed slack
  size_t used_ = 0;
};

}  // namespace vortan
