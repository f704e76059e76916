#pragma once
// Reads a floating-point number from text as std::from_chars does (no
// leading space, no plus, the whole of "nan" and "inf" taken). The browser
// build's C++ library has no floating-point from_chars, so there the same
// words are read with strtod, in the C locale the browser build runs in.

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>

namespace engine {

inline std::from_chars_result ReadDouble(const char* first, const char* last, double& value) {
#ifdef __EMSCRIPTEN__
  if (first == last || std::isspace(static_cast<unsigned char>(*first)) || *first == '+') {
    return {first, std::errc::invalid_argument};
  }
  const std::string text(first, last);
  char* stop = nullptr;
  errno = 0;
  const double read = std::strtod(text.c_str(), &stop);
  if (stop == text.c_str()) return {first, std::errc::invalid_argument};
  const char* end = first + (stop - text.c_str());
  if (errno == ERANGE) return {end, std::errc::result_out_of_range};
  value = read;
  return {end, std::errc()};
#else
  return std::from_chars(first, last, value);
#endif
}

}  // namespace engine
