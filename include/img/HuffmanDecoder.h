#ifndef IMG_HUFFMANDECODER_H
#define IMG_HUFFMANDECODER_H

#include "lang/Array.h"

namespace img {

// Decoder of the canonical Huffman blocks of NTX textures (16-bit symbols).
//
// A block is: a record count N (1 byte); N records {code length L (1 byte),
// symbol count C (16 bits)}; the symbols (16 bits each, by increasing code
// length, in file order within a length); a signed 32-bit bit count B; then
// ceil(B / 8) bytes of codes, bit i in bit i % 8 of byte i / 8, each code most
// significant bit first. All fields little-endian. A later record of the same
// length replaces the count of an earlier one; a length-0 record makes its
// first symbol the whole tree, with the one-bit code 0.
//
// Malformed blocks throw io::DataCorruptedException and never touch memory
// outside the block or the output: lengths above 31, over-subscribed or
// incomplete codes, symbol lists or bit counts past the end of the block, bits
// that reach a missing child, and more symbols than the output holds.
//
// The node pool and the arrays are kept from block to block. Not thread-safe;
// the process-wide maxima are for the main thread only.
class HuffmanDecoder {
public:
  struct Node {
    Node* left = nullptr;
    Node* right = nullptr;
    int symbol = -1;    // -1 for an inner node
    int codeBits = -1;  // the code bit-reversed: first transmitted bit in bit 0
    int codeLength = 0;
    int sortKey = 0;    // (codeLength << 16) + symbol
    unsigned char leaf = 1;
    // Filled after the tree is built; decoding does not use them.
    Node* parent = nullptr;
    int depth = 0;
    int height = 0;
  };

  // Longest code length a block may use.
  static constexpr int MAX_CODE_LENGTH = 31;

  HuffmanDecoder();
  ~HuffmanDecoder();

  // readTable on the size bytes at block, then decodeBits on the bit count
  // and bits behind the table. Symbols go to out as little-endian 16-bit
  // words, at most outWords of them; returns how many were written.
  int decode(const void* block, int size, void* out, int outWords);
  // Builds the tree from the table at the start of the size bytes at block;
  // returns the table's length in bytes (1 + 3N + 2S for S listed symbols).
  int readTable(const void* block, int size);
  // Walks the tree over bitCount bits of the byteCount bytes at bits and
  // writes one symbol per leaf reached (as decode does); returns the count.
  // Bits after the last complete code give nothing.
  int decodeBits(int bitCount, const void* bits, int byteCount, void* out, int outWords);
  // Sorts the leaves by (length, symbol) and gives them canonical codes.
  void assignCodes();
  // Forgets the tree (the pool stays allocated).
  void clear() { root_ = nullptr; }

  // The tree's root; null before the first table and after clear.
  const Node* root() const { return root_; }
  // Nodes in the pool of the last table: twice the smallest power of two
  // that is at least the listed symbol count (2 for 0 or 1 symbols).
  int poolSize() const { return pool_.size(); }

  // Largest per-length table (highest code length + 1) and largest node pool
  // seen by any decoder of the process; both only grow.
  static int maxLevelCounts();
  static int maxAllocNodes();

  HuffmanDecoder(const HuffmanDecoder&) = delete;
  HuffmanDecoder& operator=(const HuffmanDecoder&) = delete;

private:
  void buildTree();
  void linkTree(Node* node, Node* parent, int depth);

  lang::Array<Node> pool_;
  lang::Array<Node*> leaves_;
  lang::Array<int> counts_;
  Node* root_;
};

} // namespace img

#endif
