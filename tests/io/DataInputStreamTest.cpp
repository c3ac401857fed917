// io::DataInputStream: big-endian values checked against Python's struct
// module, end-of-data and string-length failures, and position bookkeeping.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/ByteArrayInputStream.h"
#include "io/DataInputStream.h"
#include "io/IOException.h"
#include "support/LogCapture.h"
#include "support/Python.h"
#include "support/Thrown.h"

namespace {

// Takes two hex digits per byte, so "616263" gives "abc". Writing the bound as i + 1 < size()
// keeps the empty string from wrapping the unsigned size, and leaves out a lone last digit.
std::string bytesOfHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// A byte-array stream that goes by a file's name.
class NamedStream : public io::ByteArrayInputStream {
public:
  // The base class copies the bytes, so a temporary string may be passed in. The name is kept only
  // as a pointer and must outlive the stream; the callers here pass literals.
  NamedStream(const std::string& bytes, const char* name)
      : io::ByteArrayInputStream(bytes.data(), static_cast<int>(bytes.size())), name_(name) {}
  // DataInputStream takes the name in its error messages from here, which is how the tests tell
  // whose data ran out.
  lang::String toString() const override { return name_; }

private:
  const char* name_;
};

// Packs each request "kind:value" big-endian with Python's struct module and
// prints the packed bytes and what they read back as: struct's own unpacked
// value for numbers, the UTF-8 of the decoded text for strings.
const char* const kPackProgram = R"(
import struct, sys
for arg in sys.argv[1:]:
    kind, value = arg.split(":", 1)
    if kind == "utf":
        raw = bytes.fromhex(value)
        data = struct.pack(">h", len(raw)) + raw
        want = raw.decode("utf-8", "ignore").encode("utf-8").hex()
    elif kind == "str":
        width, text = value.split(":")
        data = struct.pack(">%ds" % int(width), bytes.fromhex(text))
        want = b"".join(data[i:i + 249].split(b"\0")[0] for i in range(0, len(data), 249)).hex()
    elif kind == "?":
        data = bytes([int(value)])
        want = str(struct.unpack(">?", data)[0])
    else:
        data = struct.pack(">" + kind, float(value) if kind in "fd" else int(value))
        want = repr(struct.unpack(">" + kind, data)[0])
    print(data.hex() or "-", want or "-")
)";

} // namespace

// Python packs each request and prints one line for it; all the packed bytes are then read back
// from a single stream. A read that consumes too few or too many bytes therefore also upsets the
// values after it, not just its own.
TEST(DataInputStream, ReadsWhatPythonStructPacks) {
  // The field is 309 bytes, or 618 hex digits, and the request below takes the first 610, which
  // are the 300 letters and the five 0 bytes without "tail". In blocks of 249 that is 249 letters,
  // then 51 letters up to the first 0, so 300 letters are expected back.
  const std::string longField = support::hexOf(std::string(300, 'a') + std::string(5, '\0') + "tail");
  const std::vector<std::string> requests = {
      "i:305419896", "i:-1", "i:-2147483648", "i:2147483647",
      "h:4660", "h:-2", "h:-32768", "h:32767",
      "b:-128", "b:127", "B:255", "B:0",
      "?:0", "?:1", "?:128",
      "f:1.0", "f:0.1", "f:-3.4e38", "f:1e-45", "f:-0.0", "f:inf", "f:nan",
      "d:0.1", "d:-1e308", "d:5e-324", "d:-0.0", "d:-inf",
      "utf:616263", "utf:", "utf:c3a9e282acf09f9880", "utf:61ff62", "utf:80",
      "str:4:6162", "str:3:616263", "str:0:", "str:305:" + longField.substr(0, 610),
      "str:600:" + support::hexOf(std::string(249, 'x') + "y"),
  };
  std::vector<std::string> lines = support::pythonLines(kPackProgram, requests);
  // Must stop the test here: the loop below indexes wants by request, and a missing line would put
  // it out of range.
  ASSERT_EQ(lines.size(), requests.size()) << "python3 failed";

  // Every value one after the other in one stream, as in a file.
  std::string file;
  std::vector<std::string> wants;
  for (const std::string& line : lines) {
    // Neither column contains a blank, so the first one separates them. A "-" stands for an empty
    // column, as both are for "str:0:", and is turned back into an empty string below.
    size_t blank = line.find(' ');
    std::string hex = line.substr(0, blank);
    file += bytesOfHex(hex == "-" ? "" : hex);
    std::string want = line.substr(blank + 1);
    wants.push_back(want == "-" ? "" : want);
  }
  io::ByteArrayInputStream bytes(file.data(), static_cast<int>(file.size()));
  io::DataInputStream in(&bytes);
  for (size_t i = 0; i < requests.size(); ++i) {
    const std::string& request = requests[i];
    const std::string& want = wants[i];
    // Shortened because the long string requests run to hundreds of hex digits.
    SCOPED_TRACE(request.substr(0, 40));
    const std::string kind = request.substr(0, request.find(':'));
    if (kind == "i" || kind == "h" || kind == "b" || kind == "B") {
      long long got = kind == "i" ? in.readInt()
                      : kind == "h" ? in.readShort()
                      : kind == "b" ? in.readByte()
                                    : in.readUnsignedByte();
      EXPECT_EQ(got, std::stoll(want));
    } else if (kind == "?") {
      EXPECT_EQ(in.readBoolean(), want == "True");
    } else if (kind == "f" || kind == "d") {
      double got = kind == "f" ? in.readFloat() : in.readDouble();
      // Exact comparison works because Python prints enough digits to restore the same double. A
      // packed float comes back already rounded: 0.1 is printed as 0.10000000149011612, which is
      // what readFloat's result widens to.
      double expected = std::strtod(want.c_str(), nullptr);
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(got));
      } else {
        EXPECT_EQ(got, expected);
        // -0.0 == 0.0 holds, so a lost sign on zero would pass the comparison above.
        EXPECT_EQ(std::signbit(got), std::signbit(expected));
      }
    } else if (kind == "utf") {
      lang::String got = in.readUTF();
      // Compared as hex so that 0 bytes and broken UTF-8 show up in a failure. Malformed bytes are
      // expected to be dropped: 61 ff 62 must come back as 61 62, and a lone 80 as nothing.
      EXPECT_EQ(support::hexOf(std::string(got.data(), got.length())), want);
    } else {
      // Skips the four characters of "str:"; atoi then stops at the next colon, so "str:4:6162"
      // gives 4. Python pads the field with 0 bytes to that width, and the result must be "ab"
      // without them.
      int width = std::atoi(request.c_str() + 4);
      lang::String got = in.readString(width);
      EXPECT_EQ(support::hexOf(std::string(got.data(), got.length())), want);
    }
  }
  EXPECT_EQ(in.available(), 0);
  EXPECT_EQ(in.position(), static_cast<int>(file.size()));
}

TEST(DataInputStream, EveryCutOfARecordIsAnUnexpectedEnd) {
  support::LogCapture log;
  // int, short, byte, boolean, float, double, "abc", a 3-byte text field, "xy" into a buffer.
  const std::string record = std::string("\x12\x34\x56\x78" "\xFF\xFE" "\x80" "\x01", 8) +
                             std::string("\x3F\x80\x00\x00", 4) +
                             std::string("\x3F\xF0\x00\x00\x00\x00\x00\x00", 8) +
                             std::string("\x00\x03" "abc", 5) + "def" +
                             std::string("\x00\x02" "xy", 4);
  // Has to read the fields in the order they are laid out above. On a cut record the exception
  // leaves before the comparison of the incomplete field, so only fields that arrived whole are
  // checked.
  auto readRecord = [](io::DataInputStream& in) {
    EXPECT_EQ(in.readInt(), 0x12345678);
    EXPECT_EQ(in.readShort(), -2);
    EXPECT_EQ(in.readByte(), -128);
    EXPECT_TRUE(in.readBoolean());
    EXPECT_EQ(in.readFloat(), 1.0f);
    EXPECT_EQ(in.readDouble(), 1.0);
    EXPECT_EQ(in.readUTF(), "abc");
    EXPECT_EQ(in.readString(3), "def");
    char buffer[3];
    EXPECT_STREQ(in.readUTF(buffer, sizeof buffer), "xy");
  };
  for (const char* name : {"ByteArrayInputStream", "data/levels/castle.bin"}) {
    // Includes cut == size, the one run that must succeed and yield an empty message. With a cut
    // at 10, the first four fields take 8 bytes and readFloat finds only 2 of its 4; those 2 are
    // still consumed, so the position is 10.
    for (size_t cut = 0; cut <= record.size(); ++cut) {
      SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
      NamedStream bytes(record.substr(0, cut), name);
      io::DataInputStream in(&bytes);
      std::string message = support::thrown<io::IOException>([&] { readRecord(in); });
      EXPECT_EQ(message, cut == record.size()
                             ? std::string()
                             : std::string("Unexpected end of file in ") + name + ".");
      // What arrived before the end was consumed and counted.
      EXPECT_EQ(in.position(), static_cast<int>(cut));
      EXPECT_EQ(bytes.available(), 0);
    }
  }
}

// The two-byte length is read as signed: 7F FF is 32767, the longest string, while 80 00 is -32768
// and is refused. FF FF followed by only two bytes reports invalid data, not an unexpected end, so
// the sign is judged before the text is fetched.
TEST(DataInputStream, StringLengthsAreSigned16Bit) {
  support::LogCapture log;
  const std::string kInvalid = "Invalid UTF-8 data in ByteArrayInputStream.";
  struct Case {
    std::string bytes;
    std::string text;     // readUTF's result
    std::string message;  // or its failure
  } cases[] = {
      {std::string("\x00\x03" "abc", 5), "abc", ""},
      {std::string("\x00\x00", 2), "", ""},
      {std::string("\x7F\xFF", 2) + std::string(32767, 'z'), std::string(32767, 'z'), ""},
      {std::string("\x80\x00", 2) + std::string(100, 'z'), "", kInvalid},
      {std::string("\xFF\xFF" "ab", 4), "", kInvalid},
      {std::string("\x00\x05" "ab", 4), "", "Unexpected end of file in ByteArrayInputStream."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(support::hexOf(c.bytes.substr(0, 8)));
    io::ByteArrayInputStream bytes(c.bytes.data(), static_cast<int>(c.bytes.size()));
    io::DataInputStream in(&bytes);
    lang::String text;
    // When readUTF throws, the assignment never happens and text stays empty, which is why the
    // failing rows expect "".
    EXPECT_EQ(support::thrown<io::IOException>([&] { text = in.readUTF(); }), c.message);
    EXPECT_EQ(std::string(text.data(), text.length()), c.text);
  }
}

// The buffer needs one byte more than the stored length, for the closing 0: "abc" fits in 4 but
// not in 3, and even an empty string needs 1.
TEST(DataInputStream, UTFIntoABufferCopiesRawBytesAndChecksTheSize) {
  support::LogCapture log;
  struct Case {
    std::string bytes;
    int bufferSize;
    std::string text;  // the buffer's 0-terminated contents
    std::string message;
  } cases[] = {
      {std::string("\x00\x03" "abc", 5), 4, "abc", ""},
      {std::string("\x00\x03" "abc", 5), 3, "", "Too small buffer (3) for UTF-8 data in ByteArrayInputStream."},
      {std::string("\x00\x02\xFF\x80", 4), 8, "\xFF\x80", ""},  // not decoded
      {std::string("\x00\x00", 2), 1, "", ""},
      {std::string("\x00\x00", 2), 0, "", "Too small buffer (0) for UTF-8 data in ByteArrayInputStream."},
      {std::string("\x80\x01" "a", 3), 8, "", "Invalid UTF-8 data in ByteArrayInputStream."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(support::hexOf(c.bytes) + " into " + std::to_string(c.bufferSize));
    io::ByteArrayInputStream bytes(c.bytes.data(), static_cast<int>(c.bytes.size()));
    io::DataInputStream in(&bytes);
    char buffer[16];
    // The marker shows whether readUTF touched the buffer, and makes sure that the 0 ending the
    // text was written by the call rather than being there already.
    std::fill(buffer, buffer + sizeof buffer, '#');
    char* got = nullptr;
    EXPECT_EQ(support::thrown<io::IOException>([&] { got = in.readUTF(buffer, c.bufferSize); }), c.message);
    if (c.message.empty()) {
      EXPECT_EQ(got, buffer);
      EXPECT_EQ(std::string(buffer), c.text);
    } else {
      EXPECT_EQ(buffer[0], '#') << "nothing is written on a failure";
    }
  }
}

// The strings get shorter on purpose, 6, 2 and then 1 bytes: leftovers of an earlier one would
// show, for instance as "xycdef" for the second.
TEST(DataInputStream, ReusedScratchHoldsOnlyTheCurrentString) {
  const std::string file = std::string("\x00\x06" "abcdef" "\x00\x02" "xy" "\x00\x01" "q", 15);
  io::ByteArrayInputStream bytes(file.data(), static_cast<int>(file.size()));
  io::DataInputStream in(&bytes);
  EXPECT_EQ(in.readUTF(), "abcdef");
  EXPECT_EQ(in.readUTF(), "xy");
  EXPECT_EQ(in.readUTF(), "q");
}

TEST(DataInputStream, PositionFollowsTheWrappedStream) {
  // A 10-byte stream; every step checked on the data stream's own count
  // against the byte-array stream underneath.
  const char data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  io::ByteArrayInputStream bytes(data, sizeof data);
  io::DataInputStream in(&bytes);
  // SEEK0 to SEEK2 must stay consecutive and in this order, since the loop gets the whence by
  // subtracting SEEK0.
  enum Op { READ, SKIP, SEEK0, SEEK1, SEEK2, SEEK9 };  // SEEK9: an unknown whence, which moves nothing
  struct Step {
    Op op;
    int arg;
    int result;  // bytes read or skipped, or setPosition's answer
    int position;
  } steps[] = {
      {READ, 3, 3, 3},         {SKIP, 2, 2, 5},          {SKIP, -5, 0, 5},
      {SKIP, INT_MIN, 0, 5},   {SEEK1, -2, 1, 3},        {SEEK0, 8, 1, 8},
      {READ, 5, 2, 10},        {READ, 1, 0, 10},         {SEEK0, -1, 1, 0},
      {SEEK1, INT_MIN, 1, 0},  {SEEK0, 20, 1, 10},       {SEEK2, -4, 1, 6},
      {SEEK1, INT_MAX, 1, 10}, {SEEK2, -20, 1, 0},       {SEEK9, 5, 1, 0},
      {SKIP, 20, 10, 10},      {SEEK2, 5, 1, 10},
  };
  char buffer[10];
  // The steps share one stream, so each starts where the last one ended and their order matters.
  // SEEK2 with -4 counts from the end, 10 - 4 = 6; the next step adds INT_MAX to that 6, which
  // must stop at 10 instead of overflowing.
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(&s - steps));
    int result = s.op == READ   ? in.read(buffer, s.arg)
                 : s.op == SKIP ? in.skip(s.arg)
                                : in.setPosition(s.arg, s.op == SEEK9 ? 9 : s.op - SEEK0);
    EXPECT_EQ(result, s.result);
    EXPECT_EQ(in.position(), s.position);
    EXPECT_EQ(in.available(), 10 - s.position);
    EXPECT_EQ(bytes.available(), 10 - s.position);
  }
}

TEST(DataInputStream, HugeStoredSizeCannotMoveBackwards) {
  // A 32-bit size of 0x80000000 or more read as an int is negative.
  const std::string file = std::string("\x80\x00\x00\x10" "abcd", 8);
  io::ByteArrayInputStream bytes(file.data(), static_cast<int>(file.size()));
  io::DataInputStream in(&bytes);
  // Reads 0x80000010 as -2147483632 and leaves the position at 4, the point from which the moves
  // below start.
  int size = in.readInt();
  ASSERT_LT(size, 0);
  EXPECT_EQ(in.skip(size), 0);
  EXPECT_TRUE(in.setPosition(size, 1));
  EXPECT_EQ(in.position(), 0);  // clamped to the start, and counted so
  // Reading the same four bytes again proves that the wrapped stream really went back to 0, not
  // just the count.
  EXPECT_EQ(in.readInt(), static_cast<int>(0x80000010u));
  EXPECT_EQ(in.readString(4), "abcd");
}

// The name passes through both wrappers unchanged. The single byte present is consumed before
// readShort fails, so each wrapper must count it.
TEST(DataInputStream, MessagesNameTheInnermostStream) {
  support::LogCapture log;
  NamedStream file(std::string("\x00", 1), "sounds/boom.wav");
  io::DataInputStream outer(&file);
  io::DataInputStream inner(&outer);
  EXPECT_EQ(inner.toString(), "sounds/boom.wav");
  EXPECT_EQ(support::thrown<io::IOException>([&] { inner.readShort(); }), "Unexpected end of file in sounds/boom.wav.");
  EXPECT_EQ(outer.position(), 1);
  EXPECT_EQ(inner.position(), 1);
}
