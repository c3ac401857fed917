// io::ByteArrayInputStream: its own copy of the bytes, and reads, skips and
// moves that never leave the array.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "io/ByteArrayInputStream.h"
#include "io/DataInputStream.h"
#include "io/IOException.h"

namespace {

std::string readAll(io::ByteArrayInputStream& in) {
  std::string text;
  char buffer[4];
  for (int n; (n = in.read(buffer, sizeof buffer)) > 0;)
    text.append(buffer, n);
  return text;
}

} // namespace

TEST(ByteArrayInputStream, OwnsACopyOfItsBytes) {
  char source[] = "abcdef";
  io::ByteArrayInputStream in(source, 6);
  source[0] = 'X';
  EXPECT_EQ(in.toString(), "ByteArrayInputStream");
  EXPECT_EQ(in.available(), 6);
  EXPECT_EQ(readAll(in), "abcdef");

  io::ByteArrayInputStream zeros(nullptr, 3);
  EXPECT_EQ(readAll(zeros), std::string(3, '\0'));
  std::memcpy(zeros.data(), "xyz", 3);  // filled in place
  zeros.setPosition(0, 0);
  EXPECT_EQ(readAll(zeros), "xyz");

  // reset: old bytes kept up to the new size, new ones zero, position 0.
  zeros.reset(5, nullptr);
  EXPECT_EQ(readAll(zeros), std::string("xyz\0\0", 5));
  zeros.reset(2, "qr");
  EXPECT_EQ(readAll(zeros), "qr");
  zeros.reset(-7, "ignored");
  EXPECT_EQ(zeros.available(), 0);
  io::ByteArrayInputStream negative("abc", -1);
  EXPECT_EQ(negative.available(), 0);
}

TEST(ByteArrayInputStream, NeverLeavesTheArray) {
  // Each row starts at position 4 of "0123456789", does one thing, then reads the rest.
  enum Op { READ, SKIP, SEEK };
  struct Case {
    Op op;
    int arg;
    int whence;
    int result;
    const char* rest;
  } cases[] = {
      {READ, 20, 0, 6, ""},
      {READ, -3, 0, 0, "456789"},
      {SKIP, 20, 0, 6, ""},
      {SKIP, 2, 0, 2, "6789"},
      {SKIP, -3, 0, 0, "456789"},
      {SKIP, INT_MIN, 0, 0, "456789"},
      {SEEK, 1, 0, 1, "123456789"},
      {SEEK, -1, 0, 1, "0123456789"},
      {SEEK, 11, 0, 1, ""},
      {SEEK, -3, 1, 1, "123456789"},
      {SEEK, -5, 1, 1, "0123456789"},
      {SEEK, INT_MIN, 1, 1, "0123456789"},
      {SEEK, INT_MAX, 1, 1, ""},
      {SEEK, -4, 2, 1, "6789"},
      {SEEK, 0, 2, 1, ""},
      {SEEK, 1, 2, 1, ""},
      {SEEK, -11, 2, 1, "0123456789"},
      {SEEK, INT_MIN, 2, 1, "0123456789"},
      {SEEK, 2, 3, 1, "456789"},  // unknown whence: no move
      {SEEK, 2, -1, 1, "456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(&c - cases));
    io::ByteArrayInputStream in("0123456789", 10);
    ASSERT_EQ(in.skip(4), 4);
    char buffer[32];
    int result = c.op == READ   ? in.read(buffer, c.arg)
                 : c.op == SKIP ? in.skip(c.arg)
                                : in.setPosition(c.arg, c.whence);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(in.available(), static_cast<int>(std::strlen(c.rest)));
    EXPECT_EQ(readAll(in), c.rest);
    EXPECT_EQ(in.read(buffer, 1), 0);
    EXPECT_EQ(in.skip(1), 0);
  }
}

TEST(ByteArrayInputStream, EmptyStream) {
  io::ByteArrayInputStream in(nullptr, 0);
  char c;
  EXPECT_EQ(in.read(&c, 1), 0);
  EXPECT_EQ(in.skip(1), 0);
  EXPECT_TRUE(in.setPosition(-1, 2));
  EXPECT_EQ(in.available(), 0);
}

// A stream parsed from a file's bytes carries the file's name, so that a
// reader running out of data names the file; an unnamed one keeps the
// class's name.
TEST(ByteArrayInputStream, NameReachesTheDataReadersMessages) {
  struct Case {
    const char* name;
    std::string message;
  } cases[] = {
      {nullptr, "Unexpected end of file in ByteArrayInputStream."},
      {"", "Unexpected end of file in ByteArrayInputStream."},
      {"data/fonts/small.dat", "Unexpected end of file in data/fonts/small.dat."},
  };
  for (const Case& c : cases) {
    io::ByteArrayInputStream bytes("abc", 3);
    if (c.name)
      bytes.setName(c.name);
    io::DataInputStream in(&bytes);
    try {
      in.readInt();
      ADD_FAILURE() << "no exception";
    } catch (const io::IOException& e) {
      EXPECT_EQ(std::string(e.getMessageText().c_str()), c.message);
    }
  }
}
