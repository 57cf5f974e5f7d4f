// The one compiled copy of the image decoder that PNG resources (and the tests' bitmap checks) use.
#include <cstring>

// The decoder copies zero bytes out of a null buffer for an empty first
// data chunk; harmless in practice but undefined, so those copies are
// skipped.
static inline void* StbCopy(void* to, const void* from, size_t n) { return n ? std::memcpy(to, from, n) : to; }
#define memcpy StbCopy

// Larger pictures than any texture can hold are refused before memory is
// reserved for them.
#define STBI_MAX_DIMENSIONS (1 << 14)
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop
