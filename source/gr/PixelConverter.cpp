/*
 * Converts runs of pixels between uncompressed formats, including palette sources. The constructor
 * looks up the channel layouts of both formats and picks the quickest mode that fits: whole byte
 * moves, masks and shifts, or channel by channel. convert() first tries a lookup table for long
 * runs of 8-bit or P4 pixels and otherwise calls convertRun, which dispatches on the mode. The
 * modes share one rule: channels pass through 8-bit values padded with zero bits, and channels
 * that an integer source lacks are filled with ones in an integer destination.
 */
#include "gr/PixelConverter.h"

#include "gr/HalfFloat.h"

#include <cstring>
#include <type_traits>

namespace gr {

namespace {

using Layout = PixelConverter::Layout;

// Bytes that hold an integer pixel of the given bits (0 when it has none).
int integerBytes(int bits) {
  if (bits <= 0)
    return 0;
  return bits <= 8 ? 1 : bits <= 16 ? 2 : bits <= 24 ? 3 : 4;
}

// Channels are in the order red, green, blue, alpha throughout, so index 3 is alpha.
Layout makeLayout(const SurfaceFormat& format) {
  Layout l{};
  l.isFloat = format.isFloat();
  l.bits = format.getBitsPerPixel();
  l.bytes = integerBytes(l.bits);
  l.floatBits = format.getFloatChannelBits();
  const std::uint32_t masks[4] = {format.getRedMask(), format.getGreenMask(), format.getBlueMask(),
                                  format.getAlphaMask()};
  for (int k = 0; k < 4; ++k) {
    l.position[k] = format.getFloatChannelPosition(k);
    l.mask[k] = masks[k];
    l.maskBits[k] = __builtin_popcount(masks[k]);
    // __builtin_ctz is undefined for 0, hence the test for an absent channel.
    l.shift[k] = masks[k] ? __builtin_ctz(masks[k]) : 0;
  }
  return l;
}

struct Layouts {
  Layout of[SurfaceFormat::FORMAT_COUNT];
  Layouts() {
    for (int n = 0; n < SurfaceFormat::FORMAT_COUNT; ++n)
      of[n] = makeLayout(SurfaceFormat(n));
  }
};

// The table is built on the first call and lives until the program ends, so converters can keep
// plain pointers to its entries.
const Layout& layoutOf(const SurfaceFormat& format) {
  static const Layouts layouts;
  return layouts.of[format.type()];
}

// Reads N bytes as a little-endian number on any host. The size is a template argument so that the
// loop is fixed at compile time.
template <int N> std::uint32_t load(const unsigned char* p) {
  std::uint32_t v = 0;
  for (int i = N - 1; i >= 0; --i)
    v = v << 8 | p[i];
  return v;
}

template <int N> void store(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < N; ++i)
    p[i] = static_cast<unsigned char>(v >> 8 * i);
}

std::uint32_t loadBytes(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = v << 8 | p[i];
  return v;
}

// A float channel value as an 8-bit quantity: clamped to 0..1, then scaled
// and truncated; NaN gives 0.
std::uint32_t toByte(float v) {
  // Written as a negated comparison so that NaN takes this branch too; converting NaN to an
  // integer would be undefined.
  if (!(v >= 0.f))
    return 0;
  if (v > 1.f)
    return 255;
  return std::uint32_t(v * 255.f);
}

} // namespace

// Works out all that a run needs. An unusable combination ends in MODE_NONE, for which convert()
// does nothing. The palette is not copied, so it must stay valid while the converter is used.
PixelConverter::PixelConverter(const SurfaceFormat& dstFormat, const SurfaceFormat& srcFormat,
                               const SurfaceFormat& paletteFormat, const void* palette)
    : dstFormat_(dstFormat), paletteFormat_(paletteFormat), dst_(&layoutOf(dstFormat)), channels_(&layoutOf(srcFormat)), srcBits_(srcFormat.getBitsPerPixel()),
      paletteIndexBits_(0), paletteEntryBytes_(0), palette_(nullptr), mode_(MODE_CHANNELS), keep_(),
      set_(), srcMask_(), srcShift_(), widen_(), narrow_(), dstShift_(), byteFrom_() {
  if (dstFormat.isCompressed() || srcFormat.isCompressed()) {
    mode_ = MODE_NONE;
    return;
  }
  if (srcFormat.isPalette()) {
    if (!palette || paletteFormat.isCompressed()) {
      mode_ = MODE_NONE;
      return;
    }
    // From here on channels_ describes the palette entries, while srcBits_ keeps the size of the
    // index that steps through the source.
    channels_ = &layoutOf(paletteFormat);
    paletteIndexBits_ = srcBits_;
    paletteEntryBytes_ = channels_->isFloat ? channels_->bits / 8 : channels_->bytes;
    palette_ = static_cast<const unsigned char*>(palette);
    return;
  }

  // Integer pixels of whole bytes on both sides: the channel moves reduce to
  // masks and shifts worked out here.
  const Layout& s = *channels_;
  const Layout& d = *dst_;
  // Floats and pixels that do not fill whole bytes stay with MODE_CHANNELS.
  if (s.isFloat || d.isFloat || s.bytes == 0 || s.bytes * 8 != s.bits || d.bytes == 0 ||
      d.bytes * 8 != d.bits)
    return;
  mode_ = MODE_INTEGER;
  bool bytes = true;
  for (int k = 0; k < 4; ++k) {
    bool present = s.maskBits[k] > 0;
    // An absent source channel moves no bits and sets the whole destination mask instead, so a
    // source without alpha becomes opaque.
    keep_[k] = present ? ~d.mask[k] : ~0u;
    set_[k] = present ? 0 : d.mask[k];
    srcMask_[k] = present ? s.mask[k] : 0;
    srcShift_[k] = s.shift[k];
    // Widening to 8 bits and narrowing again lines up the top bits: a 5-bit 31 becomes 248 and
    // then 62 in 6 bits. A channel the destination lacks has narrow_ 8, which shifts its value out
    // entirely.
    widen_[k] = present ? 8 - s.maskBits[k] : 0;
    narrow_[k] = 8 - d.maskBits[k];
    dstShift_[k] = d.shift[k];
    if ((present && (s.maskBits[k] != 8 || s.shift[k] % 8)) || (d.mask[k] && (d.maskBits[k] != 8 || d.shift[k] % 8)))
      bytes = false;
  }
  if (!bytes)
    return;
  // Every channel a whole byte: each destination byte comes from the last
  // channel whose mask covers it, or is 0xFF.
  mode_ = MODE_BYTES;
  for (int j = 0; j < 4; ++j) {
    byteFrom_[j] = -1;
    for (int k = 0; k < 4; ++k)
      if (d.mask[k] == 0xFFu << 8 * j)
        byteFrom_[j] = s.maskBits[k] ? s.shift[k] / 8 : -1;
  }
}

// Fills f when the channels are floats and c otherwise; write() makes the same choice, so the two
// must agree on channels_. A 4-bit index takes the high half of the byte first.
void PixelConverter::read(const unsigned char* pixel, int bitPosition, std::uint32_t c[4],
                          float f[4]) const {
  const unsigned char* p = pixel;
  if (paletteIndexBits_ == 8)
    p = palette_ + *pixel * paletteEntryBytes_;
  else if (paletteIndexBits_ == 4)
    p = palette_ + (bitPosition == 0 ? *pixel >> 4 : *pixel & 15) * paletteEntryBytes_;

  const Layout& l = *channels_;
  if (l.isFloat) {
    for (int k = 0; k < 4; ++k) {
      int at = l.position[k];
      if (at < 0) {
        // An absent float channel reads as 0, but alpha as 1.
        f[k] = k == 3 ? 1.f : 0.f;
      } else if (l.floatBits == 16) {
        f[k] = halfToFloat(std::uint16_t(p[2 * at] | p[2 * at + 1] << 8));
      } else {
        std::memcpy(&f[k], p + 4 * at, 4);
      }
    }
    return;
  }
  std::uint32_t v = loadBytes(p, l.bytes);
  // Left-aligned in 8 bits with zeros below, so a full 5-bit channel reads as 248 and not 255.
  for (int k = 0; k < 4; ++k)
    c[k] = l.maskBits[k] ? ((v & l.mask[k]) >> l.shift[k]) << (8 - l.maskBits[k]) : 0;
}

// Stores one pixel from the values of read(). Float destinations skip the channels they lack.
void PixelConverter::write(unsigned char* pixel, int bitPosition, const std::uint32_t c[4],
                           const float f[4]) const {
  const Layout& d = *dst_;
  const Layout& s = *channels_;
  if (d.isFloat) {
    for (int k = 0; k < 4; ++k) {
      int at = d.position[k];
      if (at < 0)
        continue;
      float v = s.isFloat ? f[k] : float(c[k]) / 255.f;
      if (d.floatBits == 16) {
        std::uint16_t h = floatToHalf(v);
        pixel[2 * at] = std::uint8_t(h);
        pixel[2 * at + 1] = std::uint8_t(h >> 8);
      } else {
        std::memcpy(pixel + 4 * at, &v, 4);
      }
    }
    return;
  }
  // Bits outside every channel mask start and stay as ones, so unused bits of the pixel come out
  // set.
  std::uint32_t word = ~d.mask[0];
  for (int k = 0; k < 4; ++k) {
    // Float sources count as having all channels, since read() has filled in defaults for the
    // missing ones.
    if (s.isFloat || s.maskBits[k] > 0) {
      std::uint32_t v = s.isFloat ? toByte(f[k]) : c[k];
      word = (word & ~d.mask[k]) | (v >> (8 - d.maskBits[k])) << d.shift[k];
    } else {
      word |= d.mask[k];
    }
  }
  switch (d.bits) {
  case 4:
    // Keeps the other half of the byte, which belongs to the neighbouring pixel.
    if (bitPosition == 0)
      *pixel = std::uint8_t((*pixel & 0xF0) | (word & 0xF));
    else
      *pixel = std::uint8_t((*pixel & 0x0F) | (word & 0xF) << 4);
    break;
  case 8:
  case 16:
  case 24:
  case 32:
    for (int i = 0; i < d.bits / 8; ++i)
      pixel[i] = std::uint8_t(word >> 8 * i);
    break;
  default:
    break;
  }
}

// The general path, for every layout. Positions count bits within the current byte: 4-bit pixels
// alternate between 0 and 4 and move on a byte after every second one. A run therefore has to
// start on a byte boundary.
void PixelConverter::convertByChannels(void* dst, const void* src, int count) const {
  if (mode_ == MODE_NONE)
    return;
  unsigned char* d = static_cast<unsigned char*>(dst);
  const unsigned char* s = static_cast<const unsigned char*>(src);
  int dPos = 0, sPos = 0;
  for (int i = 0; i < count; ++i) {
    std::uint32_t c[4] = {0, 0, 0, 0};
    float f[4] = {0.f, 0.f, 0.f, 0.f};
    read(s, sPos, c, f);
    write(d, dPos, c, f);
    sPos += srcBits_;
    s += sPos / 8;
    sPos %= 8;
    dPos += dst_->bits;
    d += dPos / 8;
    dPos %= 8;
  }
}

// 8-bit sources and P4 with runs longer than their 256 or 16 possible pixels:
// each possible pixel is converted once into a table, and the run copies
// from it. The destination must take whole bytes per pixel.
bool PixelConverter::convertThroughTable(unsigned char* dst, const unsigned char* src, int count) const {
  int entries = srcBits_ == 8 ? 256 : srcBits_ == 4 && paletteIndexBits_ == 4 ? 16 : 0;
  int size = dst_->bits / 8;
  // A shorter run would cost more to tabulate than to convert. Returning false leaves the work to
  // convertRun.
  if (entries == 0 || count < entries || size == 0 || size * 8 != dst_->bits || size > 16)
    return false;
  unsigned char table[256 * 16];
  // A palette's entries convert as pixels of its format, quickest when that
  // takes whole bytes; other sources convert each of their possible bytes.
  PixelConverter entryConverter(dstFormat_, paletteFormat_, SurfaceFormat::UNKNOWN, nullptr);
  // This converts the entire palette, so it must hold all 256 or 16 entries even if the run uses
  // only a few of them.
  if (palette_ && (entryConverter.mode_ == MODE_INTEGER || entryConverter.mode_ == MODE_BYTES)) {
    entryConverter.convertRun(table, palette_, entries);
  } else {
    unsigned char pixels[256];
    for (int i = 0; i < 256; ++i)
      pixels[i] = static_cast<unsigned char>(entries == 256 ? i : (2 * i) << 4 | (2 * i + 1));
    // Calls convertRun and not convert(), which would come back here for the same number of
    // entries.
    convertRun(table, pixels, entries);
  }

  // The size arrives as a type, so each memcpy has a constant length.
  auto copy = [&](auto size) {
    constexpr int n = decltype(size)::value;
    if (entries == 256) {
      for (int i = 0; i < count; ++i)
        std::memcpy(dst + i * n, table + src[i] * n, n);
    } else {
      for (int i = 0; i < count; ++i) {
        int index = i % 2 ? src[i / 2] & 15 : src[i / 2] >> 4;
        std::memcpy(dst + i * n, table + index * n, n);
      }
    }
  };
  switch (size) {
  case 1: copy(std::integral_constant<int, 1>()); break;
  case 2: copy(std::integral_constant<int, 2>()); break;
  case 3: copy(std::integral_constant<int, 3>()); break;
  case 4: copy(std::integral_constant<int, 4>()); break;
  case 8: copy(std::integral_constant<int, 8>()); break;
  case 16: copy(std::integral_constant<int, 16>()); break;
  default: return false;
  }
  return true;
}

// Applies the masks and shifts from the constructor to pixels of S and D bytes. A red of 31 in 5
// bits at shift 11 widens to 248 and lands at shift 16 as 0xF80000.
template <int S, int D>
void PixelConverter::convertIntegers(const PixelConverter& c, unsigned char* d, const unsigned char* s,
                                     int count) {
  // Local copies: the byte stores could otherwise alias the members.
  const std::uint32_t start = ~c.dst_->mask[0];
  std::uint32_t keep[4], set[4], mask[4];
  int shift[4], widen[4], narrow[4], dstShift[4];
  for (int k = 0; k < 4; ++k) {
    keep[k] = c.keep_[k];
    set[k] = c.set_[k];
    mask[k] = c.srcMask_[k];
    shift[k] = c.srcShift_[k];
    widen[k] = c.widen_[k];
    narrow[k] = c.narrow_[k];
    dstShift[k] = c.dstShift_[k];
  }
  for (int i = 0; i < count; ++i, s += S, d += D) {
    std::uint32_t v = load<S>(s), word = start;
    for (int k = 0; k < 4; ++k) {
      std::uint32_t channel = ((v & mask[k]) >> shift[k]) << widen[k];
      word = (word & keep[k]) | (channel >> narrow[k]) << dstShift[k] | set[k];
    }
    store<D>(d, word);
  }
}

// Moves whole bytes by the byteFrom_ map; -1 stands for a byte that no source channel supplies,
// which is written as 0xFF.
template <int S, int D>
void PixelConverter::convertBytes(const PixelConverter& c, unsigned char* d, const unsigned char* s,
                                  int count) {
  int from[D];
  for (int j = 0; j < D; ++j)
    from[j] = c.byteFrom_[j];
  for (int i = 0; i < count; ++i, s += S, d += D)
    for (int j = 0; j < D; ++j)
      d[j] = from[j] < 0 ? 0xFF : s[from[j]];
}

// Does nothing for an unusable combination or a count of zero or less.
void PixelConverter::convert(void* dst, const void* src, int count) const {
  unsigned char* d = static_cast<unsigned char*>(dst);
  const unsigned char* s = static_cast<const unsigned char*>(src);
  if (mode_ != MODE_NONE && count > 0 && !convertThroughTable(d, s, count))
    convertRun(d, s, count);
}

void PixelConverter::convertRun(unsigned char* d, const unsigned char* s, int count) const {
  using Run = void (*)(const PixelConverter&, unsigned char*, const unsigned char*, int);
  // Indexed by (source bytes - 1) * 4 + destination bytes - 1: 2 to 4 bytes is entry 7. Both
  // tables must keep this order.
  static const Run kIntegers[16] = {
      &PixelConverter::convertIntegers<1, 1>, &PixelConverter::convertIntegers<1, 2>,
      &PixelConverter::convertIntegers<1, 3>, &PixelConverter::convertIntegers<1, 4>,
      &PixelConverter::convertIntegers<2, 1>, &PixelConverter::convertIntegers<2, 2>,
      &PixelConverter::convertIntegers<2, 3>, &PixelConverter::convertIntegers<2, 4>,
      &PixelConverter::convertIntegers<3, 1>, &PixelConverter::convertIntegers<3, 2>,
      &PixelConverter::convertIntegers<3, 3>, &PixelConverter::convertIntegers<3, 4>,
      &PixelConverter::convertIntegers<4, 1>, &PixelConverter::convertIntegers<4, 2>,
      &PixelConverter::convertIntegers<4, 3>, &PixelConverter::convertIntegers<4, 4>,
  };
  static const Run kBytes[16] = {
      &PixelConverter::convertBytes<1, 1>, &PixelConverter::convertBytes<1, 2>,
      &PixelConverter::convertBytes<1, 3>, &PixelConverter::convertBytes<1, 4>,
      &PixelConverter::convertBytes<2, 1>, &PixelConverter::convertBytes<2, 2>,
      &PixelConverter::convertBytes<2, 3>, &PixelConverter::convertBytes<2, 4>,
      &PixelConverter::convertBytes<3, 1>, &PixelConverter::convertBytes<3, 2>,
      &PixelConverter::convertBytes<3, 3>, &PixelConverter::convertBytes<3, 4>,
      &PixelConverter::convertBytes<4, 1>, &PixelConverter::convertBytes<4, 2>,
      &PixelConverter::convertBytes<4, 3>, &PixelConverter::convertBytes<4, 4>,
  };
  // Both byte counts are 1 to 4 in these modes.
  int pair = (channels_->bytes - 1) * 4 + dst_->bytes - 1;
  if (mode_ == MODE_BYTES)
    kBytes[pair](*this, d, s, count);
  else if (mode_ == MODE_INTEGER)
    kIntegers[pair](*this, d, s, count);
  else
    convertByChannels(d, s, count);
}

} // namespace gr
