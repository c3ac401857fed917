// Version-2 PVR textures: headers, levels and surfaces.
#include "ReaderFixtures.h"

#include "io/IOException.h"
#include "lang/Exception.h"

namespace {

using gr::SurfaceFormat;
using readers::Bytes;
using readers::Writer;

// The defaults make a valid file of 32 pixel bytes, so a test sets only the fields it is about.
// mipCount counts the levels after the first: 6 means 7 levels.
struct Pvr {
  unsigned headerLength = 52;
  unsigned width = 4;
  unsigned height = 2;
  unsigned mipCount = 0;
  unsigned flags = 0x1A; // A8R8G8B8
  // Cases with other pixel types leave this at 32 and still expect the format that flags names.
  unsigned bitCount = 32;
  unsigned surfaces = 1;
};

Writer pvrHeader(const Pvr& p) {
  Writer w;
  // Height is stored before width. These 7 words and the 6 below make up the 52 bytes of the plain
  // header.
  w.u32(p.headerLength).u32(p.height).u32(p.width).u32(p.mipCount).u32(p.flags).u32(0).u32(p.bitCount);
  w.u32(0).u32(0).u32(0).u32(0).u32(0x21525650).u32(p.surfaces);
  // The test guards the unsigned subtraction: a headerLength of 44 would wrap to a huge fill. Such
  // a header is still written as 52 bytes and only states the shorter length.
  w.fill(p.headerLength > 52 ? p.headerLength - 52 : 0, 0xEE);
  return w;
}

// Header and counted bytes 0, 1, 2, ... for every level of every surface.
Bytes pvrFile(const Pvr& p, SurfaceFormat format, size_t cut = 0) {
  Writer w = pvrHeader(p);
  // Each side stops shrinking at 1. For 4 x 2 of L8 with mipCount 1, a surface takes 8 + 2 bytes,
  // and six surfaces take 60.
  size_t total = 0;
  for (unsigned s = 0; s < p.surfaces; ++s)
    for (unsigned l = 0; l <= p.mipCount; ++l)
      total += gr::SurfaceFormat::getMemorySize(format, std::max(1u, p.width >> l), std::max(1u, p.height >> l));
  // Adding cut to i, and not taking it from total, avoids an unsigned wrap when cut is larger than
  // total.
  for (size_t i = 0; i + cut < total; ++i)
    w.u8(i & 0xFF);
  return w.bytes;
}

TEST(PvrReader, MipChainOfLevels) {
  Pvr p;
  p.width = 64;
  p.height = 32;
  p.mipCount = 6;
  const Bytes file = pvrFile(p, SurfaceFormat::A8R8G8B8);
  io::ByteArrayInputStream in(file.data(), static_cast<int>(file.size()));
  img::ImageReader reader(&in, io::FILETYPE_PVR);
  EXPECT_EQ(reader.getLevelCount(), 7);
  EXPECT_EQ(reader.getRecordCount(), 7);
  EXPECT_EQ(reader.getSurfaceFormat(), SurfaceFormat(SurfaceFormat::A8R8G8B8));
  size_t offset = 52;
  for (int l = 0; l < 7; ++l) {
    // readLevel moves the reader on to the next level, so the size has to be taken before the
    // call.
    const int w = reader.getWidth(), h = reader.getHeight();
    EXPECT_EQ(w, std::max(1, 64 >> l));
    EXPECT_EQ(h, std::max(1, 32 >> l));
    // Into A8B8G8R8: blue and red change places.
    Bytes out(size_t(w) * h * 4);
    reader.readLevel(w * 4, w, h, SurfaceFormat::A8B8G8R8, nullptr, out.data());
    for (size_t i = 0; i < out.size(); i += 4) {
      // A8R8G8B8 lies in the file as blue, green, red, alpha, hence the order 2, 1, 0, 3 below.
      const unsigned char* s = &file[offset + i];
      ASSERT_EQ(Bytes(out.begin() + i, out.begin() + i + 4), (Bytes{s[2], s[1], s[0], s[3]})) << l;
    }
    offset += out.size();
  }
  // The seven levels hold 2731 pixels, so the offset ends at 52 + 10924 = 10976.
  EXPECT_EQ(offset, file.size());
}

TEST(PvrReader, SurfacesExtraHeaderAndCompressedLevels) {
  struct Case {
    Pvr pvr;
    SurfaceFormat::Type format;
    SurfaceFormat::Type into; // copied as bytes
  } cases[] = {
      {[] { Pvr p; p.headerLength = 60; p.flags = 0x12; return p; }(), SurfaceFormat::A8B8G8R8, SurfaceFormat::A8B8G8R8},
      {[] { Pvr p; p.flags = 0x19; p.width = p.height = 8; return p; }(), SurfaceFormat::RGB_PVRTC_GL_4BPP,
       SurfaceFormat::RGB_PVRTC_GL_4BPP},
      {[] { Pvr p; p.flags = 0x8018; p.width = p.height = 16; p.mipCount = 1; return p; }(),
       SurfaceFormat::RGBA_PVRTC_GL_2BPP, SurfaceFormat::RGBA_PVRTC_GL_2BPP},
      {[] { Pvr p; p.flags = 0x36; p.width = 8; p.height = 4; p.mipCount = 2; return p; }(),
       SurfaceFormat::ETC1_RGB_4BPP, SurfaceFormat::ETC1_RGB_4BPP},
      {[] { Pvr p; p.flags = 0x1016; p.surfaces = 6; p.mipCount = 1; return p; }(), SurfaceFormat::L8,
       SurfaceFormat::L8},
  };
  for (const Case& c : cases) {
    const Bytes file = pvrFile(c.pvr, c.format);
    io::ByteArrayInputStream in(file.data(), static_cast<int>(file.size()));
    img::ImageReader reader(&in, io::FILETYPE_PVR);
    EXPECT_EQ(reader.getSurfaceFormat(), SurfaceFormat(c.format));
    EXPECT_EQ(reader.getRecordCount(), int(c.pvr.surfaces * (c.pvr.mipCount + 1)));
    EXPECT_EQ(reader.isCube(), (c.pvr.flags & 0x1000) != 0);
    // Starts at the stated length and not at 52, so the case with 60 fails if the 0xEE filler is
    // taken for pixels.
    size_t offset = c.pvr.headerLength;
    for (int l = 0; l < reader.getLevelCount(); ++l) {
      const int w = reader.getWidth(), h = reader.getHeight();
      // Compressed formats store whole blocks, so the size cannot be worked out from w * h and a
      // pixel size.
      const size_t size = gr::SurfaceFormat::getMemorySize(c.into, w, h);
      Bytes out(size);
      reader.readLevel(static_cast<int>(SurfaceFormat(c.into).getPitch(w)), w, h, c.into, nullptr, out.data());
      EXPECT_EQ(out, Bytes(file.begin() + offset, file.begin() + offset + size)) << c.pvr.flags << " level " << l;
      offset += size;
    }
  }
}

TEST(PvrReader, RefusesMalformedHeaders) {
  const std::string name = "ByteArrayInputStream";
  auto with = [](auto change) {
    Pvr p;
    change(p);
    return p;
  };
  struct Case {
    Pvr pvr;
    // Pixel bytes left off the end of the file.
    size_t cut;
    std::string message;
  } cases[] = {
      {with([](Pvr& p) { p.headerLength = 44; }), 0, "PVR " + name + " header corrupted, invalid header length (44)"},
      {with([](Pvr& p) { p.surfaces = 0; }), 0, "PVR " + name + " header corrupted, invalid surface count (0)"},
      {with([](Pvr& p) { p.mipCount = 3; }), 0, "PVR " + name + " header corrupted, invalid mip-map count (3)"},
      {with([](Pvr& p) { p.mipCount = 0xFFFFFFFF; }), 0,
       "PVR " + name + " header corrupted, invalid mip-map count (4294967295)"},
      {with([](Pvr& p) { p.surfaces = 0x7FFFFFFF; p.mipCount = 2; }), 0,
       "PVR " + name + " header corrupted, invalid surface count (2147483647)"},
      {with([](Pvr& p) { p.width = 16385; }), 0, "Image " + name + " has an invalid size (16385x2)"},
      {with([](Pvr& p) { p.height = 0; }), 0, "Image " + name + " has an invalid size (4x0)"},
      {Pvr(), 1, "Failed to read 32 bytes from " + name},
      // Many surfaces promised, few present: refused at the first missing level.
      {with([](Pvr& p) { p.surfaces = 1000000; }), 0, "Failed to read 32 bytes from " + name},
  };
  for (const Case& c : cases) {
    // pvrFile loops over the stated counts, and with a mipCount of 0xFFFFFFFF its level loop would
    // never end. These cases therefore build the default file and replace its header.
    const bool huge = c.pvr.surfaces > 16 || c.pvr.mipCount > 16;
    Bytes file = pvrFile(huge ? Pvr() : c.pvr, SurfaceFormat::A8R8G8B8, c.cut);
    if (huge) {
      // Keep the pixels of one small level only; the header says more.
      const Bytes header = pvrHeader(c.pvr).bytes;
      // The huge cases keep headerLength at 52, so the copy covers exactly the old header and
      // leaves the pixels alone.
      std::copy(header.begin(), header.end(), file.begin());
    }
    EXPECT_EQ(readers::failureOf(file, io::FILETYPE_PVR), c.message);
  }

  Pvr unknown;
  unknown.flags = 0x14;
  const Bytes file = pvrFile(unknown, SurfaceFormat::A8R8G8B8);
  io::ByteArrayInputStream in(file.data(), static_cast<int>(file.size()));
  // Handlers are tried in order, so the stream failure is listed before the more general
  // lang::Exception. The message gives the pixel type in decimal, 0x14 as 20.
  try {
    img::ImageReader reader(&in, io::FILETYPE_PVR);
    ADD_FAILURE() << "pixel type 0x14 accepted";
  } catch (const io::IOException&) {
    ADD_FAILURE() << "an unknown pixel type is not a stream failure";
  } catch (const lang::Exception& e) {
    EXPECT_STREQ(e.getMessageText().c_str(), ("Unsupported surface format 20 while reading PVR texture: " + name).c_str());
  }
}

} // namespace

namespace {

TEST(PvrReader, Etc1LevelsShortOfWholeBlocksDecode) {
  // 8 x 10 takes three rows of blocks, the last one half used; zero blocks
  // decode to grey 2.
  Pvr p;
  p.flags = 0x36;
  p.width = 8;
  p.height = 10;
  Writer w = pvrHeader(p);
  // 2 x 3 blocks of 8 bytes, 48 in all. A zero block has base colour 0 and selects the modifier +2
  // for its pixels, which gives the grey 2.
  w.fill(size_t(gr::SurfaceFormat::getMemorySize(SurfaceFormat::ETC1_RGB_4BPP, 8, 10)), 0);
  const readers::Decoded d = readers::decodeBytes(w.bytes, io::FILETYPE_PVR, SurfaceFormat::A8B8G8R8);
  Bytes expected;
  for (int i = 0; i < 8 * 10; ++i)
    expected.insert(expected.end(), {2, 2, 2, 255});
  EXPECT_EQ(d.pixels, expected);
}

} // namespace
