// The one definition of the PNG writer that the screenshots use.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
