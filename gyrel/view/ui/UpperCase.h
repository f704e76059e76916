#pragma once
// Upper-casing of the UI's texts (the message panel shows its messages in
// capitals), by Unicode's full rules: letters that become two or three in
// capitals do so ("straße" → "STRASSE"), and Turkish and Azerbaijani keep
// their dotted capital I.

#include <string>
#include <string_view>

namespace gyrel {

/// `text` (UTF-8) upper-cased by the rules of `language` (a locale name
/// such as "tr_TR.UTF-8" or "de"; only its language part counts). Bytes that
/// are not UTF-8 become U+FFFD.
std::string ToUpper(std::string_view text, std::string_view language);

/// `text` upper-cased by the rules of the user's current locale (LC_ALL,
/// else LC_MESSAGES, else LANG).
std::string ToUpperForLocale(const std::string& text);

}  // namespace gyrel
