/*
 * Turns a GyrelProgress into a binary graph of little-endian records and reads such a graph back.
 * The writer emits a fixed sequence with fixed ids: header, library, progress class, boolean list,
 * the list's storage array, end mark. The reader makes one pass, keeps at most one class, one list
 * and one array record, and links them by id only at the end mark, so a reference may come before
 * the record it names. Member tables are matched by name, so values are read in the order the file
 * declares. The first failure is kept as text with its byte offset and handed back in the result.
 */
#include "gyrel/view/game/ProgressFormat.h"

#include <array>
#include <cassert>
#include <optional>

namespace gyrel {

namespace {

// Record kinds, member kinds and primitive kinds of the layout, by their numbers in the stream.
enum RecordType : std::uint8_t {
  kHeaderRecord = 0,
  kSystemClassWithMembersAndTypes = 4,
  kClassWithMembersAndTypes = 5,
  kMemberReference = 9,
  kObjectNull = 10,
  kMessageEnd = 11,
  kBinaryLibrary = 12,
  kArraySinglePrimitive = 15,
};
// Of these, only kPrimitive, kSystemClass and kPrimitiveArray can satisfy an expected member. The
// others are known so that a wrong member is reported as having the wrong kind, not an unknown
// type.
enum BinaryType : std::uint8_t {
  kPrimitive = 0,
  kString = 1,
  kObject = 2,
  kSystemClass = 3,
  kClass = 4,
  kObjectArray = 5,
  kStringArray = 6,
  kPrimitiveArray = 7,
};
enum PrimitiveType : std::uint8_t { kBoolean = 1, kInt32 = 8 };

// Object ids of the graph as the runtime's serialiser hands them out: the root,
// then the library, then the objects in the order they are first referenced.
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kLibraryId = 2;
constexpr std::int32_t kListId = 3;
constexpr std::int32_t kArrayId = 4;

// ReadObjectId refuses 0 as an id, so 0 is free to mean that no object is referenced.
constexpr std::int32_t kNoObject = 0;
// Applies to each string the reader takes in, class and library names included, so a damaged
// length cannot cause a large allocation.
constexpr std::size_t kMaxNameBytes = 4096;
constexpr std::size_t kMaxLibraries = 16;

// What a member must be: a primitive of some kind, the boolean list, or the list's storage array.
enum class MemberKind { Int32, Boolean, BoolList, BoolArray };

// The kind decides both what is written into a member table and what is accepted from one. A
// member's position in its array is the case number used in ReadRoot or ReadList, so the array and
// that switch must change together.
struct MemberSpec {
  std::string_view name;
  MemberKind kind;
};

// GyrelProgress's members in file order.
constexpr std::array<MemberSpec, 9> kProgressMembers{{
    {"level", MemberKind::Int32},
    {"musicOn", MemberKind::Boolean},
    {"soundOn", MemberKind::Boolean},
    {"score", MemberKind::Int32},
    {"vibrateOn", MemberKind::Boolean},
    {"currentSelectedSkinIndex", MemberKind::Int32},
    {"currentThemeIndex", MemberKind::Int32},
    {"unlockedSkins", MemberKind::BoolList},
    {"themeChanged", MemberKind::Boolean},
}};

// The runtime list's members in the order its serialiser writes them.
constexpr std::array<MemberSpec, 3> kListMembers{{
    {"_items", MemberKind::BoolArray},
    {"_size", MemberKind::Int32},
    {"_version", MemberKind::Int32},
}};

// The list type's name carries the runtime library's version; any version of the same type is the same list.
constexpr std::string_view kBoolListPrefix = "System.Collections.Generic.List`1[[System.Boolean,";
constexpr std::string_view kBoolListSuffix = "]]";
constexpr std::string_view kProgressTypeName = "GyrelProgress";

// ---------------------------------------------------------------------------------------------
// Writing

class ByteWriter {
 public:
  // Holds a reference and appends to it, so the vector must outlive the writer.
  explicit ByteWriter(std::vector<std::uint8_t>& out) : _out(out) {}
  void U8(std::uint8_t v) { _out.push_back(v); }
  void Bool(bool v) { U8(v ? 1 : 0); }
  void I32(std::int32_t v) {
    // Going through unsigned makes the shifts plain bit moves for negative values too. 300 becomes
    // 2C 01 00 00, and -1 becomes four FF bytes.
    const auto u = static_cast<std::uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) U8(static_cast<std::uint8_t>(u >> shift));
  }
  // Strings carry their byte length in 7-bit groups, low group first.
  void String(std::string_view s) {
    auto length = static_cast<std::uint32_t>(s.size());
    // The body runs at least once, so an empty string still writes a single 0 length byte. A
    // length of 300 gives AC 02: the low seven bits 2C with the continuation bit set, then 300 >>
    // 7 = 2.
    do {
      std::uint8_t group = length & 0x7F;
      length >>= 7;
      if (length != 0) group |= 0x80;
      U8(group);
    } while (length != 0);
    _out.insert(_out.end(), s.begin(), s.end());
  }

 private:
  std::vector<std::uint8_t>& _out;
};

// The table is stored by column: all names, then all type bytes, then all extra type information.
// ReadMembers makes the same three passes, so the loops cannot be merged into one.
void WriteMemberTypes(ByteWriter& w, std::span<const MemberSpec> members) {
  w.I32(static_cast<std::int32_t>(members.size()));
  for (const MemberSpec& m : members) w.String(m.name);
  for (const MemberSpec& m : members) {
    switch (m.kind) {
      case MemberKind::Int32:
      case MemberKind::Boolean: w.U8(kPrimitive); break;
      case MemberKind::BoolList: w.U8(kSystemClass); break;
      case MemberKind::BoolArray: w.U8(kPrimitiveArray); break;
    }
  }
  for (const MemberSpec& m : members) {
    switch (m.kind) {
      case MemberKind::Int32: w.U8(kInt32); break;
      case MemberKind::Boolean:
      case MemberKind::BoolArray: w.U8(kBoolean); break;
      // A system class is described by its name alone, without a library id.
      case MemberKind::BoolList: w.String(kBoolListTypeName); break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Reading

// Bounds-checked little-endian reads; the first failure is kept with its byte offset.
class ByteReader {
 public:
  // The reader views the bytes without copying them, so they must stay alive and unchanged while
  // it is in use.
  explicit ByteReader(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}

  std::size_t Offset() const { return _pos; }
  std::size_t Remaining() const { return _bytes.size() - _pos; }
  const std::string& Error() const { return _error; }

  bool Fail(const std::string& what) { return FailAt(_pos, what); }
  // Always returns false, so a caller can report and leave in one statement. Later failures do not
  // replace the first message, which lies closest to the cause.
  bool FailAt(std::size_t offset, const std::string& what) {
    if (_error.empty()) _error = "byte " + std::to_string(offset) + ": " + what;
    return false;
  }

  bool U8(std::uint8_t& v) {
    if (Remaining() < 1) return Fail("the file ends in the middle of a record");
    v = _bytes[_pos++];
    return true;
  }
  bool I32(std::int32_t& v) {
    // All four bytes are checked before the first is taken, so a failed read leaves the position
    // where it was.
    if (Remaining() < 4) return Fail("the file ends in the middle of a record");
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(_bytes[_pos++]) << (8 * i);
    v = static_cast<std::int32_t>(u);
    return true;
  }
  bool String(std::string& s) {
    const std::size_t start = _pos;
    std::uint32_t length = 0;
    for (int group = 0;; ++group) {
      std::uint8_t b = 0;
      if (!U8(b)) return false;
      // Five groups carry 31 bits at most; a longer or wider length is not a length.
      if (group == 4 && b > 0x07) return FailAt(start, "a string length is malformed");
      // The limit on the fifth byte also rejects a set continuation bit, so the loop ends there at
      // the latest and the shift stays within 28. AC 02 reads back as 44 + 2 * 128 = 300.
      length |= static_cast<std::uint32_t>(b & 0x7F) << (7 * group);
      if ((b & 0x80) == 0) break;
    }
    // Both length checks come before the copy, and both report the offset of the length itself,
    // not of the text after it.
    if (length > kMaxNameBytes) return FailAt(start, "a name of " + std::to_string(length) + " bytes is too long");
    if (length > Remaining()) return FailAt(start, "a name runs past the end of the file");
    s.assign(reinterpret_cast<const char*>(_bytes.data() + _pos), length);
    _pos += length;
    return true;
  }
  // A view of the next n bytes, checked against what is left before anything is allocated.
  bool Bytes(std::size_t n, std::span<const std::uint8_t>& out) {
    if (n > Remaining()) return Fail("an array runs past the end of the file");
    // The result points into the input and is not a copy, so it lives only as long as the input
    // does.
    out = _bytes.subspan(_pos, n);
    _pos += n;
    return true;
  }

 private:
  std::span<const std::uint8_t> _bytes;
  std::size_t _pos = 0;
  std::string _error;
};

// While the class record is being read, values.unlockedSkins stays empty and only the list's id is
// noted. Resolve fills in the flags.
struct RootRecord {
  std::int32_t id = kNoObject;
  std::int32_t listId = kNoObject;  // stays kNoObject when unlockedSkins is null
  std::string className;
  GyrelProgress values;
};

// The offset is where the record began, kept because the size can only be checked against the
// storage later, in Resolve.
struct ListRecord {
  std::int32_t id = kNoObject;
  std::int32_t arrayId = kNoObject;
  std::int32_t size = 0;
  std::int32_t version = 0;
  std::size_t offset = 0;
};

// The flags cover the whole storage, including spare entries past the list's size. They are a view
// into the input bytes.
struct ArrayRecord {
  std::int32_t id = kNoObject;
  std::span<const std::uint8_t> flags;
};

struct Library {
  std::int32_t id;
  std::string name;
};

// The member table of a class record: names, member kinds and their extra type information.
struct MemberInfo {
  std::string name;
  std::uint8_t binaryType = 0;
  // Read for primitives and primitive arrays only, while className is read for the two class
  // kinds. What does not apply keeps its default.
  std::uint8_t primitiveType = 0;
  std::string className;
};

const char* KindText(MemberKind kind) {
  switch (kind) {
    case MemberKind::Int32: return "an Int32";
    case MemberKind::Boolean: return "a Boolean";
    case MemberKind::BoolList: return "the boolean list";
    case MemberKind::BoolArray: return "a Boolean array";
  }
  return "?";
}

bool IsBoolListName(std::string_view name) {
  return name.size() >= kBoolListPrefix.size() + kBoolListSuffix.size() && name.starts_with(kBoolListPrefix) &&
         name.ends_with(kBoolListSuffix);
}

// "GyrelProgress" in any namespace (or none).
bool IsProgressClassName(std::string_view name) {
  if (name == kProgressTypeName) return true;
  if (!name.ends_with(kProgressTypeName)) return false;
  const std::string_view ns = name.substr(0, name.size() - kProgressTypeName.size());
  // The namespace part keeps its trailing dot: "Game.GyrelProgress" leaves "Game." and passes,
  // "MyGyrelProgress" leaves "My" and fails, and a lone leading dot is too short. The excluded
  // characters turn away nested, generic, array and assembly-qualified names.
  return ns.size() >= 2 && ns.back() == '.' && ns.front() != '.' && ns.find_first_of("[]+,` ") == std::string_view::npos;
}

// For a system class the kind alone is not enough, so its name must be that of the boolean list as
// well. A kClass member matches nothing.
bool Matches(const MemberInfo& info, MemberKind kind) {
  switch (kind) {
    case MemberKind::Int32: return info.binaryType == kPrimitive && info.primitiveType == kInt32;
    case MemberKind::Boolean: return info.binaryType == kPrimitive && info.primitiveType == kBoolean;
    case MemberKind::BoolList: return info.binaryType == kSystemClass && IsBoolListName(info.className);
    case MemberKind::BoolArray: return info.binaryType == kPrimitiveArray && info.primitiveType == kBoolean;
  }
  return false;
}

// Everything found along the way is gathered in the members, so one object reads one input, once.
class GraphReader {
 public:
  explicit GraphReader(std::span<const std::uint8_t> bytes) : _in(bytes) {}

  ProgressReadResult Read() {
    ProgressReadResult result;
    if (!ReadAll()) {
      result.error = _in.Error();
      return result;
    }
    result.ok = true;
    // The optionals are read without a test here because ReadAll succeeds only through Resolve,
    // which refuses a file without a class record.
    result.progress = _root->values;
    result.className = _root->className;
    result.libraryName = _rootLibrary;
    result.listLayout = {static_cast<std::int32_t>(_array->flags.size()), _list->version};
    return result;
  }

 private:
  bool ReadAll() {
    if (_in.Remaining() == 0) return _in.Fail("the file is empty");
    if (!ReadHeader()) return false;
    for (;;) {
      // Taken before the type byte is consumed, so that errors about a whole record point at its
      // start.
      const std::size_t at = _in.Offset();
      std::uint8_t type = 0;
      if (!_in.U8(type)) return _in.Fail("the file ends before its message-end record");
      switch (type) {
        case kBinaryLibrary:
          if (!ReadLibrary()) return false;
          break;
        // Class, list and array records may come in any order at this level. Only a library has a
        // fixed place, before the class that names it.
        case kClassWithMembersAndTypes:
          if (!ReadRoot(at)) return false;
          break;
        case kSystemClassWithMembersAndTypes:
          if (!ReadList(at)) return false;
          break;
        case kArraySinglePrimitive:
          if (!ReadArray(at)) return false;
          break;
        // The only way out of the loop with success. Linking waits until here because every record
        // has then been seen.
        case kMessageEnd:
          if (_in.Remaining() != 0) return _in.Fail("bytes follow the message-end record");
          return Resolve();
        default: return _in.FailAt(at, "record type " + std::to_string(type) + " has no place in a progress file");
      }
    }
  }

  bool ReadHeader() {
    std::uint8_t type = 0;
    std::int32_t headerId = 0;
    std::int32_t major = 0;
    std::int32_t minor = 0;
    if (!_in.U8(type)) return false;
    if (type != kHeaderRecord) return _in.FailAt(0, "not a serialised object graph (no header record)");
    // The header's layout is fixed: the type at byte 0, the root id at 1, the header id at 5, the
    // major version at 9 and the minor at 13. The literal offsets in the messages below come from
    // this. The header id is read to move past it and is not checked.
    if (!_in.I32(_rootId) || !_in.I32(headerId) || !_in.I32(major) || !_in.I32(minor)) return false;
    if (major != 1 || minor != 0) {
      return _in.FailAt(9, "format version " + std::to_string(major) + "." + std::to_string(minor) + " is not 1.0");
    }
    if (_rootId == kNoObject) return _in.FailAt(1, "the header names no root object");
    return true;
  }

  bool ReadLibrary() {
    const std::size_t at = _in.Offset();
    Library library{};
    if (!_in.I32(library.id) || !_in.String(library.name)) return false;
    if (library.id <= 0) return _in.FailAt(at, "library id " + std::to_string(library.id) + " is not positive");
    // Refusing a repeated id means a lookup has at most one answer.
    if (FindLibrary(library.id) != nullptr) {
      return _in.FailAt(at, "library id " + std::to_string(library.id) + " is declared twice");
    }
    // Tested before adding, so sixteen libraries are accepted and the seventeenth is refused. The
    // list grows by one at a time, so equality is enough.
    if (_libraries.size() == kMaxLibraries) return _in.FailAt(at, "too many library records");
    _libraries.push_back(std::move(library));
    return true;
  }

  // The pointer goes into the vector and may dangle once another library is added, so callers
  // should copy what they need straight away.
  const Library* FindLibrary(std::int32_t id) const {
    for (const Library& l : _libraries) {
      if (l.id == id) return &l;
    }
    return nullptr;
  }

  // Only 0 is refused. Negative ids pass, unlike library ids, which must be positive.
  bool ReadObjectId(std::int32_t& id) {
    const std::size_t at = _in.Offset();
    if (!_in.I32(id)) return false;
    if (id == kNoObject) return _in.FailAt(at, "object id 0 is not valid");
    return true;
  }

  // Reads a class's member table and matches it, by name, against what the class must hold.
  // `order` receives, for each member in stream order, its index in `expected`.
  template <std::size_t N>
  bool ReadMembers(const std::array<MemberSpec, N>& expected, bool systemClass, std::array<std::size_t, N>& order,
                   const char* what) {
    const std::size_t at = _in.Offset();
    std::int32_t count = 0;
    if (!_in.I32(count)) return false;
    // The count must equal N exactly, so it never sets the size of an allocation and the fixed
    // arrays below always fit.
    if (count != static_cast<std::int32_t>(N)) {
      return _in.FailAt(at, std::string(what) + " has " + std::to_string(count) + " members, not " + std::to_string(N));
    }
    std::array<MemberInfo, N> infos;
    std::array<bool, N> seen{};
    for (std::size_t i = 0; i < N; ++i) {
      const std::size_t nameAt = _in.Offset();
      if (!_in.String(infos[i].name)) return false;
      // N is one past the last valid index and stands for a name that was not found.
      std::size_t match = N;
      for (std::size_t k = 0; k < N; ++k) {
        if (expected[k].name == infos[i].name) match = k;
      }
      if (match == N) return _in.FailAt(nameAt, std::string(what) + " has an unknown member '" + infos[i].name + "'");
      // With exactly N names, each known and none repeated, every expected member is present, so
      // no separate test for missing ones is needed.
      if (seen[match]) return _in.FailAt(nameAt, std::string(what) + " names member '" + infos[i].name + "' twice");
      seen[match] = true;
      // If the file lists "level" third, order[2] becomes 0, and ReadRoot then stores the third
      // value in level.
      order[i] = match;
    }
    for (std::size_t i = 0; i < N; ++i) {
      if (!_in.U8(infos[i].binaryType)) return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
      const std::size_t infoAt = _in.Offset();
      switch (infos[i].binaryType) {
        case kPrimitive:
        case kPrimitiveArray:
          if (!_in.U8(infos[i].primitiveType)) return false;
          break;
        case kSystemClass:
          if (!_in.String(infos[i].className)) return false;
          break;
        // The name and library id are consumed only to step over them. No expected member is of
        // this kind, so the match below fails and the id is never looked up.
        case kClass: {
          std::int32_t libraryId = 0;
          if (!_in.String(infos[i].className) || !_in.I32(libraryId)) return false;
          break;
        }
        // These kinds carry no extra information, so there is nothing to consume before the match
        // below rejects them.
        case kString:
        case kObject:
        case kObjectArray:
        case kStringArray: break;
        default:
          return _in.FailAt(infoAt, "member '" + infos[i].name + "' has unknown member type " +
                                        std::to_string(infos[i].binaryType));
      }
      // The expectation is looked up through order, because the file's member order may differ
      // from the table's.
      const MemberSpec& spec = expected[order[i]];
      if (!Matches(infos[i], spec.kind)) {
        return _in.FailAt(infoAt, "member '" + infos[i].name + "' of " + what + " must be " + KindText(spec.kind));
      }
    }
    // Only a non-system class is followed by a library id. Reading one after the list's table
    // would swallow the first bytes of its values. The root is the only such class, so the name
    // kept here is the root's library.
    if (!systemClass) {
      const std::size_t libraryAt = _in.Offset();
      std::int32_t libraryId = 0;
      if (!_in.I32(libraryId)) return false;
      const Library* library = FindLibrary(libraryId);
      if (library == nullptr) {
        return _in.FailAt(libraryAt, std::string(what) + " names library " + std::to_string(libraryId) +
                                         ", which no library record before it declares");
      }
      _rootLibrary = library->name;
    }
    return true;
  }

  // A member that holds an object: a reference to it by id, or the object's record in place.
  bool ReadObjectMember(MemberKind kind, std::int32_t& id) {
    const std::size_t at = _in.Offset();
    std::uint8_t type = 0;
    if (!_in.U8(type)) return false;
    // The id alone is stored, since the record it names may not have been read yet. Resolve checks
    // that it exists and is of the right type.
    if (type == kMemberReference) return ReadObjectId(id);
    // The runtime writes a null list as a null record; it reads back as no skins unlocked.
    if (kind == MemberKind::BoolList && type == kObjectNull) {
      id = kNoObject;
      return true;
    }
    if (kind == MemberKind::BoolList && type == kSystemClassWithMembersAndTypes) {
      if (!ReadList(at)) return false;
      // ReadList has just filled _list, so its id can be taken as if a reference had been read.
      id = _list->id;
      return true;
    }
    if (kind == MemberKind::BoolArray && type == kArraySinglePrimitive) {
      if (!ReadArray(at)) return false;
      id = _array->id;
      return true;
    }
    return _in.FailAt(at, std::string("expected a reference to ") + KindText(kind) + ", found record type " +
                              std::to_string(type));
  }

  bool ReadRoot(std::size_t at) {
    if (_root) return _in.FailAt(at, "a second class record");
    RootRecord root;
    if (!ReadObjectId(root.id)) return false;
    const std::size_t nameAt = _in.Offset();
    if (!_in.String(root.className)) return false;
    if (!IsProgressClassName(root.className)) {
      return _in.FailAt(nameAt, "the class '" + root.className + "' is not a GyrelProgress");
    }
    std::array<std::size_t, kProgressMembers.size()> order{};
    if (!ReadMembers(kProgressMembers, false, order, "GyrelProgress")) return false;
    GyrelProgress& p = root.values;
    // Walks the values in stream order, with each entry telling which field the next value belongs
    // to. No value has a tag of its own, so one read of the wrong width would shift all that
    // follow.
    for (std::size_t member : order) {
      switch (member) {
        case 0: if (!ReadInt(p.level)) return false; break;
        case 1: if (!ReadBool(p.musicOn)) return false; break;
        case 2: if (!ReadBool(p.soundOn)) return false; break;
        case 3: if (!ReadInt(p.score)) return false; break;
        case 4: if (!ReadBool(p.vibrateOn)) return false; break;
        case 5: if (!ReadInt(p.currentSelectedSkinIndex)) return false; break;
        case 6: if (!ReadInt(p.currentThemeIndex)) return false; break;
        case 7: if (!ReadObjectMember(MemberKind::BoolList, root.listId)) return false; break;
        case 8: if (!ReadBool(p.themeChanged)) return false; break;
        default: assert(false && "member table and values out of step"); return false;
      }
    }
    // Stored only once the whole record has been read, so a filled _root is complete.
    _root = std::move(root);
    return true;
  }

  bool ReadList(std::size_t at) {
    if (_list) return _in.FailAt(at, "a second list record");
    ListRecord list;
    list.offset = at;
    if (!ReadObjectId(list.id)) return false;
    std::string name;
    const std::size_t nameAt = _in.Offset();
    if (!_in.String(name)) return false;
    if (!IsBoolListName(name)) return _in.FailAt(nameAt, "the system class '" + name + "' is not a list of booleans");
    std::array<std::size_t, kListMembers.size()> order{};
    if (!ReadMembers(kListMembers, true, order, "the boolean list")) return false;
    for (std::size_t member : order) {
      switch (member) {
        case 0: if (!ReadObjectMember(MemberKind::BoolArray, list.arrayId)) return false; break;
        case 1: if (!ReadInt(list.size)) return false; break;
        case 2: if (!ReadInt(list.version)) return false; break;
        default: assert(false && "member table and values out of step"); return false;
      }
    }
    // The size is not compared with the storage yet, because the array may come later in the file.
    _list = list;
    return true;
  }

  bool ReadArray(std::size_t at) {
    if (_array) return _in.FailAt(at, "a second array record");
    ArrayRecord array;
    if (!ReadObjectId(array.id)) return false;
    const std::size_t lengthAt = _in.Offset();
    std::int32_t length = 0;
    std::uint8_t type = 0;
    if (!_in.I32(length) || !_in.U8(type)) return false;
    if (length < 0) return _in.FailAt(lengthAt, "array length " + std::to_string(length) + " is negative");
    if (type != kBoolean) {
      // The type byte follows the four-byte length, hence the offset of 4.
      return _in.FailAt(lengthAt + 4, "array of primitive type " + std::to_string(type) + ", not Boolean");
    }
    // The negative test has to come first: converted to an unsigned size, a negative length would
    // turn into a huge one.
    if (!_in.Bytes(static_cast<std::size_t>(length), array.flags)) return false;
    _array = array;
    return true;
  }

  bool ReadInt(std::int32_t& v) { return _in.I32(v); }
  // Any non-zero byte is true, as the runtime reads a boolean.
  bool ReadBool(bool& v) {
    std::uint8_t b = 0;
    if (!_in.U8(b)) return false;
    v = b != 0;
    return true;
  }

  // Ties the records together by id: header → GyrelProgress → list → storage array.
  bool Resolve() {
    // Faults in how the records fit together belong to no single record, so most of them are
    // reported at the end of the file.
    const std::size_t end = _in.Offset();
    if (!_root) return _in.FailAt(end, "no GyrelProgress record in the file");
    if (_root->id != _rootId) {
      return _in.FailAt(end, "the header names object " + std::to_string(_rootId) +
                                 " as the root, but the GyrelProgress record is object " + std::to_string(_root->id));
    }
    if (_root->listId == kNoObject) {
      if (_list || _array) return _in.FailAt(end, "unlockedSkins is null, yet the file holds a list or its storage");
      _root->values.unlockedSkins.clear();
      return true;
    }
    if (!_list || _list->id != _root->listId) {
      return _in.FailAt(end, "unlockedSkins refers to object " + std::to_string(_root->listId) +
                                 ", which is not a list record in the file");
    }
    if (!_array || _array->id != _list->arrayId) {
      return _in.FailAt(end, "the list's storage refers to object " + std::to_string(_list->arrayId) +
                                 ", which is not a Boolean array in the file");
    }
    // The checks above compare each id only with the reference to it, so a class record whose list
    // reference is its own id could get past them. Ids must also differ between records.
    if (_list->id == _root->id || _array->id == _root->id || _array->id == _list->id) {
      return _in.FailAt(end, "an object id is used by two records");
    }
    // The size may be smaller than the storage: 5 entries in storage of 8 are fine, and the last
    // three are ignored. The sign is tested before the cast for the same reason as an array
    // length.
    if (_list->size < 0 || static_cast<std::size_t>(_list->size) > _array->flags.size()) {
      return _in.FailAt(_list->offset, "the list holds " + std::to_string(_list->size) + " entries but its storage " +
                                           std::to_string(_array->flags.size()));
    }
    std::vector<bool>& flags = _root->values.unlockedSkins;
    flags.resize(static_cast<std::size_t>(_list->size));
    for (std::size_t i = 0; i < flags.size(); ++i) flags[i] = _array->flags[i] != 0;
    return true;
  }

  ByteReader _in;
  std::int32_t _rootId = kNoObject;
  std::vector<Library> _libraries;
  std::string _rootLibrary;
  // Each stays empty until its record has been read in full, which is also how a second record of
  // the same type is noticed.
  std::optional<RootRecord> _root;
  std::optional<ListRecord> _list;
  std::optional<ArrayRecord> _array;
};

}  // namespace

BoolListLayout LayoutOfListBuiltByAdding(std::size_t count) {
  // The runtime list starts with no storage, takes 4 on the first add and doubles when full.
  std::size_t capacity = 0;
  while (capacity < count) capacity = capacity == 0 ? 4 : capacity * 2;
  // Five flags give a capacity of 8 (0, 4, 8) and a version of 5, one for each add. No flags give
  // 0 and 0.
  return {static_cast<std::int32_t>(capacity), static_cast<std::int32_t>(count)};
}

std::vector<std::uint8_t> WriteProgress(const GyrelProgress& progress) {
  return WriteProgress(progress, LayoutOfListBuiltByAdding(progress.unlockedSkins.size()));
}

// Takes the storage size and version from the caller, so a layout reported by ReadProgress can be
// written out again instead of the one a freshly built list would have.
std::vector<std::uint8_t> WriteProgress(const GyrelProgress& progress, BoolListLayout layout) {
  const auto size = static_cast<std::int32_t>(progress.unlockedSkins.size());
  assert(layout.capacity >= size && "a list's storage holds at least its entries");
  // With assertions compiled out, a capacity that is too small is raised here, so the declared
  // array length still matches the number of flags written.
  if (layout.capacity < size) layout.capacity = size;

  std::vector<std::uint8_t> bytes;
  // An estimate that saves regrowth, not a limit.
  bytes.reserve(600 + static_cast<std::size_t>(layout.capacity));
  ByteWriter w(bytes);

  w.U8(kHeaderRecord);
  w.I32(kRootId);
  w.I32(-1);  // header id
  w.I32(1);   // format version 1.0
  w.I32(0);

  // Must come before the class record, because the reader accepts only libraries that are already
  // declared.
  w.U8(kBinaryLibrary);
  w.I32(kLibraryId);
  w.String(kProgressLibraryName);

  w.U8(kClassWithMembersAndTypes);
  w.I32(kRootId);
  w.String(kProgressClassName);
  WriteMemberTypes(w, kProgressMembers);
  w.I32(kLibraryId);
  // From here the values must follow the order of kProgressMembers, which was just written as the
  // table. Nothing checks this while writing, and swapping two values of the same kind would go
  // unnoticed.
  w.I32(progress.level);
  w.Bool(progress.musicOn);
  w.Bool(progress.soundOn);
  w.I32(progress.score);
  w.Bool(progress.vibrateOn);
  w.I32(progress.currentSelectedSkinIndex);
  w.I32(progress.currentThemeIndex);
  // The list is written as a reference, and its record follows once the class record is complete.
  // The reader joins the two by id.
  w.U8(kMemberReference);
  w.I32(kListId);
  w.Bool(progress.themeChanged);

  w.U8(kSystemClassWithMembersAndTypes);
  w.I32(kListId);
  w.String(kBoolListTypeName);
  WriteMemberTypes(w, kListMembers);
  // No library id precedes this, unlike in the class record above, because the list is a system
  // class. Its storage is again a reference to a later record.
  w.U8(kMemberReference);
  w.I32(kArrayId);
  w.I32(size);
  w.I32(layout.version);

  w.U8(kArraySinglePrimitive);
  w.I32(kArrayId);
  // The array's length is the capacity, while the number of flags in use was written as the list's
  // size.
  w.I32(layout.capacity);
  w.U8(kBoolean);
  for (bool flag : progress.unlockedSkins) w.Bool(flag);
  // Fills the spare storage: 5 flags with a capacity of 8 take three zero bytes. Without them the
  // reader would count the end mark as a flag.
  for (std::int32_t i = size; i < layout.capacity; ++i) w.U8(0);

  w.U8(kMessageEnd);
  return bytes;
}

ProgressReadResult ReadProgress(std::span<const std::uint8_t> bytes) {
  // Oversized input is refused before any of it is parsed.
  if (bytes.size() > kMaxProgressFileBytes) {
    ProgressReadResult result;
    result.error = "the file is " + std::to_string(bytes.size()) + " bytes, more than a progress file can be";
    return result;
  }
  return GraphReader(bytes).Read();
}

}  // namespace gyrel
