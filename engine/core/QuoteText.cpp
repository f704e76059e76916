#include "engine/core/QuoteText.h"

namespace engine {

namespace {

// Length of the valid UTF-8 sequence that starts at text[i], or 0 when the
// bytes there are not one (overlong forms, surrogates and values past
// U+10FFFF included).
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char lead = b(0);
  std::size_t n = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  if (b(1) < lo || b(1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k) {
    if (b(k) < 0x80 || b(k) > 0xBF) return 0;
  }
  return n;
}

// Whether the three bytes at text[i] are a character that shows nothing and
// yet changes what is shown: zero-width marks and joiners (U+200B…U+200F),
// the line and paragraph separators (U+2028, U+2029), the bidirectional
// embeddings, overrides and isolates (U+202A…U+202E, U+2066…U+2069), the
// invisible operators (U+2060…U+2064) and the byte-order mark (U+FEFF).
// A message shows them as bytes, so "\xef\xbb\xbf10" is not read as "10".
bool IsInvisibleFormat(std::string_view text, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  if (b(0) == 0xEF) return b(1) == 0xBB && b(2) == 0xBF;
  if (b(0) != 0xE2) return false;
  if (b(1) == 0x80) return (b(2) >= 0x8B && b(2) <= 0x8F) || (b(2) >= 0xA8 && b(2) <= 0xAE);
  if (b(1) == 0x81) return (b(2) >= 0xA0 && b(2) <= 0xA4) || (b(2) >= 0xA6 && b(2) <= 0xA9);
  return false;
}

void AppendHex(std::string& out, unsigned char c) {
  static const char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[c >> 4];
  out += kDigits[c & 0xF];
}

// Escapes `text`; with `everything` false only what could break or
// steer the line (control bytes, C1 controls, invalid UTF-8) is escaped.
std::string Escape(std::string_view text, std::size_t maxBytes, bool everything) {
  std::string out;
  out.reserve(text.size() < maxBytes ? text.size() + 2 : maxBytes + 8);
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t n = 1;
    if (c < 0x80) {
      if (i + 1 > maxBytes) break;
      switch (c) {
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '"': out += everything ? "\\\"" : "\""; break;
        case '\\': out += everything ? "\\\\" : "\\"; break;
        default:
          if (c < 0x20 || c == 0x7F) {
            AppendHex(out, c);
          } else {
            out += static_cast<char>(c);
          }
      }
    } else if (const std::size_t len = Utf8Length(text, i); len != 0) {
      // A whole character or none of it: a cut never splits one.
      if (i + len > maxBytes) break;
      // C1 controls (U+0080…U+009F) move a terminal as much as ESC does.
      if (c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
        AppendHex(out, c);
        AppendHex(out, static_cast<unsigned char>(text[i + 1]));
      } else if (len == 3 && IsInvisibleFormat(text, i)) {
        for (std::size_t k = 0; k < len; ++k) AppendHex(out, static_cast<unsigned char>(text[i + k]));
      } else {
        out.append(text.substr(i, len));
      }
      n = len;
    } else {
      if (i + 1 > maxBytes) break;
      AppendHex(out, c);
    }
    i += n;
  }
  if (i < text.size()) out += "\xE2\x80\xA6";  // …
  return out;
}

}  // namespace

std::string EscapeForMessage(std::string_view text, std::size_t maxBytes) { return Escape(text, maxBytes, true); }

std::string KeepToOneLine(std::string_view text, std::size_t maxBytes) { return Escape(text, maxBytes, false); }

std::string QuoteForMessage(std::string_view text, std::size_t maxBytes) {
  return "\"" + EscapeForMessage(text, maxBytes) + "\"";
}

}  // namespace engine
