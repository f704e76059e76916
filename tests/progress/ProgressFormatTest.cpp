// The save file's layout: what our writer emits, which variants the reader
// takes, and that it refuses everything else with the place and the fault.

#include <gtest/gtest.h>

#include <random>

#include "GraphBuilder.h"
#include "TestSupport.h"
#include "gyrel/view/game/ProgressFormat.h"

using gyrel::GyrelProgress;
using gyrel::ProgressReadResult;
using gyrel::ReadProgress;
using gyrel::WriteProgress;
using progress_test::BuildGraph;
using progress_test::GraphOptions;
using progress_test::SampleProgress;

namespace {

// Changes only the skin list of the sample record, so a round trip that fails on one of these
// points at the list encoding. The list may have any length; the round-trip test uses none, one
// and forty.
GyrelProgress WithFlags(std::vector<bool> flags) {
  GyrelProgress p = SampleProgress();
  p.unlockedSkins = std::move(flags);
  return p;
}

}  // namespace

TEST(ProgressFormat, WriterMatchesTheLayoutByteForByte) {
  // A second, independent encoding of the same graph: header, library, class, list, array, end.
  const GyrelProgress p = SampleProgress();
  GraphOptions o;
  o.capacity = 8;  // six flags added one by one: storage 4, then 8
  // The version counts the adds, so six flags give 6. Capacity and version must both match what
  // the writer derives for a list built by adding, or the bytes differ.
  o.version = 6;
  EXPECT_EQ(WriteProgress(p), BuildGraph(p, o));

  const std::vector<std::uint8_t> bytes = WriteProgress(p);
  // An assertion and not an expectation, because the iterator range and back() below would be out
  // of bounds on a shorter result.
  ASSERT_GE(bytes.size(), 20u);
  // Header: record 0, root id 1, header id −1, version 1.0.
  const std::vector<std::uint8_t> header{0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0};
  // Seventeen bytes are one record byte and four 32-bit integers, low byte first: root id 1,
  // header id −1 as four 0xFF, major version 1, minor version 0.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 17), header);
  EXPECT_EQ(bytes.back(), 11) << "the file ends with the message-end record";
}

TEST(ProgressFormat, ListStorageGrowsAsTheRuntimeListDoes) {
  // Pairs of flag count and expected capacity. Nothing is allocated for an empty list, the first
  // add makes room for 4, and each overflow doubles that: 33 flags pass 4, 8, 16 and 32 and end at
  // 64.
  const std::vector<std::pair<std::size_t, std::int32_t>> cases{{0, 0}, {1, 4}, {4, 4}, {5, 8}, {9, 16}, {33, 64}};
  for (const auto& [count, capacity] : cases) {
    const gyrel::BoolListLayout layout = gyrel::LayoutOfListBuiltByAdding(count);
    EXPECT_EQ(layout.capacity, capacity) << count << " flags";
    EXPECT_EQ(layout.version, static_cast<std::int32_t>(count)) << "one change per add";
  }
}

TEST(ProgressFormat, RecordsRoundTrip) {
  // These values could not all come from play, yet they must come back unchanged. The reader
  // judges only the structure; replacing unplayable values is left to FallBackToPlayableValues.
  GyrelProgress extremes = SampleProgress();
  extremes.level = std::numeric_limits<std::int32_t>::min();
  extremes.score = std::numeric_limits<std::int32_t>::max();
  extremes.currentSelectedSkinIndex = -1;
  extremes.currentThemeIndex = 7;
  const std::vector<GyrelProgress> records{GyrelProgress{}, SampleProgress(), WithFlags({}), WithFlags({true}),
                                           WithFlags(std::vector<bool>(40, true)), extremes};
  for (const GyrelProgress& p : records) {
    const ProgressReadResult read = ReadProgress(WriteProgress(p));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.progress, p);
    EXPECT_EQ(read.libraryName, gyrel::kProgressLibraryName);
    EXPECT_EQ(read.className, gyrel::kProgressClassName);
  }
}

TEST(ProgressFormat, ReaderTakesEveryValidVariant) {
  const GyrelProgress p = SampleProgress();
  struct Case {
    const char* what;
    GraphOptions options;
  };
  std::vector<Case> cases;
  // Each case starts from fresh options, so it differs from the default graph only by what its own
  // lambda changes. A failure then names one cause.
  auto add = [&cases](const char* what, auto change) {
    GraphOptions o;
    change(o);
    cases.push_back({what, o});
  };
  add("another library", [](GraphOptions& o) { o.library = "SomeoneElse, Version=3.1.0.0"; });
  add("another namespace", [](GraphOptions& o) { o.className = "A.B.C.GyrelProgress"; });
  add("no namespace", [](GraphOptions& o) { o.className = "GyrelProgress"; });
  add("members in another order", [](GraphOptions& o) { o.memberOrder = {8, 7, 6, 5, 4, 3, 2, 1, 0}; });
  add("list members in another order", [](GraphOptions& o) { o.listMemberOrder = {2, 0, 1}; });
  add("storage longer than the list", [](GraphOptions& o) { o.capacity = 100; });
  // Every id changes together with the reference to it, so the graph still holds together. The ids
  // are arbitrary, negative ones included, and 1 is free for the array because the root has moved
  // to 7.
  add("other object ids", [](GraphOptions& o) {
    o.headerRootId = o.rootId = 7;
    o.libraryId = o.rootLibraryId = 9;
    o.listId = o.listRef = -5;
    o.arrayId = o.arrayRef = 1;
  });
  add("list written in place", [](GraphOptions& o) { o.inlineList = true; });
  add("list and array written in place", [](GraphOptions& o) {
    o.inlineList = true;
    o.inlineArray = true;
  });
  // The list and array come before the root that refers to them, so the reader cannot count on
  // having met a reference before its target.
  add("objects before the root", [](GraphOptions& o) { o.objectsFirst = true; });
  add("another runtime's list name", [](GraphOptions& o) {
    o.listType = "System.Collections.Generic.List`1[[System.Boolean, mscorlib, Version=2.0.0.0, Culture=neutral, "
                 "PublicKeyToken=b77a5c561934e089]]";
  });
  for (const Case& c : cases) {
    const ProgressReadResult read = ReadProgress(BuildGraph(p, c.options));
    ASSERT_TRUE(read.ok) << c.what << ": " << read.error;
    EXPECT_EQ(read.progress, p) << c.what;
  }
  // The reader must hand back the layout stored in the file, not one worked out from the flag
  // count. For six flags that would be capacity 8 and version 6, so 100 and 42 tell the two apart.
  GraphOptions roomy;
  roomy.capacity = 100;
  roomy.version = 42;
  const ProgressReadResult read = ReadProgress(BuildGraph(p, roomy));
  EXPECT_EQ(read.listLayout.capacity, 100);
  EXPECT_EQ(read.listLayout.version, 42);
}

TEST(ProgressFormat, ANullSkinListReadsAsNoSkins) {
  // The runtime writes a list that was never made as a null record, with no list or array after it.
  GyrelProgress p = SampleProgress();
  GraphOptions o;
  o.nullList = true;
  // Both options are needed. With nullList alone the list records would stay in the file, and the
  // reader refuses that as a contradiction.
  o.listRecords = false;
  // Member 7 is the skin list. Putting it first checks that the values after a null record are
  // still read from the right place; the second pass uses the usual order.
  for (const bool first : {true, false}) {
    o.memberOrder = first ? std::vector<int>{7, 0, 1, 2, 3, 4, 5, 6, 8} : std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
    const ProgressReadResult read = ReadProgress(BuildGraph(p, o));
    ASSERT_TRUE(read.ok) << read.error;
    GyrelProgress expected = p;
    expected.unlockedSkins.clear();
    EXPECT_EQ(read.progress, expected);
  }
}

TEST(ProgressFormat, ReaderRefusesFaultsNamingPlaceAndFault) {
  const GyrelProgress p = SampleProgress();
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* expected;  // part of the message
  };
  std::vector<Case> cases;
  // Takes the expected message part as well, because a file refused for the wrong reason should
  // fail the test too.
  auto add = [&](const char* what, const char* expected, auto change) {
    GraphOptions o;
    change(o);
    cases.push_back({what, BuildGraph(p, o), expected});
  };
  add("other class", "is not a GyrelProgress", [](GraphOptions& o) { o.className = "Gyrel.Other"; });
  // The name after the last dot has to match whole. A plain "ends with" comparison would let this
  // one through.
  add("longer class name", "is not a GyrelProgress", [](GraphOptions& o) { o.className = "Gyrel.MyGyrelProgress"; });
  add("nested class", "is not a GyrelProgress", [](GraphOptions& o) { o.className = "Outer+GyrelProgress"; });
  add("member missing", "has 8 members", [](GraphOptions& o) { o.memberOrder = {0, 1, 2, 3, 4, 5, 6, 7}; });
  // Index 1 is left out and 0 repeated, so the count is still nine and only a check of the names
  // can find the fault.
  add("member twice", "twice", [](GraphOptions& o) { o.memberOrder = {0, 0, 2, 3, 4, 5, 6, 7, 8}; });
  add("list type", "must be the boolean list",
      [](GraphOptions& o) { o.listType = "System.Collections.Generic.List`1[[System.Int32, mscorlib]]"; });
  add("format version", "is not 1.0", [](GraphOptions& o) { o.majorVersion = 2; });
  add("root id", "names object 5 as the root", [](GraphOptions& o) { o.headerRootId = 5; });
  add("missing library", "no library record", [](GraphOptions& o) { o.rootLibraryId = 8; });
  add("dangling list", "not a list record", [](GraphOptions& o) { o.listRef = 30; });
  add("dangling array", "not a Boolean array", [](GraphOptions& o) { o.arrayRef = 30; });
  add("size above storage", "holds 7 entries but its storage 6", [](GraphOptions& o) { o.size = 7; });
  add("negative size", "holds -1 entries", [](GraphOptions& o) { o.size = -1; });
  // The root already has id 1, so the list and the array both clash with it. Ids must be unique
  // over the whole graph.
  add("shared id", "used by two records", [](GraphOptions& o) { o.arrayId = o.arrayRef = 1; o.listId = o.listRef = 1; });
  // Zero is refused although a negative id such as −5 is accepted above.
  add("id zero", "object id 0", [](GraphOptions& o) { o.listId = o.listRef = 0; });
  add("null list beside a list", "unlockedSkins is null, yet the file holds a list", [](GraphOptions& o) { o.nullList = true; });

  std::vector<std::uint8_t> trailing = WriteProgress(p);
  trailing.push_back(0);
  cases.push_back({"bytes after the end", trailing, "follow the message-end"});

  std::vector<std::uint8_t> wrongType = WriteProgress(p);
  // level's primitive type, Int32 (8), becomes Boolean (1).
  const std::size_t typesAt = 17 + 1 + 4 + 1 + gyrel::kProgressLibraryName.size() + 1 + 4 + 1 +
                              gyrel::kProgressClassName.size() + 4 + 6 + 8 + 8 + 6 + 10 + 25 + 18 + 14 + 13 + 9;
  ASSERT_EQ(wrongType[typesAt], 8);
  wrongType[typesAt] = 1;
  cases.push_back({"member of the wrong type", wrongType, "member 'level' of GyrelProgress must be an Int32"});

  std::vector<std::uint8_t> hugeArray = WriteProgress(p);
  // Counted from the end: the end record (1), eight stored flags (8), the element type (1) and the
  // 32-bit length (4). This is the length's lowest byte.
  const std::size_t lengthAt = hugeArray.size() - 1 - 8 - 1 - 4;
  ASSERT_EQ(hugeArray[lengthAt], 8) << "capacity of six flags added one by one";
  // Setting the highest byte makes the length 0x7F000008, about 2.1 billion. It stays positive, so
  // it is refused for its size and not for its sign.
  hugeArray[lengthAt + 3] = 0x7F;
  cases.push_back({"array longer than the file", hugeArray, "runs past the end"});

  const std::vector<std::uint8_t> text{'{', '"', 'l', 'e', 'v', 'e', 'l', '"', ':', '1', '}'};
  cases.push_back({"not a graph", text, "byte 0: not a serialised object graph"});
  cases.push_back({"empty", {}, "the file is empty"});

  for (const Case& c : cases) {
    const ProgressReadResult read = ReadProgress(c.bytes);
    EXPECT_FALSE(read.ok) << c.what;
    EXPECT_NE(read.error.find(c.expected), std::string::npos) << c.what << ": " << read.error;
    // rfind with position 0 matches only at the start, so this means "begins with".
    EXPECT_EQ(read.error.rfind("byte ", 0), 0u) << c.what << ": every fault names its place: " << read.error;
  }
}

TEST(ProgressFormat, EveryTruncationIsRefused) {
  const std::vector<std::uint8_t> whole = WriteProgress(SampleProgress());
  // Runs from the empty file to one missing just its last byte. Losing only the message-end record
  // must be refused too, although all the data is there.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    const ProgressReadResult read = ReadProgress(cut);
    EXPECT_FALSE(read.ok) << "cut to " << length << " bytes";
    EXPECT_FALSE(read.error.empty());
  }
}

TEST(ProgressFormat, RandomDamageIsRefusedOrReadSafely) {
  // Whatever a flipped byte does, the reader either refuses with a reason or gives a record that writes back.
  const std::vector<std::uint8_t> whole = WriteProgress(SampleProgress());
  // The fixed seed gives the same damage on every run, so a failing trial can be repeated.
  std::mt19937 random(1234);
  int refused = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    std::vector<std::uint8_t> damaged = whole;
    damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
    const ProgressReadResult read = ReadProgress(damaged);
    if (!read.ok) {
      EXPECT_FALSE(read.error.empty());
      ++refused;
      continue;
    }
    // A changed flag or number can still be a valid file, so the result is not compared with the
    // sample. It must instead survive its own round trip, written with the layout that was read.
    const ProgressReadResult again = ReadProgress(WriteProgress(read.progress, read.listLayout));
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.progress, read.progress);
  }
  // Guards the test itself: a reader that accepted nearly everything could still pass the loop
  // above.
  EXPECT_GT(refused, 500) << "structure bytes are most of the file";
}

TEST(ProgressFormat, OversizedInputIsRefusedUnread) {
  std::vector<std::uint8_t> big = WriteProgress(SampleProgress());
  // The front is still a valid save and the whole is one byte over the limit. The message expected
  // below is about size, not about bytes after the end, which shows that the length is checked
  // first.
  big.resize(gyrel::kMaxProgressFileBytes + 1, 0);
  const ProgressReadResult read = ReadProgress(big);
  EXPECT_FALSE(read.ok);
  EXPECT_NE(read.error.find("more than a progress file can be"), std::string::npos) << read.error;
}
