#include "img/HuffmanDecoder.h"

#include "io/DataCorruptedException.h"
#include "support/LogCapture.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using img::HuffmanDecoder;

namespace {

typedef std::vector<unsigned char> Bytes;

struct Record {
  int length;
  int count;
};

void put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// A block by hand: the records, the listed symbols, the bit count and bits.
Bytes block(const std::vector<Record>& records, const std::vector<unsigned>& symbols,
            std::int32_t bitCount, const Bytes& bits) {
  Bytes b{static_cast<unsigned char>(records.size())};
  for (const Record& r : records) {
    b.push_back(static_cast<unsigned char>(r.length));
    put16(b, unsigned(r.count));
  }
  for (unsigned s : symbols)
    put16(b, s);
  put32(b, std::uint32_t(bitCount));
  b.insert(b.end(), bits.begin(), bits.end());
  return b;
}

// The deepest table: complete codes of 1, 2, ..., 30 bits and two of 31
// bits, symbol = length (32 for the second of 31 bits).
Bytes deepBlock(std::int32_t bitCount, const Bytes& bits) {
  std::vector<Record> records;
  std::vector<unsigned> symbols;
  for (int length = 1; length <= 30; ++length) {
    records.push_back({length, 1});
    symbols.push_back(unsigned(length));
  }
  records.push_back({31, 2});
  symbols.push_back(31);
  symbols.push_back(32);
  return block(records, symbols, bitCount, bits);
}

// Decodes into an output of exactly outWords words (so that the sanitizer
// sees any write past it); returns the symbols written.
std::vector<unsigned> decode(HuffmanDecoder& decoder, const Bytes& data, int outWords) {
  Bytes in(data); // an exact-size copy, for the same reason
  Bytes out(2 * size_t(outWords));
  int n = decoder.decode(in.data(), int(in.size()), out.data(), outWords);
  std::vector<unsigned> symbols;
  for (int i = 0; i < n; ++i)
    symbols.push_back(out[2 * i] | unsigned(out[2 * i + 1]) << 8);
  return symbols;
}

std::string encoderPath() { return support::testsDir("img") + "ntx_encode.py"; }

// The block that our Python encoder makes of the symbols; empty on failure.
Bytes encodeWithPython(const std::vector<unsigned>& symbols) {
  support::TempFolder folder;
  std::string raw;
  for (unsigned s : symbols) {
    raw += char(s & 0xFF);
    raw += char(s >> 8);
  }
  folder.write("in", raw);
  std::string cmd = "python3 '" + encoderPath() + "' block '" + folder / "in" + "' '" +
                    folder / "out" + "' </dev/null";
  if (std::system(cmd.c_str()) != 0)
    return {};
  std::string out = folder.read("out");
  return Bytes(out.begin(), out.end());
}

} // namespace

TEST(HuffmanDecoder, DecodesHandMadeTables) {
  struct Case {
    const char* name;
    Bytes data;
    std::vector<unsigned> expected;
    int poolSize;
  };
  // In the deepest table 32 has the code of 31 ones, 30 that of 29 ones and a 0: 60 ones, then a 0.
  Bytes deepBits{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
  const Case cases[] = {
      // 3 gets the code 0 and 7 the code 1.
      {"two symbols", block({{1, 2}}, {7, 3}, 4, {0x06}), {3, 7, 7, 3}, 4},
      // 5: 0, 4: 10, 9: 11, sent most significant bit first.
      {"two lengths", block({{2, 2}, {1, 1}}, {5, 9, 4}, 5, {0x1A}), {5, 4, 9}, 8},
      {"length 0", block({{0, 1}}, {42}, 5, {0x00}), {42, 42, 42, 42, 42}, 2},
      {"four of 2 bits", block({{2, 4}}, {1, 2, 3, 4}, 8, {0xE4}), {1, 3, 2, 4}, 8},
      {"five symbols", block({{2, 3}, {3, 2}}, {10, 11, 12, 13, 14}, 3, {0x07}), {14}, 16},
      {"trailing bits", block({{2, 4}}, {1, 2, 3, 4}, 3, {0xE4}), {1}, 8},
      {"31-bit codes", deepBlock(61, deepBits), {32, 30}, 64},
      {"no symbols", block({}, {}, 0, {}), {}, 2},
  };
  HuffmanDecoder decoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(decoder, c.data, 16), c.expected);
    EXPECT_EQ(decoder.poolSize(), c.poolSize);
  }
}

TEST(HuffmanDecoder, RoundTripsOurEncoder) {
  std::mt19937 random(20240611);
  std::vector<unsigned> uniform(20000);
  for (unsigned& s : uniform)
    s = random() % 1000;
  // Geometric counts: some codes far longer than others.
  std::vector<unsigned> skewed(30000);
  std::geometric_distribution<int> geometric(0.3);
  for (unsigned& s : skewed)
    s = unsigned(std::min(geometric(random), 300)) * 211 % 65536;
  std::vector<unsigned> single(3000, 0xBEEF);
  // Every 16-bit value once: the full 65,536-symbol alphabet at equal counts.
  std::vector<unsigned> everyValue(65536);
  for (unsigned i = 0; i < 65536; ++i)
    everyValue[i] = i;
  std::shuffle(everyValue.begin(), everyValue.end(), random);
  // Every value, half of them twice: codes of 16 and 17 bits.
  std::vector<unsigned> everyValueSkewed(everyValue);
  everyValueSkewed.insert(everyValueSkewed.end(), everyValue.begin(), everyValue.begin() + 32768);

  struct Case {
    const char* name;
    const std::vector<unsigned>& symbols;
  };
  const std::vector<unsigned> none;
  const Case cases[] = {{"uniform", uniform},        {"skewed", skewed},
                        {"one symbol", single},      {"every value", everyValue},
                        {"every value, skewed", everyValueSkewed}, {"empty", none}};
  HuffmanDecoder decoder; // one decoder for all: the pool is reused
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes data = encodeWithPython(c.symbols);
    ASSERT_FALSE(data.empty()) << "python3 " << encoderPath() << " failed";
    EXPECT_EQ(decode(decoder, data, int(c.symbols.size())), c.symbols);
  }
}

TEST(HuffmanDecoder, RefusesMalformedBlocks) {
  struct Case {
    const char* name;
    Bytes data;
    int outWords;
  };
  Bytes twoSymbols = block({{1, 2}}, {7, 3}, 4, {0x06});
  const Case cases[] = {
      {"empty block", {}, 8},
      {"records cut", Bytes{2, 1, 2, 0}, 8},
      {"symbols cut", Bytes{1, 1, 2, 0, 7, 0}, 8},
      {"no bit count", Bytes(twoSymbols.begin(), twoSymbols.begin() + 11), 8},
      {"code length 32", block({{32, 1}}, {1}, 0, {}), 8},
      {"over-subscribed", block({{1, 3}}, {1, 2, 3}, 0, {}), 8},
      {"incomplete", block({{1, 1}, {2, 1}}, {1, 2}, 0, {}), 8},
      {"one symbol of 1 bit", block({{1, 1}}, {1}, 1, {0x00}), 8},
      // The second record replaces the first count: one code of 1 bit is left.
      {"replaced count", block({{1, 2}, {1, 1}}, {1, 2, 3}, 0, {}), 8},
      {"bit count past the data", block({{1, 2}}, {7, 3}, 9, {0x06}), 8},
      {"negative bit count", block({{1, 2}}, {7, 3}, -1, {0x06}), 8},
      {"bit to a missing child", block({{0, 1}}, {42}, 2, {0x02}), 8},
      {"bits without symbols", block({}, {}, 1, {0x00}), 8},
      {"more symbols than the output", twoSymbols, 3},
  };
  HuffmanDecoder decoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(decode(decoder, c.data, c.outWords), io::DataCorruptedException);
  }
  // A refused block leaves the decoder usable.
  EXPECT_EQ(decode(decoder, twoSymbols, 4), (std::vector<unsigned>{3, 7, 7, 3}));
}

TEST(HuffmanDecoder, LogsNewMaxima) {
  HuffmanDecoder decoder;
  Bytes deepTable = deepBlock(0, {});

  int levelsBefore = HuffmanDecoder::maxLevelCounts();
  support::LogCapture log;
  decode(decoder, deepTable, 1);
  EXPECT_EQ(HuffmanDecoder::maxLevelCounts(), 32);
  EXPECT_EQ(log.count("maxlevelcounts = 32\n"), levelsBefore < 32 ? 1 : 0);

  // Length-0 records list symbols without adding codes: a pool larger than any
  // before, whatever ran earlier in this process.
  int nodesBefore = HuffmanDecoder::maxAllocNodes();
  int listed = nodesBefore / 2 + 1;
  std::vector<Record> wide;
  for (int left = listed; left > 0; left -= std::min(left, 65535))
    wide.push_back({0, std::min(left, 65535)});
  Bytes wideTable = block(wide, std::vector<unsigned>(size_t(listed), 9), 0, {});
  int expectedPool = 2 * nodesBefore;
  decode(decoder, wideTable, 1);
  EXPECT_EQ(HuffmanDecoder::maxAllocNodes(), expectedPool);
  EXPECT_EQ(log.count("maxallocnodes = " + std::to_string(expectedPool) + "\n"), 1);

  // The same tables again set no new maximum.
  log.clear();
  decode(decoder, deepTable, 1);
  decode(decoder, wideTable, 1);
  EXPECT_EQ(log.countContaining("maxlevelcounts"), 0);
  EXPECT_EQ(log.countContaining("maxallocnodes"), 0);
}
