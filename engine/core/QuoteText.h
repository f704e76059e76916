#pragma once
// Text that came from a file (a name, a key, a path) made safe to put into a
// message or a log line: it cannot end the line, move the cursor, change the
// terminal or fill the screen.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// The longest stretch of outside text a message shows by default, in bytes.
inline constexpr std::size_t kQuotedTextBytes = 80;

/// `text` between double quotes, with quotes and backslashes escaped, control
/// bytes written as \n, \t, \r or \xNN, bytes that are not valid UTF-8 as
/// \xNN, and anything past `maxBytes` of the original cut off at a character
/// boundary and marked with "…".
std::string QuoteForMessage(std::string_view text, std::size_t maxBytes = kQuotedTextBytes);

/// The same escaping and cut without the surrounding quotes, for text that
/// sits inside a larger message part (a key inside a place such as
/// "/templates/ring/name").
std::string EscapeForMessage(std::string_view text, std::size_t maxBytes = kQuotedTextBytes);

/// A whole message kept to one harmless line: only control bytes and bytes
/// that are not valid UTF-8 are escaped (text already escaped passes
/// unchanged), and the message is cut after `maxBytes`.
std::string KeepToOneLine(std::string_view text, std::size_t maxBytes);

}  // namespace engine
