#ifndef GR_VERTEXFORMAT_H
#define GR_VERTEXFORMAT_H

#include <cstdint>

namespace gr {

// Which of twelve components a vertex stores, each in which element format,
// and how elements and whole vertices are aligned. A plain value.
class VertexFormat {
public:
  // Vertex components, in the order their data are laid out.
  enum DataType {
    DT_POSITION,
    DT_POSITIONT,
    DT_BONEWEIGHTS,
    DT_BONEINDICES,
    DT_NORMAL,
    DT_DIFFUSE,
    DT_SPECULAR,
    DT_TEX0,
    DT_TEX1,
    DT_TEX2,
    DT_TEX3,
    DT_TANGENT,
    DT_SIZE
  };

  // Element formats: _32 floats, _16 and _8 signed integers, _16F halves;
  // DF_V4_5 is one 16-bit word of three unsigned 5-bit fields and a flag bit.
  // Little-endian. DF_V4_16F does not fit a component's four bits: it serves
  // only as the source or target of a conversion.
  enum DataFormat {
    DF_NONE,
    DF_S_32,
    DF_S_16,
    DF_S_8,
    DF_V2_32,
    DF_V2_16,
    DF_V2_8,
    DF_V3_32,
    DF_V3_16,
    DF_V3_8,
    DF_V4_32,
    DF_V4_16,
    DF_V4_8,
    DF_V4_5,
    DF_V2_16F,
    DF_V3_16F,
    DF_V4_16F,
    DF_SIZE
  };

  // Every component absent, both alignments 1.
  VertexFormat();

  // Stores the low four bits of format as the component's format; a
  // component out of range is ignored.
  void setDataFormat(DataType component, DataFormat format);
  // DF_NONE when the component is absent or out of range.
  DataFormat getDataFormat(DataType component) const;

  // Gives the first absent layer of DT_TEX0..DT_TEX3 the format; does nothing
  // when all four are present.
  void addTextureCoordinates(DataFormat format);

  // Alignments are powers of two from 1 to 128.
  void setVertexAlignment(int alignment) { vertexAlignment_ = std::uint8_t(alignment); }
  int getVertexAlignment() const { return vertexAlignment_; }
  void setComponentAlignment(int alignment) { componentAlignment_ = std::uint8_t(alignment); }
  int getComponentAlignment() const { return componentAlignment_; }

  // Bytes of one vertex: the present components' elements, each rounded up to
  // the component alignment, the sum rounded up to the vertex alignment.
  int vertexSize() const;

  // Compares the twelve component formats only, not the alignments.
  bool operator==(const VertexFormat& other) const;
  bool operator!=(const VertexFormat& other) const { return !(*this == other); }

  // Bytes of one element rounded up to a multiple of alignment (a power of
  // two; below 1 counts as 1); 0 for DF_NONE and numbers from DF_SIZE up.
  static int getDataSize(DataFormat format, int alignment = 1);

  // "DT_POSITION"..., "NONE", "S_32"...; "" when out of range.
  static const char* toString(DataType component);
  static const char* toString(DataFormat format);

  // Decodes one element into xyzw[0..3]; values the format lacks are 0.
  // Integers are taken as the plain numbers, without normalising.
  static void unpack(DataFormat format, const void* element, float* xyzw);
  // Encodes xyzw[0..3] into one element, dropping what the format lacks.
  // Integers are truncated toward zero and wrap (no clamping).
  static void pack(DataFormat format, const float* xyzw, void* element);
  // Converts count elements; strides are in bytes. Equal formats copy bytes.
  static void convert(void* dst, int count, const void* src, int dstStride, DataFormat dstFormat,
                      int srcStride, DataFormat srcFormat);

private:
  std::uint8_t formats_[(DT_SIZE + 1) / 2]; // component i: byte i/2, low nibble when i is even
  std::uint8_t reserved_;
  std::uint8_t vertexAlignment_;
  std::uint8_t componentAlignment_;
};

} // namespace gr

#endif
