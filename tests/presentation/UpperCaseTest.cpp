// The message panel's capitals: Unicode's full upper-casing, the Turkic
// dotted I, and text that is not UTF-8.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <optional>
#include <string>

#include "gyrel/view/ui/UpperCase.h"

namespace gyrel {
namespace {

struct Case {
  const char* text;
  const char* language;
  const char* upper;
};

TEST(UpperCase, FollowsUnicodesFullRules) {
  const Case cases[] = {
      {"Drag right or left to turn blocks", "en_US.UTF-8", "DRAG RIGHT OR LEFT TO TURN BLOCKS"},
      {"Level 12: 100% done!", "", "LEVEL 12: 100% DONE!"},
      {"straße", "de_DE.UTF-8", "STRASSE"},                      // one letter becomes two
      {"\xC3\xBF", "fr", "\xC5\xB8"},                            // ÿ → Ÿ, outside Latin-1
      {"καλημέρα σας", "el_GR.UTF-8", "ΚΑΛΗΜΈΡΑ ΣΑΣ"},           // Greek, final sigma too
      {"ς", "", "Σ"},
      {"\xEF\xAC\x81nal \xEF\xAC\x80", "", "FINAL FF"},          // the ﬁ and ﬀ ligatures
      {"\xE1\xBE\xB3", "", "\xCE\x91\xCE\x99"},                  // ᾳ → ΑΙ
      {"\xC7\x86", "", "\xC7\x84"},                              // ǆ → Ǆ
      {"приве́т", "ru", "ПРИВЕ́Т"},                                // a combining accent stays
      {"istanbul", "tr_TR.UTF-8", "\xC4\xB0STANBUL"},            // Turkish keeps the dot
      {"bir", "az", "B\xC4\xB0R"},
      {"istanbul", "en_GB", "ISTANBUL"},
      {"trist", "tra", "TRIST"},                                 // not Turkish: only the language part counts
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUpper(c.text, c.language), c.upper) << c.text << " in " << c.language;
  }
}

TEST(UpperCase, BytesThatAreNotUtf8BecomeReplacementMarks) {
  EXPECT_EQ(ToUpper("a\xFF" "b", ""), "A\xEF\xBF\xBD" "B");
  EXPECT_EQ(ToUpper("\xC3", ""), "\xEF\xBF\xBD");  // cut off in the middle of a letter
}

// Sets one environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : _name(name) {
    if (const char* old = getenv(name)) _old = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (_old) {
      setenv(_name, _old->c_str(), 1);
    } else {
      unsetenv(_name);
    }
  }

 private:
  const char* _name;
  std::optional<std::string> _old;
};

TEST(UpperCase, TheUsersLocaleChoosesTheRules) {
  {
    ScopedEnv all("LC_ALL", "tr_TR.UTF-8");
    EXPECT_EQ(ToUpperForLocale("izmir"), "\xC4\xB0ZM\xC4\xB0R");
  }
  ScopedEnv all("LC_ALL", "");
  ScopedEnv messages("LC_MESSAGES", "");
  ScopedEnv lang("LANG", "az_AZ.UTF-8");
  EXPECT_EQ(ToUpperForLocale("izmir"), "\xC4\xB0ZM\xC4\xB0R");
  ScopedEnv english("LC_MESSAGES", "en_US.UTF-8");
  EXPECT_EQ(ToUpperForLocale("izmir"), "IZMIR");
}

}  // namespace
}  // namespace gyrel
