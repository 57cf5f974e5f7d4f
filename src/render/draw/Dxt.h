// The software decoder of DXT1, DXT3 and DXT5 blocks, for drivers without compressed textures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Block decoders: 16 texels of R, G, B, A bytes, row by row.
void DecodeDXTColorBlock(const uint8_t* block, uint8_t out[64], bool threeColorMode);
void DecodeDXT1Block(const uint8_t* block, uint8_t out[64]);
void DecodeDXT3Block(const uint8_t* block, uint8_t out[64]);
void DecodeDXT5Block(const uint8_t* block, uint8_t out[64]);

namespace vortan {

// Expansion of a 5-6-5 colour to 8-bit channels.
void ExpandColor565(uint16_t c, uint8_t& r, uint8_t& g, uint8_t& b);

// Decodes a whole image of format 7 (DXT1), 9 (DXT3) or 11 (DXT5) into
// width x height RGBA texels. False, with `out` empty, for another format, a
// size beyond 16384 or fewer bytes than the blocks need.
bool DecodeDXTImage(int32_t width, int32_t height, int32_t format, const uint8_t* data, size_t size,
                    std::vector<uint8_t>& out);

}  // namespace vortan

// Decodes and uploads to the bound texture as GL_RGBA / GL_UNSIGNED_BYTE.
bool DecompressDXT(int32_t width, int32_t height, int32_t format, const uint8_t* data, size_t size);
