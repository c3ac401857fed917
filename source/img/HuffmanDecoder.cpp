/*
 * Unpacks Huffman-coded blocks of 16-bit symbols. A block holds a record count byte, 3-byte
 * records of code length and symbol count, the 2-byte symbols, a 32-bit bit count and then the
 * packed bits, with multi-byte numbers low byte first. readTable builds the tree in stages that
 * depend on each other: leaves in a node pool, codes from their lengths, then inner nodes linking
 * them. decodeBits walks that tree and needs readTable to have run before it, which decode takes
 * care of.
 */
#include "img/HuffmanDecoder.h"

#include "io/DataCorruptedException.h"
#include "lang/Debug.h"
#include "lang/Format.h"

#include <algorithm>
#include <cstdint>

namespace img {

namespace {

// Largest per-length table and node pool of the process so far.
int maxLevelCounts_ = 0;
int maxAllocNodes_ = 0;

const unsigned char* bytesOf(const void* p) { return static_cast<const unsigned char*>(p); }

unsigned word16(const unsigned char* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }

} // namespace

HuffmanDecoder::HuffmanDecoder() : root_(nullptr) {}

HuffmanDecoder::~HuffmanDecoder() {}

int HuffmanDecoder::maxLevelCounts() { return maxLevelCounts_; }

int HuffmanDecoder::maxAllocNodes() { return maxAllocNodes_; }

int HuffmanDecoder::decode(const void* block, int size, void* out, int outWords) {
  int tableBytes = readTable(block, size);
  if (size - tableBytes < 4)
    lang::throwFormatted<io::DataCorruptedException>("Huffman block of {0} bytes has no bit count",
                                                     size);
  const unsigned char* p = bytesOf(block) + tableBytes;
  std::int32_t bitCount = std::int32_t(std::uint32_t(word16(p)) | std::uint32_t(word16(p + 2)) << 16);
  return decodeBits(bitCount, p + 4, size - tableBytes - 4, out, outWords);
}

// Returns the bytes the table takes up, which is where decode finds the bit count. One record of
// length 1 with 2 symbols takes 1 + 3 + 2 * 2 = 8 bytes.
int HuffmanDecoder::readTable(const void* block, int size) {
  clear();
  leaves_.clear();
  counts_.clear();
  pool_.resize(0);
  const unsigned char* p = bytesOf(block);
  if (size < 1)
    lang::throwFormatted<io::DataCorruptedException>("Huffman block is empty");
  int records = p[0];
  if (size < 1 + 3 * records)
    lang::throwFormatted<io::DataCorruptedException>(
        "Huffman table of {0} records is cut at {1} bytes", records, size);

  long long listed = 0;
  for (int i = 0; i < records; ++i) {
    const unsigned char* r = p + 1 + 3 * i;
    int length = r[0];
    if (length > MAX_CODE_LENGTH)
      lang::throwFormatted<io::DataCorruptedException>("Huffman code length {0} is above {1}",
                                                       length, MAX_CODE_LENGTH);
    if (length >= counts_.size())
      counts_.resize(length + 1, 0);
    counts_[length] = int(word16(r + 1));
    listed += word16(r + 1);
  }
  if (counts_.size() > maxLevelCounts_) {
    maxLevelCounts_ = counts_.size();
    debugPrint("maxlevelcounts = %d\n", maxLevelCounts_);
  }
  long long tableBytes = 1 + 3LL * records + 2 * listed;
  if (tableBytes > size)
    lang::throwFormatted<io::DataCorruptedException>("Huffman table lists {0} symbols in {1} bytes",
                                                     double(listed), size);

  // Every leaf of a complete prefix code takes up 2^-length of the code space;
  // a length-0 record alone is a whole tree of one symbol.
  int used = 0;
  for (int n : counts_)
    used += n;
  // used > 0 also ensures that counts_[0] exists. Lengths 1, 2 and 2 take 1/2 + 1/4 + 1/4 of the
  // space, exactly full; a sum above or below that throws.
  if (used > 0 && counts_[0] == 0) {
    std::uint64_t space = 0;
    for (int length = 1; length < counts_.size(); ++length)
      space += std::uint64_t(counts_[length]) << (MAX_CODE_LENGTH - length);
    if (space > std::uint64_t(1) << MAX_CODE_LENGTH)
      lang::throwFormatted<io::DataCorruptedException>("Huffman code lengths are over-subscribed");
    if (space < std::uint64_t(1) << MAX_CODE_LENGTH)
      lang::throwFormatted<io::DataCorruptedException>("Huffman code lengths leave codes unused");
  }

  // A full tree with n leaves needs 2n - 1 nodes. Rounding n up to a power of two and doubling
  // covers that: 5 symbols give 16 slots for 9 nodes.
  int half = 1;
  while (half < listed)
    half <<= 1;
  // leaves_ and the tree keep pointers into the pool, so it must not be resized again until the
  // next table is read.
  pool_.resize(2 * half);
  if (pool_.size() > maxAllocNodes_) {
    maxAllocNodes_ = pool_.size();
    debugPrint("maxallocnodes = %d\n", maxAllocNodes_);
  }

  const unsigned char* symbols = p + 1 + 3 * records;
  int next = 0;
  // Symbols are taken in order of increasing code length, whatever the order of the records.
  for (int length = 0; length < counts_.size(); ++length)
    for (int i = 0; i < counts_[length]; ++i, ++next) {
      Node& leaf = pool_[next];
      leaf.symbol = int(word16(symbols + 2 * next));
      leaf.codeLength = length;
      leaves_.add(&leaf);
    }
  assignCodes();
  buildTree();
  return int(tableBytes);
}

// Gives codes by counting up in order of length, then symbol. Lengths 1, 2, 2 get 0, 10 and 11 in
// binary: add 1, then shift left by the growth in length. The bits are then reversed, since
// buildTree and decodeBits start at the lowest bit; 10 becomes 01.
void HuffmanDecoder::assignCodes() {
  for (Node* leaf : leaves_)
    leaf->sortKey = (leaf->codeLength << 16) + leaf->symbol;
  std::sort(leaves_.begin(), leaves_.end(),
            [](const Node* a, const Node* b) { return a->sortKey < b->sortKey; });
  std::uint64_t code = 0;
  int previous = 0;
  bool first = true;
  for (Node* leaf : leaves_) {
    if (!first)
      ++code;
    first = false;
    code <<= leaf->codeLength - previous;
    previous = leaf->codeLength;
    std::uint32_t reversed = 0;
    for (int b = 0; b < leaf->codeLength; ++b)
      reversed |= std::uint32_t((code >> b) & 1) << (leaf->codeLength - 1 - b);
    leaf->codeBits = int(reversed);
  }
}

void HuffmanDecoder::buildTree() {
  int next = leaves_.size();
  if (next >= pool_.size())
    lang::throwFormatted<io::DataCorruptedException>("Huffman tree needs more than {0} nodes",
                                                     pool_.size());
  Node* root = &pool_[next++];
  root->leaf = 0;
  for (Node* leaf : leaves_) {
    // A symbol of length 0 would leave decodeBits no bit to consume, so it is hung on the left as
    // the one-bit code 0, and each occurrence costs one 0 bit.
    if (leaf->codeLength == 0) {
      root->left = leaf;
      leaf->codeLength = 1;
      leaf->codeBits = 0;
      break;
    }
    Node* node = root;
    for (int b = 0; b < leaf->codeLength; ++b) {
      Node*& child = (leaf->codeBits >> b) & 1 ? node->right : node->left;
      if (b == leaf->codeLength - 1) {
        if (child)
          lang::throwFormatted<io::DataCorruptedException>("Huffman codes collide");
        child = leaf;
        break;
      }
      if (!child) {
        if (next >= pool_.size())
          lang::throwFormatted<io::DataCorruptedException>("Huffman tree needs more than {0} nodes",
                                                           pool_.size());
        child = &pool_[next++];
        child->leaf = 0;
      } else if (child->symbol != -1) {
        lang::throwFormatted<io::DataCorruptedException>("Huffman codes collide");
      }
      node = child;
    }
  }
  linkTree(root, nullptr, 0);
  root_ = root;
}

// Recursion goes no deeper than the longest code, so MAX_CODE_LENGTH bounds it. height is set
// after the children, as it builds on theirs.
void HuffmanDecoder::linkTree(Node* node, Node* parent, int depth) {
  node->parent = parent;
  node->depth = depth;
  node->height = 0;
  for (Node* child : {node->left, node->right})
    if (child) {
      linkTree(child, node, depth + 1);
      node->height = std::max(node->height, child->height + 1);
    }
}

int HuffmanDecoder::decodeBits(int bitCount, const void* bits, int byteCount, void* out,
                               int outWords) {
  // The sum is widened so that a bit count near the int limit cannot overflow when rounding up to
  // bytes.
  if (bitCount < 0 || (static_cast<long long>(bitCount) + 7) / 8 > byteCount)
    lang::throwFormatted<io::DataCorruptedException>(
        "Huffman bit count {0} does not fit in {1} bytes", bitCount, byteCount);
  if (!root_) {
    if (bitCount > 0)
      lang::throwFormatted<io::DataCorruptedException>("Huffman bits without a table");
    return 0;
  }
  const unsigned char* in = bytesOf(bits);
  unsigned char* o = static_cast<unsigned char*>(out);
  const Node* const root = root_;
  const Node* node = root;
  int written = 0;
  for (long long i = 0; i < bitCount; i += 8) {
    unsigned byte = in[i >> 3];
    // The last byte may be partly used: 11 bits are read as 8, then 3. Bits that stop in the
    // middle of a code yield no symbol.
    int bitsHere = bitCount - i < 8 ? int(bitCount - i) : 8;
    for (int b = 0; b < bitsHere; ++b, byte >>= 1) {
      node = byte & 1 ? node->right : node->left;
      if (!node)
        lang::throwFormatted<io::DataCorruptedException>("Huffman code at bit {0} has no symbol",
                                                         double(i + b));
      // Stored symbols range from 0 to 65535, so -1 marks an inner node; at a leaf the walk emits
      // the symbol and restarts at the root.
      if (node->symbol != -1) {
        if (written == outWords)
          lang::throwFormatted<io::DataCorruptedException>(
              "Huffman block holds more than {0} symbols", outWords);
        o[2 * written] = static_cast<unsigned char>(node->symbol);
        o[2 * written + 1] = static_cast<unsigned char>(node->symbol >> 8);
        ++written;
        node = root;
      }
    }
  }
  return written;
}

} // namespace img
