#include "lang/Array.h"
#include "lang/OutOfMemoryException.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using lang::Array;
using lang::Ptr;
using lang::String;
using support::Counted;
using support::FailAfter;
using support::Fragile;

namespace {

template <int N>
struct Bytes {
  char b[N];
};

template <class T>
int firstCapacity() {
  Array<T> a;
  a.add(T());
  return a.capacity();
}

// Long enough to live on the heap, so that a stale copy source shows up
// under the address sanitizer.
const char* const kLong = "a string too long for the inline buffer";

std::vector<int> payloads(const Array<Fragile>& a) {
  std::vector<int> v;
  for (const Fragile& f : a)
    v.push_back(f.n);
  return v;
}

} // namespace

TEST(ArrayTest, FirstGrowthCoversThirtyTwoBytes) {
  struct Case {
    const char* type;
    int capacity, expected;
  } cases[] = {
      {"char", firstCapacity<char>(), 32},
      {"bool", firstCapacity<bool>(), 32},
      {"float", firstCapacity<float>(), 8},
      {"int", firstCapacity<int>(), 8},
      {"pointer", firstCapacity<void*>(), int(32 / sizeof(void*))},
      {"8 bytes", firstCapacity<Bytes<8>>(), 4},
      {"12 bytes", firstCapacity<Bytes<12>>(), 3},
      {"16 bytes", firstCapacity<Bytes<16>>(), 2},
      {"String", firstCapacity<String>(), int((32 + sizeof(String) - 1) / sizeof(String))},
      {"32 bytes", firstCapacity<Bytes<32>>(), 1},
      {"40 bytes", firstCapacity<Bytes<40>>(), 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, c.capacity) << c.type;
  EXPECT_EQ(2, firstCapacity<String>());
}

TEST(ArrayTest, GrowthDoublesOrTakesTheRequestedCount) {
  Array<char> bytes;
  for (int i = 0; i < 33; ++i)
    bytes.add(char(i));
  EXPECT_EQ(64, bytes.capacity());
  EXPECT_EQ(33, bytes.size());
  for (int i = 0; i < 33; ++i)
    ASSERT_EQ(char(i), bytes[i]);

  Array<int> ints;
  ints.resize(3);
  EXPECT_EQ(8, ints.capacity());
  ints.resize(9, 5);
  EXPECT_EQ(16, ints.capacity());
  ints.resize(100);
  EXPECT_EQ(100, ints.capacity());
  ints.setCapacity(50); // never shrinks
  EXPECT_EQ(100, ints.capacity());
  ints.resize(100);
  ints.add(1);
  EXPECT_EQ(200, ints.capacity());
  EXPECT_EQ(0, ints[2]);
  EXPECT_EQ(5, ints[3]);
  EXPECT_EQ(0, ints[9]);
}

// Growth for overwriting keeps the elements and leaves default values past
// the new size; within the capacity it is resize.
TEST(ArrayTest, ResizeForOverwrite) {
  Array<int> ints(3, 7);
  ints.resizeForOverwrite(10);
  EXPECT_EQ(10, ints.size());
  EXPECT_EQ(16, ints.capacity());
  for (int i = 3; i < 10; ++i)
    ints[i] = i;
  ints.resize(16);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(i < 3 ? 7 : i < 10 ? i : 0, ints[i]) << i;
  ints.resize(2);
  ints.resizeForOverwrite(5);
  EXPECT_EQ(16, ints.capacity());
  EXPECT_EQ(0, ints[4]);
  Array<char> none;
  none.resizeForOverwrite(-1);
  EXPECT_EQ(0, none.size());
}

// Added slots hold default values until written, also after growth, which
// keeps the elements before them.
TEST(ArrayTest, AddSlots) {
  Array<int> ints(3, 7);
  int* slots = ints.addSlots(2);
  EXPECT_EQ(5, ints.size());
  EXPECT_EQ(&ints[3], slots);
  EXPECT_EQ(0, slots[0]);
  EXPECT_EQ(0, slots[1]);
  slots[1] = 9;
  slots = ints.addSlots(12);
  EXPECT_EQ(17, ints.size());
  EXPECT_EQ(17, ints.capacity());
  EXPECT_EQ(&ints[5], slots);
  for (int i = 0; i < 17; ++i)
    EXPECT_EQ(i < 3 ? 7 : i == 4 ? 9 : 0, ints[i]) << i;
  EXPECT_EQ(&ints[17], ints.addSlots(0));
  EXPECT_EQ(17, ints.size());
}

TEST(ArrayTest, CapacityPastIntMaxThrows) {
  EXPECT_EQ(INT_MAX - 1, lang::grownArrayCapacity(INT_MAX / 2, 0, 1));
  EXPECT_EQ(INT_MAX, lang::grownArrayCapacity(0, INT_MAX, 1));
  EXPECT_THROW(lang::grownArrayCapacity(INT_MAX / 2 + 1, 0, 1), lang::OutOfMemoryException);
  EXPECT_THROW(lang::grownArrayCapacity(INT_MAX, INT_MAX, 4), lang::OutOfMemoryException);
}

TEST(ArrayTest, ConstructionFromCountAndValue) {
  Array<int> a(5, 7);
  EXPECT_EQ(5, a.size());
  EXPECT_EQ(8, a.capacity());
  for (int x : a)
    EXPECT_EQ(7, x);
  EXPECT_EQ(0, a[5]);

  Array<char> none(0, 'x');
  EXPECT_EQ(0, none.capacity());
  EXPECT_EQ(nullptr, none.data());
}

TEST(ArrayTest, ArgumentsFromTheArrayItselfSurviveGrowth) {
  Array<String> a;
  a.add(kLong);
  while (a.size() < 20)
    a.add(a[a.size() - 1]); // full at 2, 4, 8 and 16
  for (const String& s : a)
    ASSERT_EQ(String(kLong), s);

  Array<String> b;
  b.add(kLong);
  b.resize(40, b[0]);
  EXPECT_EQ(40, b.size());
  for (const String& s : b)
    ASSERT_EQ(String(kLong), s);

  const Array<String>& same = b;
  b = same;
  EXPECT_EQ(40, b.size());
  EXPECT_EQ(String(kLong), b[39]);
}

TEST(ArrayTest, RemovalShiftsDownAndResetsTheVacatedSlot) {
  Array<String> one;
  one.add(kLong);
  one.removeAt(0);
  EXPECT_EQ(0, one.size());
  EXPECT_TRUE(one.data()[0].empty());

  Array<String> a;
  for (const char* s : {"a", "b", "c", "d"})
    a.add(s);
  a.removeAt(1);
  ASSERT_EQ(3, a.size());
  EXPECT_EQ(String("a"), a[0]);
  EXPECT_EQ(String("c"), a[1]);
  EXPECT_EQ(String("d"), a[2]);
  EXPECT_TRUE(a.data()[3].empty());
  a.removeAt(2);
  EXPECT_EQ(2, a.size());
  EXPECT_TRUE(a.data()[2].empty());
}

TEST(ArrayTest, PtrElementsHoldOneReferenceEach) {
  Counted::alive = 0;
  {
    Array<Ptr<Counted>> a;
    for (int i = 0; i < 10; ++i)
      a.add(new Counted); // grows at 4 and 8 slots on 64-bit pointers
    for (const Ptr<Counted>& p : a)
      ASSERT_EQ(1, p->referenceCount());
    EXPECT_EQ(10, Counted::alive);

    a.removeAt(0); // the vacated last slot lets go
    EXPECT_EQ(9, Counted::alive);
    a.resize(4); // dropped slots let go
    EXPECT_EQ(4, Counted::alive);
    EXPECT_FALSE(a.data()[4]);

    Array<Ptr<Counted>> b(a);
    EXPECT_EQ(2, a[0]->referenceCount());
    b = Array<Ptr<Counted>>();
    EXPECT_EQ(1, a[0]->referenceCount());

    int capacity = a.capacity();
    a.clear();
    EXPECT_EQ(0, a.size());
    EXPECT_EQ(capacity, a.capacity());
    EXPECT_EQ(0, Counted::alive);
    a.add(new Counted);
  }
  EXPECT_EQ(0, Counted::alive); // the destructor lets go
}

TEST(ArrayTest, AssignmentResizesAndNeverShrinks) {
  Array<String> a;
  for (const char* s : {"1", "2", "3", "4", "5"})
    a.add(s);
  EXPECT_EQ(8, a.capacity());
  Array<String> b;
  b.add("x");
  b.add(kLong);
  a = b;
  ASSERT_EQ(2, a.size());
  EXPECT_EQ(8, a.capacity());
  EXPECT_EQ(String("x"), a[0]);
  EXPECT_EQ(String(kLong), a[1]);
  for (int i = 2; i < 5; ++i)
    EXPECT_TRUE(a.data()[i].empty()) << i;

  b = a; // grows b to the source's size only
  EXPECT_EQ(2, b.size());
  EXPECT_EQ(2, b.capacity());
}

TEST(ArrayTest, IndexOfComparesContents) {
  Array<String> a;
  EXPECT_EQ(-1, a.indexOf(String("x")));
  for (const char* s : {"x", "y", "x", ""})
    a.add(s);
  EXPECT_EQ(0, a.indexOf(String("x")));
  EXPECT_EQ(1, a.indexOf(String("y")));
  EXPECT_EQ(3, a.indexOf(String("")));
  EXPECT_EQ(-1, a.indexOf(String("z")));
  a.removeAt(3);
  EXPECT_EQ(-1, a.indexOf(String(""))); // the reset slot beyond size is not searched
}

TEST(ArrayTest, FailedGrowthLeavesTheArrayUnchanged) {
  Array<Fragile> a;
  std::vector<int> before;
  for (int i = 1; i <= 8; ++i) {
    a.add(Fragile(i));
    before.push_back(i);
  }
  ASSERT_EQ(8, a.capacity());

  // add copies the value (1), fills a new block of 16 (2 to 17) and copies
  // the eight elements into it (18 to 25). Fail at the block's first, second
  // and last element, as a failed block allocation would, and at the copies.
  for (int succeeding : {1, 2, 16, 17, 24}) {
    {
      FailAfter f(succeeding);
      EXPECT_THROW(a.add(Fragile(9)), lang::OutOfMemoryException) << succeeding;
    }
    EXPECT_EQ(8, a.capacity());
    EXPECT_EQ(before, payloads(a));
  }
  {
    FailAfter f(0); // the copy of the fill value
    EXPECT_THROW(a.resize(20, Fragile(4)), lang::OutOfMemoryException);
  }
  EXPECT_EQ(8, a.capacity());
  EXPECT_EQ(before, payloads(a));

  a.setCapacity(16);
  {
    FailAfter f(3); // the fourth of eight fill assignments
    EXPECT_THROW(a.resize(16, Fragile(5)), lang::OutOfMemoryException);
  }
  EXPECT_EQ(before, payloads(a));
  for (int i = 8; i < 16; ++i)
    EXPECT_EQ(0, a.data()[i].n) << i; // slots beyond size hold T()

  a.add(Fragile(9));
  before.push_back(9);
  EXPECT_EQ(before, payloads(a));
}
