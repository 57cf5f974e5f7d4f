// Helpers the picture resource classes share: inflating a "C"-signature file and naming a resource in log lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CResource;

namespace vortan {

// "<name>.<ext>" of a resource, for log lines.
std::string PictureLabel(const CResource& resource);
// Logs why a picture file is refused, naming the file, and answers false.
bool RefusePicture(const CResource& resource, const char* what);

// Inflates `size` bytes of zlib stream into exactly `length` bytes (plus one
// zero byte after them, which the buffer keeps). A stated length that the
// stream could not reach (beyond deflate's best ratio or the cap), a damaged
// stream or one that ends short fails: false with a log line naming `label`.
bool InflateExact(const std::string& label, const uint8_t* source, uint32_t size, uint32_t length,
                  std::vector<uint8_t>& out);

// Inflates a file whose signature's fourth byte is 'C': 4 bytes signature,
// 4 bytes version, the 32-bit decompressed length, then the zlib stream.
bool InflateSignatureC(const std::string& label, const uint8_t* data, uint32_t size, std::vector<uint8_t>& out);

// The picture's own bytes: `data` itself, or, for a "C" signature, its
// inflated form kept in `inflated`. False (logged) when that fails.
bool PictureBytes(const CResource& resource, const uint8_t* data, uint32_t dataSize, std::vector<uint8_t>& inflated,
                  const uint8_t*& file, uint32_t& size);

// Decompressed pictures are capped: no file of ours inflates beyond this.
constexpr uint32_t kMaxInflatedSize = 256u << 20;

}  // namespace vortan
