/*
 * Describes which components a vertex holds and in which data format, and converts component data
 * between formats. Each component's format sits in a 4-bit field of formats_, and vertexSize adds
 * up the aligned element sizes of the components in use. The static functions look up sizes, names
 * and value kinds in one table indexed by data format. convert uses unpack and pack to pass each
 * element through four floats, unless both formats are equal and the bytes can be copied.
 */
#include "gr/VertexFormat.h"

#include "gr/HalfFloat.h"

#include <cmath>
#include <cstring>

namespace gr {

namespace {

// Per data format: element bytes, values per element and the kind of value.
enum ValueKind { KIND_NONE, KIND_FLOAT, KIND_INT16, KIND_INT8, KIND_HALF, KIND_V4_5 };

struct FormatInfo {
  const char* name;
  int size;
  int values;
  ValueKind kind;
};

// Indexed by DataFormat, so the rows must keep the enum order; pack and unpack choose their code
// by the kind in the last column.
const FormatInfo kFormats[VertexFormat::DF_SIZE] = {
    {"NONE", 0, 0, KIND_NONE},     {"S_32", 4, 1, KIND_FLOAT},    {"S_16", 2, 1, KIND_INT16},
    {"S_8", 1, 1, KIND_INT8},      {"V2_32", 8, 2, KIND_FLOAT},   {"V2_16", 4, 2, KIND_INT16},
    {"V2_8", 2, 2, KIND_INT8},     {"V3_32", 12, 3, KIND_FLOAT},  {"V3_16", 6, 3, KIND_INT16},
    {"V3_8", 3, 3, KIND_INT8},     {"V4_32", 16, 4, KIND_FLOAT},  {"V4_16", 8, 4, KIND_INT16},
    {"V4_8", 4, 4, KIND_INT8},     {"V4_5", 2, 4, KIND_V4_5},     {"V2_16F", 4, 2, KIND_HALF},
    {"V3_16F", 6, 3, KIND_HALF},   {"V4_16F", 8, 4, KIND_HALF},
};

const char* const kComponentNames[VertexFormat::DT_SIZE] = {
    "DT_POSITION", "DT_POSITIONT", "DT_BONEWEIGHTS", "DT_BONEINDICES", "DT_NORMAL", "DT_DIFFUSE",
    "DT_SPECULAR", "DT_TEX0",      "DT_TEX1",        "DT_TEX2",        "DT_TEX3",   "DT_TANGENT",
};

// Out-of-range formats, and DF_NONE too, get an entry of size 0 and KIND_NONE, so the callers need
// no check of their own: sizes become 0 and pack writes nothing.
const FormatInfo& infoOf(VertexFormat::DataFormat format) {
  static const FormatInfo none = {"", 0, 0, KIND_NONE};
  return format > VertexFormat::DF_NONE && format < VertexFormat::DF_SIZE ? kFormats[format] : none;
}

// v truncated toward zero, as a 64-bit integer whose low 16 bits are those of
// the exact integer (NaN and values beyond 2^63, all multiples of 2^16, give 0).
std::int64_t truncated(float v) {
  // Casting a float that the integer type cannot hold is undefined in C++, hence the range test
  // before the cast. NaN fails the comparison and so gives 0 as well.
  return std::fabs(v) < 9.2e18f ? std::int64_t(v) : 0;
}

} // namespace

VertexFormat::VertexFormat() : formats_(), reserved_(0), vertexAlignment_(1), componentAlignment_(1) {}

void VertexFormat::setDataFormat(DataType component, DataFormat format) {
  if (component < 0 || component >= DT_SIZE)
    return;
  // Two components share a byte, the even one in the low half and the odd one in the high half:
  // component 7 is in byte 3 at shift 4. Clearing just that half keeps the neighbour's format.
  std::uint8_t& b = formats_[component / 2];
  int shift = component % 2 * 4;
  b = std::uint8_t((b & ~(0xF << shift)) | (format & 0xF) << shift);
}

VertexFormat::DataFormat VertexFormat::getDataFormat(DataType component) const {
  if (component < 0 || component >= DT_SIZE)
    return DF_NONE;
  return DataFormat(formats_[component / 2] >> (component % 2 * 4) & 0xF);
}

// Takes the first free texture slot; when all four are in use the call changes nothing.
void VertexFormat::addTextureCoordinates(DataFormat format) {
  for (int c = DT_TEX0; c <= DT_TEX3; ++c) {
    if (getDataFormat(DataType(c)) == DF_NONE) {
      setDataFormat(DataType(c), format);
      return;
    }
  }
}

// Components are padded one by one and the sum is then padded to the vertex alignment: a sum of 14
// with alignment 4 gives (14 + 3) & -4 = 16.
int VertexFormat::vertexSize() const {
  int size = 0;
  for (int c = 0; c < DT_SIZE; ++c)
    size += getDataSize(getDataFormat(DataType(c)), componentAlignment_);
  int a = vertexAlignment_ < 1 ? 1 : vertexAlignment_;
  return (size + a - 1) & -a;
}

// Compares the component formats alone; two formats that differ just in alignment count as equal,
// though their vertexSize may differ.
bool VertexFormat::operator==(const VertexFormat& other) const {
  return std::memcmp(formats_, other.formats_, sizeof formats_) == 0;
}

int VertexFormat::getDataSize(DataFormat format, int alignment) {
  int size = infoOf(format).size;
  if (alignment < 1)
    alignment = 1;
  // Rounding with & -alignment works for powers of two. V3_16 has 6 bytes and takes 8 with
  // alignment 4; a size of 0 stays 0.
  return (size + alignment - 1) & -alignment;
}

const char* VertexFormat::toString(DataType component) {
  return component >= 0 && component < DT_SIZE ? kComponentNames[component] : "";
}

const char* VertexFormat::toString(DataFormat format) {
  // infoOf has an empty name for DF_NONE, so "NONE" is read straight from the table.
  return format == DF_NONE ? kFormats[DF_NONE].name : infoOf(format).name;
}

void VertexFormat::unpack(DataFormat format, const void* element, float* xyzw) {
  const FormatInfo& info = infoOf(format);
  const unsigned char* p = static_cast<const unsigned char*>(element);
  // Values the format lacks stay 0, the fourth included: V3_32 unpacks with w = 0, not 1.
  for (int i = 0; i < 4; ++i)
    xyzw[i] = 0.f;
  switch (info.kind) {
  case KIND_NONE:
    break;
  case KIND_FLOAT:
    std::memcpy(xyzw, p, size_t(info.values) * 4);
    break;
  case KIND_INT16:
    // The 16-bit value is put together from bytes, low byte first, so element needs no alignment.
    // Integers keep their value and are not scaled to 0..1: the bytes FF FF give -1.
    for (int i = 0; i < info.values; ++i)
      xyzw[i] = float(std::int16_t(p[2 * i] | p[2 * i + 1] << 8));
    break;
  case KIND_INT8:
    for (int i = 0; i < info.values; ++i)
      xyzw[i] = float(std::int8_t(p[i]));
    break;
  case KIND_HALF:
    for (int i = 0; i < info.values; ++i)
      xyzw[i] = halfToFloat(std::uint16_t(p[2 * i] | p[2 * i + 1] << 8));
    break;
  case KIND_V4_5: {
    // Three unsigned 5-bit values from the lowest bit up, then one single bit: 0x8C41 gives 1, 2,
    // 3, 1.
    unsigned w = p[0] | p[1] << 8;
    xyzw[0] = float(w & 31);
    xyzw[1] = float(w >> 5 & 31);
    xyzw[2] = float(w >> 10 & 31);
    xyzw[3] = float(w >> 15);
    break;
  }
  }
}

void VertexFormat::pack(DataFormat format, const float* xyzw, void* element) {
  const FormatInfo& info = infoOf(format);
  unsigned char* p = static_cast<unsigned char*>(element);
  switch (info.kind) {
  case KIND_NONE:
    break;
  case KIND_FLOAT:
    std::memcpy(p, xyzw, size_t(info.values) * 4);
    break;
  case KIND_INT16:
    for (int i = 0; i < info.values; ++i) {
      // Values too large for the field wrap instead of saturating: 70000.5 is cut to 70000 and
      // stored as 70000 - 65536 = 4464. The 8-bit case does the same, so 300 becomes 44.
      std::uint64_t v = std::uint64_t(truncated(xyzw[i]));
      p[2 * i] = std::uint8_t(v);
      p[2 * i + 1] = std::uint8_t(v >> 8);
    }
    break;
  case KIND_INT8:
    for (int i = 0; i < info.values; ++i)
      p[i] = std::uint8_t(std::uint64_t(truncated(xyzw[i])));
    break;
  case KIND_HALF:
    for (int i = 0; i < info.values; ++i) {
      std::uint16_t h = floatToHalf(xyzw[i]);
      p[2 * i] = std::uint8_t(h);
      p[2 * i + 1] = std::uint8_t(h >> 8);
    }
    break;
  case KIND_V4_5: {
    // The first three values wrap modulo 32, so 33 is stored as 1 and -1 as 31. The last becomes a
    // set bit if its truncated value is not 0; 0.5 leaves it clear.
    unsigned w = unsigned(truncated(xyzw[0]) & 31) | unsigned(truncated(xyzw[1]) & 31) << 5 |
                 unsigned(truncated(xyzw[2]) & 31) << 10 | (truncated(xyzw[3]) != 0 ? 0x8000u : 0u);
    p[0] = std::uint8_t(w);
    p[1] = std::uint8_t(w >> 8);
    break;
  }
  }
}

void VertexFormat::convert(void* dst, int count, const void* src, int dstStride, DataFormat dstFormat,
                           int srcStride, DataFormat srcFormat) {
  unsigned char* d = static_cast<unsigned char*>(dst);
  const unsigned char* s = static_cast<const unsigned char*>(src);
  if (dstFormat == srcFormat) {
    int size = infoOf(srcFormat).size;
    if (size == 0 || count <= 0)
      return;
    // Tightly packed data on both sides moves in one call, which also copes with overlap of the
    // whole ranges.
    if (dstStride == size && srcStride == size) {
      std::memmove(d, s, size_t(size) * size_t(count));
      return;
    }
    for (int i = 0; i < count; ++i, d += dstStride, s += srcStride)
      std::memmove(d, s, size_t(size));
    return;
  }
  // Each element is read whole before it is written, but they go front to back: converting in
  // place with a destination stride larger than the source stride would overwrite elements not yet
  // read.
  for (int i = 0; i < count; ++i, d += dstStride, s += srcStride) {
    float v[4] = {0.f, 0.f, 0.f, 0.f};
    unpack(srcFormat, s, v);
    pack(dstFormat, v, d);
  }
}

} // namespace gr
