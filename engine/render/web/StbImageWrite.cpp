// The PNG writer for the browser build, compiled in from stb's header: the
// desktop links Debian's built libstb instead.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
