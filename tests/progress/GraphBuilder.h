#pragma once
// Builds progress files byte by byte with the layout's freedoms spelled out
// (names, member order, object ids, inline objects, record order), so the
// reader can be shown each variant a valid serialiser may produce, and each
// fault. Written apart from the game's writer on purpose: it is a second
// reading of the same layout.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gyrel/view/game/GyrelProgress.h"
#include "gyrel/view/game/ProgressFormat.h"

namespace progress_test {

struct GraphOptions {
  std::string library{gyrel::kProgressLibraryName};
  std::string className{gyrel::kProgressClassName};
  std::string listType{gyrel::kBoolListTypeName};
  std::vector<int> memberOrder{0, 1, 2, 3, 4, 5, 6, 7, 8};  // indices into the record's members
  std::vector<int> listMemberOrder{0, 1, 2};                // _items, _size, _version
  std::int32_t headerRootId = 1;
  std::int32_t rootId = 1;
  std::int32_t libraryId = 2;
  std::int32_t rootLibraryId = 2;  // the library the class record names
  std::int32_t listId = 3;
  std::int32_t listRef = 3;  // what unlockedSkins points at
  std::int32_t arrayId = 4;
  std::int32_t arrayRef = 4;  // what _items points at
  std::int32_t capacity = -1;  // -1: exactly the entry count
  std::optional<std::int32_t> size;  // unset: the entry count
  std::int32_t version = 0;
  std::int32_t majorVersion = 1;
  bool inlineList = false;     // the list's record inside the class record instead of a reference
  bool inlineArray = false;    // the array's record inside the list's record
  bool objectsFirst = false;   // the array and list records before the class record
  bool nullList = false;       // unlockedSkins written as a null record
  bool listRecords = true;     // the list's and the array's records written (a null list has none)
};

class GraphBuilder {
 public:
  GraphBuilder(const gyrel::GyrelProgress& p, GraphOptions o) : _p(p), _o(std::move(o)) {}

  std::vector<std::uint8_t> Build() {
    U8(0);
    I32(_o.headerRootId);
    I32(-1);
    I32(_o.majorVersion);
    I32(0);
    U8(12);
    I32(_o.libraryId);
    Str(_o.library);
    if (!_o.listRecords) {
      Root();
    } else if (_o.objectsFirst) {
      Array();
      List();
      Root();
    } else {
      Root();
      if (!_o.inlineList) List();
      if (!_o.inlineArray) Array();
    }
    U8(11);
    return _b;
  }

 private:
  static constexpr const char* kNames[9] = {"level", "musicOn", "soundOn", "score", "vibrateOn",
                                            "currentSelectedSkinIndex", "currentThemeIndex", "unlockedSkins",
                                            "themeChanged"};
  static bool IsInt(int m) { return m == 0 || m == 3 || m == 5 || m == 6; }

  void Root() {
    U8(5);
    I32(_o.rootId);
    Str(_o.className);
    I32(static_cast<std::int32_t>(_o.memberOrder.size()));
    for (int m : _o.memberOrder) Str(kNames[m]);
    for (int m : _o.memberOrder) U8(static_cast<std::uint8_t>(m == 7 ? 3 : 0));
    for (int m : _o.memberOrder) {
      if (m == 7) Str(_o.listType);
      else U8(static_cast<std::uint8_t>(IsInt(m) ? 8 : 1));
    }
    I32(_o.rootLibraryId);
    for (int m : _o.memberOrder) {
      switch (m) {
        case 0: I32(_p.level); break;
        case 1: B(_p.musicOn); break;
        case 2: B(_p.soundOn); break;
        case 3: I32(_p.score); break;
        case 4: B(_p.vibrateOn); break;
        case 5: I32(_p.currentSelectedSkinIndex); break;
        case 6: I32(_p.currentThemeIndex); break;
        case 7:
          if (_o.nullList) {
            U8(10);
          } else if (_o.inlineList) {
            List();
          } else {
            U8(9);
            I32(_o.listRef);
          }
          break;
        case 8: B(_p.themeChanged); break;
      }
    }
  }

  void List() {
    static constexpr const char* kListNames[3] = {"_items", "_size", "_version"};
    U8(4);
    I32(_o.listId);
    Str(_o.listType);
    I32(3);
    for (int m : _o.listMemberOrder) Str(kListNames[m]);
    for (int m : _o.listMemberOrder) U8(static_cast<std::uint8_t>(m == 0 ? 7 : 0));
    for (int m : _o.listMemberOrder) U8(static_cast<std::uint8_t>(m == 0 ? 1 : 8));
    for (int m : _o.listMemberOrder) {
      if (m == 0) {
        if (_o.inlineArray) {
          Array();
        } else {
          U8(9);
          I32(_o.arrayRef);
        }
      } else if (m == 1) {
        I32(_o.size.value_or(static_cast<std::int32_t>(_p.unlockedSkins.size())));
      } else {
        I32(_o.version);
      }
    }
  }

  void Array() {
    const auto count = static_cast<std::int32_t>(_p.unlockedSkins.size());
    const std::int32_t capacity = _o.capacity >= 0 ? _o.capacity : count;
    U8(15);
    I32(_o.arrayId);
    I32(capacity);
    U8(1);
    for (std::int32_t i = 0; i < capacity; ++i) B(i < count && _p.unlockedSkins[static_cast<std::size_t>(i)]);
  }

  void U8(std::uint8_t v) { _b.push_back(v); }
  void B(bool v) { _b.push_back(v ? 1 : 0); }
  void I32(std::int32_t v) {
    for (int i = 0; i < 4; ++i) _b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
  }
  void Str(const std::string& s) {
    std::size_t n = s.size();
    do {
      std::uint8_t g = n & 0x7F;
      n >>= 7;
      if (n) g |= 0x80;
      _b.push_back(g);
    } while (n);
    _b.insert(_b.end(), s.begin(), s.end());
  }

  gyrel::GyrelProgress _p;
  GraphOptions _o;
  std::vector<std::uint8_t> _b;
};

inline std::vector<std::uint8_t> BuildGraph(const gyrel::GyrelProgress& p, GraphOptions o = {}) {
  return GraphBuilder(p, std::move(o)).Build();
}

}  // namespace progress_test
