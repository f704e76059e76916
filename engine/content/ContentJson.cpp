#include "engine/content/ContentJson.h"

#include <cfloat>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/core/QuoteText.h"

namespace engine {

using nlohmann::json;

namespace {

// Builds the document event by event, so every fault knows where it is: the
// open containers, and in each the key or index being read.
class StrictBuilder final : public nlohmann::json_sax<json> {
 public:
  /// Where the reader stands, as "/key/3/key".
  std::string Place() const {
    std::string place;
    for (std::size_t k = 0; k < _open.size(); ++k) {
      const Open& o = _open[k];
      if (o.value->is_array()) {
        // An open container already sits in its parent; a value being read does not yet.
        const bool childOpen = k + 1 < _open.size();
        place += "/" + std::to_string(o.value->size() - (childOpen ? 1 : 0));
      } else if (o.key) {
        place += "/" + EscapeForMessage(*o.key, kKeyBytes);
      }
    }
    return place;
  }

  bool null() override { return Add(json(nullptr)); }
  bool boolean(bool v) override { return Add(json(v)); }
  bool number_integer(number_integer_t v) override { return Add(json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return Add(json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return Add(json(v)); }
  bool string(string_t& v) override {
    if (v.size() > kMaxContentStringBytes) return Fail(Place(), LongText("a string", v));
    return Add(json(std::move(v)));
  }
  bool binary(binary_t&) override { return Fail(Place(), "binary values are not JSON"); }
  bool start_object(std::size_t) override { return Open_(json::object()); }
  bool start_array(std::size_t) override { return Open_(json::array()); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool key(string_t& k) override {
    Open& top = _open.back();
    top.key.reset();
    if (k.size() > kMaxContentStringBytes) return Fail(Place(), LongText("a key", k));
    if (top.value->contains(k)) {
      top.key = k;
      return Fail(Place(), "the key " + QuoteForMessage(k) + " appears twice in one object");
    }
    top.key = std::move(k);
    return true;
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) override {
    // The position lies just past the token; the place to show is its start.
    _position = position >= token.size() ? position - token.size() : 0;
    if (e.id == 406) {
      // A number past the range of a double (1e400): the lexer names no place.
      return Fail(Place(), "number out of range " + QuoteForMessage(token, 40));
    }
    // nlohmann's own words carry the line and column of a syntax error; the
    // token it quotes comes from the file, so it is escaped and cut.
    std::string what = e.what();
    const auto cut = what.find("parse error");
    return Fail("", "not valid JSON: " + EscapeForMessage(cut == std::string::npos ? what : what.substr(cut), 240));
  }

  json& document() { return _root; }
  const std::optional<std::pair<std::string, std::string>>& fault() const { return _fault; }
  std::optional<std::size_t> position() const { return _position; }

 private:
  static constexpr std::size_t kKeyBytes = 64;
  struct Open {
    json* value;
    std::optional<std::string> key;  // the key being read, in an object
  };

  static std::string LongText(const char* what, const std::string& text) {
    return what + std::string(" longer than ") + std::to_string(kMaxContentStringBytes) + " bytes (" +
           std::to_string(text.size()) + "): " + QuoteForMessage(text, 40);
  }
  bool Fail(std::string place, std::string fault) {
    if (!_fault) _fault.emplace(std::move(place), std::move(fault));
    return false;
  }
  // Puts a finished value where the reader stands; a container stays open.
  json* Put(json&& v) {
    if (_open.empty()) {
      _root = std::move(v);
      return &_root;
    }
    json& top = *_open.back().value;
    if (top.is_array()) {
      top.push_back(std::move(v));
      return &top.back();
    }
    json& slot = top[*_open.back().key];
    slot = std::move(v);
    return &slot;
  }
  bool Add(json&& v) {
    Put(std::move(v));
    return true;
  }
  bool Open_(json&& empty) {
    if (_open.size() >= kMaxContentDepth) {
      return Fail(Place(), "nested deeper than " + std::to_string(kMaxContentDepth) + " levels");
    }
    _open.push_back({Put(std::move(empty)), std::nullopt});
    return true;
  }
  bool Close() {
    _open.pop_back();
    return true;
  }

  json _root;
  std::vector<Open> _open;
  std::optional<std::pair<std::string, std::string>> _fault;
  std::optional<std::size_t> _position;
};

// "line L, column C" of a byte offset.
std::string LineAndColumn(std::span<const std::uint8_t> bytes, std::size_t position) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < position && i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

json ParseContentJson(std::span<const std::uint8_t> bytes, const std::string& file) {
  StrictBuilder builder;
  const bool ok = json::sax_parse(bytes.begin(), bytes.end(), &builder);
  if (ok && !builder.fault()) return std::move(builder.document());
  if (!builder.fault()) throw ContentError(file, "", "not valid JSON");
  auto [place, fault] = *builder.fault();
  // Faults found between tokens (a key twice, a long string) name their
  // place; a syntax error names its line and column in nlohmann's words.
  if (auto at = builder.position(); at && !place.empty()) fault += " (" + LineAndColumn(bytes, *at) + ")";
  throw ContentError(file, place, fault);
}

const char* ContentKind(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "a number";
  }
}

std::string ContentPlace(const std::string& place, std::string_view key) {
  return place + "/" + EscapeForMessage(key, 64);
}

std::string ContentPlace(const std::string& place, std::size_t index) { return place + "/" + std::to_string(index); }

int ContentInt(const json& j, const std::string& file, const std::string& at, int lo, int hi) {
  if (!j.is_number_integer()) {
    throw ContentError(file, at, std::string("expected a whole number, found ") + ContentKind(j));
  }
  // nlohmann keeps large positive numbers unsigned; read them as such, so a
  // value past the signed range is never taken for a negative one.
  const bool fits = j.is_number_unsigned() ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(hi)
                                           : j.get<std::int64_t>() >= lo && j.get<std::int64_t>() <= hi;
  if (!fits) {
    throw ContentError(file, at, "number out of range " + std::to_string(lo) + "…" + std::to_string(hi) + ": " + j.dump());
  }
  return static_cast<int>(j.get<std::int64_t>());
}

float ContentFloat(const json& j, const std::string& file, const std::string& at) {
  if (!j.is_number()) throw ContentError(file, at, std::string("expected a number, found ") + ContentKind(j));
  const double v = j.get<double>();
  if (!(std::fabs(v) <= static_cast<double>(FLT_MAX))) {
    throw ContentError(file, at, "number out of range for a float: " + j.dump());
  }
  return static_cast<float>(v);
}

Color ContentColor(const json& j, const std::string& file, const std::string& at, bool allowArray) {
  const char* expected = allowArray ? "expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]"
                                    : "expected a colour \"#rrggbb\" or \"#rrggbbaa\"";
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
        s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
      auto byte = [&](std::size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
      return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    }
    throw ContentError(file, at, expected);
  }
  if (!allowArray || !j.is_array() || (j.size() != 3 && j.size() != 4)) throw ContentError(file, at, expected);
  return {ContentFloat(j[0], file, at + "/0"), ContentFloat(j[1], file, at + "/1"), ContentFloat(j[2], file, at + "/2"),
          j.size() == 4 ? ContentFloat(j[3], file, at + "/3") : 1.0f};
}

}  // namespace engine
