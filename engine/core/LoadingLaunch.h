#pragma once
// How work that may overlap the window's opening starts (loading the
// session, rasterising the font): on a loading thread where the build has
// threads; in the browser build, which runs on one thread, deferred to the
// moment its result is taken, with the same outcome. Without threads the
// saves are written in the frame that makes them, with the same trace.

#include <future>

namespace engine {

#ifdef __EMSCRIPTEN__
inline constexpr bool kHasThreads = false;
inline constexpr std::launch kLoadingLaunch = std::launch::deferred;
#else
inline constexpr bool kHasThreads = true;
inline constexpr std::launch kLoadingLaunch = std::launch::async | std::launch::deferred;
#endif

}  // namespace engine
