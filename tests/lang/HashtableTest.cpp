#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/OutOfMemoryException.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "support/Python.h"
#include "support/SourceTree.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using lang::Hashtable;
using lang::Ptr;
using lang::String;
using support::Counted;
using support::FailAfter;
using support::Fragile;

namespace {

using StringTable = Hashtable<String, String>;
using NumberTable = Hashtable<unsigned, int>;

// Long enough to live on the heap, so that a read of a freed entry shows up
// under the address sanitizer.
const char* const kLong = "a value too long for the inline buffer";

String keyOf(int i) {
  std::string s = "key" + std::to_string(i);
  return String(s.c_str());
}

// Keys in iteration order.
template <class K, class V>
std::vector<K> keysOf(const Hashtable<K, V>& t) {
  std::vector<K> keys;
  for (typename Hashtable<K, V>::ConstIterator it(t); it.next();)
    keys.push_back(it.key());
  return keys;
}

std::vector<std::pair<unsigned, int>> contentsOf(const Hashtable<unsigned, Fragile>& t) {
  std::vector<std::pair<unsigned, int>> v;
  for (Hashtable<unsigned, Fragile>::ConstIterator it(t); it.next();)
    v.emplace_back(it.key(), it.value().n);
  return v;
}

String keyFromToken(const std::string& token) {
  std::string bytes;
  for (size_t i = 1; i + 1 < token.size(); i += 2)
    bytes += char(std::stoi(token.substr(i, 2), nullptr, 16));
  String key;
  key.assign(bytes.data(), int(bytes.size()));
  return key;
}

std::string stateOf(const Hashtable<String, int>& t) {
  std::string s = std::to_string(t.capacity()) + " " + std::to_string(t.size()) + " " +
                  std::to_string(t.collisions());
  for (Hashtable<String, int>::ConstIterator it(t); it.next();) {
    s += " k" + support::hexOf(std::string(it.key().data(), it.key().length()));
    s += "=" + std::to_string(it.value());
  }
  return s;
}

} // namespace

// The reference model builds its chains with heads inside the bucket array and
// follows every growth, reuse and removal rule; the iteration order of the
// real table must match it after every step.
TEST(HashtableTest, IterationOrderMatchesTheReferenceModel) {
  std::vector<std::string> script = support::pythonLines(
      "import runpy, sys; runpy.run_path(sys.argv[1], run_name=\"__main__\")",
      {support::testsDir("lang") + "hashtable_model.py"});
  ASSERT_GT(script.size(), 1000u) << "python3 could not run the reference model";

  Hashtable<String, int> t;
  int checks = 0;
  for (size_t n = 0; n < script.size(); ++n) {
    std::istringstream line(script[n]);
    std::string op, key;
    int value = 0;
    line >> op;
    if (op == "check") {
      std::string expected = script[n].substr(6);
      ASSERT_EQ(expected, stateOf(t)) << "model line " << n + 1;
      ++checks;
      continue;
    }
    if (op == "default") {
      line >> value;
      t.setDefaultValue(value);
    } else if (op == "put") {
      line >> key >> value;
      t.put(keyFromToken(key), value);
    } else if (op == "index") {
      line >> key;
      t[keyFromToken(key)];
    } else if (op == "set") {
      line >> key >> value;
      t[keyFromToken(key)] = value;
    } else if (op == "remove") {
      line >> key;
      t.remove(keyFromToken(key));
    } else if (op == "clear") {
      t.clear();
    } else if (op == "copy") {
      Hashtable<String, int> copy;
      copy = t;
      t = copy;
    } else {
      FAIL() << "unknown model line " << n + 1 << ": " << script[n];
    }
  }
  EXPECT_GT(checks, 50);
  EXPECT_EQ(521, t.capacity());
}

TEST(HashtableTest, GrowsBeforeTheAttemptThatReachesTheThreshold) {
  const int thresholds[] = {27, 50, 98, 192, 390, 773, 1539, 3074, 6156, 12308, 24578, 49157, 97052};
  const int capacities[] = {37,   67,   131,   257,   521,   1031,  2053,  4099,
                            8209, 16411, 32771, 65543, 129403, 258807};
  std::vector<std::pair<int, int>> expected{{0, 37}}; // (count at the attempt, new capacity)
  for (int i = 0; i < 13; ++i)
    expected.emplace_back(thresholds[i] - 1, capacities[i + 1]);

  NumberTable t;
  std::vector<std::pair<int, int>> growths;
  for (unsigned k = 0; growths.size() < expected.size(); ++k) {
    int before = t.capacity(), count = t.size();
    t.put(k, int(k));
    if (t.capacity() != before)
      growths.emplace_back(count, t.capacity());
    ASSERT_LT(k, 100000u);
  }
  EXPECT_EQ(expected, growths);
  EXPECT_EQ(97052, t.size());
  EXPECT_EQ(96000, t.get(96000));
}

TEST(HashtableTest, TwentySeventhKeyGrowsToSixtySevenBuckets) {
  StringTable t;
  std::set<std::string> keys;
  for (int i = 0; i < 26; ++i) {
    t.put(keyOf(i), kLong);
    keys.insert(keyOf(i).c_str());
  }
  EXPECT_EQ(37, t.capacity());
  t.put(keyOf(26), kLong);
  keys.insert(keyOf(26).c_str());
  EXPECT_EQ(67, t.capacity());

  std::multiset<std::string> seen;
  for (StringTable::Iterator it(t); it.next();)
    seen.insert(it.key().c_str());
  EXPECT_EQ(std::multiset<std::string>(keys.begin(), keys.end()), seen);
}

TEST(HashtableTest, AnInsertionAttemptOnAPresentKeyStillGrows) {
  for (bool byIndex : {false, true}) {
    StringTable t;
    for (int i = 0; i < 26; ++i)
      t.put(keyOf(i), kLong);
    ASSERT_EQ(37, t.capacity());
    if (byIndex)
      EXPECT_EQ(String(kLong), t[keyOf(3)]);
    else
      t.put(keyOf(3), "new");
    EXPECT_EQ(67, t.capacity()) << byIndex;
    EXPECT_EQ(26, t.size());
    EXPECT_EQ(String(byIndex ? kLong : "new"), t.get(keyOf(3)));
  }
}

TEST(HashtableTest, ANeverFilledTableAllocatesNothing) {
  NumberTable t;
  t.setDefaultValue(7);
  EXPECT_EQ(7, t.get(5));
  EXPECT_FALSE(t.containsKey(5));
  t.remove(5);
  t.clear();
  EXPECT_TRUE(keysOf(t).empty());
  EXPECT_EQ(0, t.capacity());
  EXPECT_EQ(0, t.size());

  t.remove(5); // and once filled, an absent key changes nothing
  t[1] = 2;
  t.remove(5);
  EXPECT_EQ(1, t.size());
  EXPECT_EQ(7, t.get(5));
  EXPECT_EQ(7, t[6]); // a new key starts with the default
  EXPECT_EQ(2, t.size());
}

// Unsigned keys hash to themselves: 1, 38, 75, ... share bucket 1 of 37.
TEST(HashtableTest, ChainsKeepTheirHeadAndReuseFreeSlots) {
  NumberTable t;
  for (unsigned k : {1u, 38u, 75u})
    t.put(k, int(k));
  EXPECT_EQ((std::vector<unsigned>{1, 75, 38}), keysOf(t)); // new entries behind the head
  EXPECT_EQ(2, t.collisions());

  t.remove(1); // the head stays as a free slot, its chain reachable
  EXPECT_EQ((std::vector<unsigned>{75, 38}), keysOf(t));
  EXPECT_TRUE(t.containsKey(38));
  EXPECT_EQ(75, t.get(75));
  t.put(112, 112); // takes the free head
  EXPECT_EQ((std::vector<unsigned>{112, 75, 38}), keysOf(t));
  EXPECT_EQ(2, t.collisions());

  t.remove(75); // unlinked
  t.put(149, 149);
  EXPECT_EQ((std::vector<unsigned>{112, 149, 38}), keysOf(t));
  EXPECT_EQ(3, t.collisions());

  t.clear(); // every entry free; a key takes the last free one met
  EXPECT_EQ(0, t.size());
  EXPECT_FALSE(t.containsKey(112));
  t.put(186, 1);
  t.put(223, 2);
  t.put(260, 3);
  EXPECT_EQ((std::vector<unsigned>{260, 223, 186}), keysOf(t));
  EXPECT_EQ(3, t.collisions());
  EXPECT_EQ(3, t.size());
}

TEST(HashtableTest, StringHashTakesHighBytesAsNegative) {
  struct Case {
    const char* text;
    int hash;
  } cases[] = {
      {"", 0},         {"a", 97}, {"\x80", -128}, {"a\x80", 97 * 31 - 128}, {"\xff\xff", -31 - 1},
      {"\x7f", 127},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.hash, lang::Hash<String>()(String(c.text))) << c.text;

  // The bucket is (h & 0x7fffffff) mod 37: "\xff" has hash -1, bucket 2147483647 % 37 = 21.
  Hashtable<String, int> t;
  t.put("\xff", 1);
  t.put(String("\x01"), 2); // bucket 1
  EXPECT_EQ((std::vector<String>{"\x01", "\xff"}), keysOf(t));
}

TEST(HashtableTest, RawPointerValuesAreNotOwned) {
  Counted::alive = 0;
  Counted glyph;
  {
    Hashtable<unsigned short, Counted*> glyphs; // a code unit hashes to itself
    glyphs.put(0x41, &glyph);
    glyphs.put(0x40, &glyph);
    EXPECT_EQ((std::vector<unsigned short>{0x40, 0x41}), keysOf(glyphs)); // buckets 27 and 28
    EXPECT_EQ(nullptr, glyphs.get(0x42));
    glyphs.remove(0x41);
    EXPECT_EQ(nullptr, glyphs.get(0x41));
  }
  EXPECT_EQ(1, Counted::alive);
  EXPECT_EQ(0, glyph.referenceCount());
}

TEST(HashtableTest, BucketCountsStepPastTheLastPrime) {
  const std::pair<int, int> cases[] = {{0, 37},          {36, 37},         {37, 67},
                                       {65543, 129403},  {129402, 129403}, {129403, 258807},
                                       {258807, 388211}, {388211, 517615}};
  for (const auto& c : cases)
    EXPECT_EQ(c.second, lang::grownBucketCount(c.first)) << c.first;
  EXPECT_EQ(INT_MAX, lang::grownBucketCount(INT_MAX - 129403));
  EXPECT_THROW(lang::grownBucketCount(INT_MAX - 129402), lang::OutOfMemoryException);
}

TEST(HashtableTest, ArgumentsMayReferIntoTheTable) {
  StringTable t;
  t.setDefaultValue("the default, long enough for the heap");
  auto fillTo = [&t](int count) {
    for (int i = 10000; t.size() < count; ++i)
      t.put(keyOf(i), kLong);
  };

  // The value of a key just inserted, read after an insertion that grows.
  fillTo(25);
  t[keyOf(100)] = t[keyOf(101)];
  EXPECT_EQ(67, t.capacity());
  EXPECT_EQ(27, t.size());
  EXPECT_EQ(t.defaultValue(), t.get(keyOf(100)));

  // A value of the table given to a put that grows.
  fillTo(96);
  t[keyOf(200)] = "fresh";
  ASSERT_EQ(131, t.capacity());
  StringTable::Iterator it(t);
  while (it.next() && it.key() != keyOf(200)) {
  }
  t.put(keyOf(201), it.value());
  EXPECT_EQ(257, t.capacity());
  EXPECT_EQ(String("fresh"), t.get(keyOf(201)));
  t.put(keyOf(200), t[keyOf(200)]); // onto itself
  EXPECT_EQ(String("fresh"), t.get(keyOf(200)));

  // An entry's own key given to a put that grows, then to remove.
  fillTo(191);
  ASSERT_EQ(257, t.capacity());
  StringTable::Iterator first(t);
  ASSERT_TRUE(first.next());
  String key = first.key();
  t.put(first.key(), "moved");
  EXPECT_EQ(521, t.capacity());
  EXPECT_EQ(String("moved"), t.get(key));
  t.remove(first.key());
  EXPECT_FALSE(t.containsKey(key));
  EXPECT_EQ(190, t.size());

  // A reference from operator[] across growth.
  String& kept = t[keyOf(100)];
  fillTo(400);
  EXPECT_EQ(1031, t.capacity());
  kept = "still here";
  EXPECT_EQ(String("still here"), t.get(keyOf(100)));
}

TEST(HashtableTest, PtrValuesHoldOneReferenceEach) {
  Counted::alive = 0;
  {
    Hashtable<String, Ptr<Counted>> t;
    for (int i = 0; i < 100; ++i)
      t.put(keyOf(i), new Counted); // grows four times
    EXPECT_EQ(100, Counted::alive);
    for (Hashtable<String, Ptr<Counted>>::Iterator it(t); it.next();)
      ASSERT_EQ(1, it.value()->referenceCount());

    t.remove(keyOf(0)); // a removal lets go
    t.put(keyOf(1), new Counted); // so does an overwrite
    EXPECT_EQ(99, Counted::alive);

    Ptr<Counted> fallback = new Counted;
    t.setDefaultValue(fallback);
    EXPECT_EQ(fallback, t.get(keyOf(0)));
    EXPECT_EQ(2, fallback->referenceCount());
    EXPECT_EQ(fallback, t[keyOf(0)]); // a new entry takes a reference to the default
    EXPECT_EQ(3, fallback->referenceCount());

    t.clear(); // lets go of every value, the default stays
    EXPECT_EQ(1, Counted::alive);
    EXPECT_EQ(2, fallback->referenceCount());

    t.put("x", new Counted);
    t[keyOf(5)];
    EXPECT_EQ(3, fallback->referenceCount());
  }
  EXPECT_EQ(0, Counted::alive); // the destructor lets go of values and the default
}

TEST(HashtableTest, AssignmentCopiesCapacityAndEntries) {
  StringTable source;
  source.setDefaultValue("none");
  for (int i = 0; i < 40; ++i)
    source.put(keyOf(i), keyOf(i + 1000));
  StringTable target;
  for (int i = 0; i < 200; ++i)
    target.put(keyOf(i + 5000), kLong);

  target = source;
  EXPECT_EQ(67, target.capacity());
  EXPECT_EQ(40, target.size());
  EXPECT_EQ(String("none"), target.get("absent"));
  for (int i = 0; i < 40; ++i)
    ASSERT_EQ(keyOf(i + 1000), target.get(keyOf(i)));
  EXPECT_FALSE(target.containsKey(keyOf(5000)));
  source.put(keyOf(0), "changed");
  EXPECT_EQ(keyOf(1000), target.get(keyOf(0)));

  const StringTable& same = target;
  target = same;
  EXPECT_EQ(40, target.size());

  StringTable copy(target);
  EXPECT_EQ(keysOf(target).size(), keysOf(copy).size());
  EXPECT_EQ(keyOf(1039), copy.get(keyOf(39)));

  target = StringTable(); // an empty table has no buckets
  EXPECT_EQ(0, target.capacity());
  EXPECT_EQ(0, target.size());
  EXPECT_TRUE(target.get(keyOf(1)).empty());
  target.put("a", "b");
  EXPECT_EQ(37, target.capacity());
}

TEST(HashtableTest, FailedInsertionLeavesTheTableUnchanged) {
  Hashtable<unsigned, Fragile> t;
  for (unsigned k = 0; k < 10; ++k)
    t.put(k, Fragile(int(k)));
  t.remove(5); // the head of bucket 5 becomes a free slot
  const auto before = contentsOf(t);

  // New entries (one copy of the value), the free head of bucket 5 (42 = 37 +
  // 5: one assignment) and operator[] (a copy of the default value).
  for (unsigned key : {20u, 42u}) {
    {
      FailAfter f(0);
      EXPECT_THROW(t.put(key, Fragile(99)), lang::OutOfMemoryException) << key;
    }
    {
      FailAfter f(0);
      EXPECT_THROW(t[key], lang::OutOfMemoryException) << key;
    }
    EXPECT_EQ(before, contentsOf(t));
    EXPECT_EQ(9, t.size());
    EXPECT_FALSE(t.containsKey(key));
  }

  for (unsigned k = 10; t.size() < 26; ++k)
    t.put(k, Fragile(int(k)));
  const auto full = contentsOf(t);
  {
    FailAfter f(0); // the new entry of an insertion that grows
    EXPECT_THROW(t.put(100, Fragile(99)), lang::OutOfMemoryException);
  }
  EXPECT_EQ(37, t.capacity());
  EXPECT_EQ(full, contentsOf(t));

  Hashtable<unsigned, Fragile> target;
  target.put(7, Fragile(7));
  {
    FailAfter f(10); // half-way through copying the entries
    EXPECT_THROW(target = t, lang::OutOfMemoryException);
  }
  EXPECT_EQ((std::vector<std::pair<unsigned, int>>{{7, 7}}), contentsOf(target));

  t.put(100, Fragile(99));
  EXPECT_EQ(67, t.capacity());
  EXPECT_EQ(99, t.get(100).n);
}

TEST(HashtableTest, IteratorChangesValuesAndSurvivesOtherRemovals) {
  NumberTable t;
  for (unsigned k = 0; k < 20; ++k)
    t.put(k, 0);
  int visited = 0;
  for (NumberTable::Iterator it(t); it.next();) {
    it.value() = int(it.key()) * 10;
    if (it.key() % 2 == 0)
      t.remove(it.key() + 1); // a later entry
    ++visited;
  }
  EXPECT_EQ(10, visited);
  EXPECT_EQ(10, t.size());
  for (unsigned k = 0; k < 20; k += 2)
    EXPECT_EQ(int(k) * 10, t.get(k));

  NumberTable::Iterator end(t);
  while (end.next()) {
  }
  EXPECT_FALSE(end.next()); // stays at the end
}
