#pragma once
// The GL entry points: libepoxy's on the desktop (OpenGL 3.3 core), the
// OpenGL ES 3.0 headers in the browser build, where emscripten maps them onto
// WebGL 2. The renderer keeps to what both offer.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
