// Dispatch by file kind, delivery into other destinations, and the scratch arena.
#include "ReaderFixtures.h"

#include "lang/Globals.h"

namespace {

using gr::SurfaceFormat;
using readers::Bytes;
using readers::Writer;

const std::string kName = "ByteArrayInputStream";

// An uncompressed NTX file of width x height L8 pixels y * 16 + x.
Bytes ntxL8(int width, int height) {
  Writer w;
  // The header is 14 bytes: five 16-bit fields, one byte and three zeros. That is the amount an
  // empty NTX file fails to supply in the message tested below. 259 is the lowest version the
  // reader accepts.
  w.u16(259).u16(width).u16(height).u16(SurfaceFormat::L8).u16(0).u8(0).fill(3, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      w.u8(y * 16 + x);
  return w.bytes;
}

TEST(ImageReader, OtherKindsAreUnsupported) {
  // The bytes are a valid NTX file, so the refusal comes from the kind alone.
  const Bytes file = ntxL8(2, 2);
  const int kinds[] = {io::FILETYPE_NONE, io::FILETYPE_DDS, io::FILETYPE_PSD, io::FILETYPE_PCX, io::FILETYPE_GIF,
                       io::FILETYPE_TIF,  io::FILETYPE_WAV, io::FILETYPE_HGR, 99, -1};
  for (int kind : kinds)
    EXPECT_EQ(readers::failureOf(file, kind), "Unsupported image file format while reading " + kName) << kind;
}

// A file of another kind under an image's name (a text file, an empty file,
// another format) is refused as not being that format by the readers whose
// format begins with a signature; a file cut inside the signature is cut.
// TGA and PVR have none, and NTX begins with its version: their header
// checks refuse such files.
TEST(ImageReader, FilesOfAnotherKindAreNotImagesOfTheirKind) {
  const Bytes empty;
  const std::string page = "<html>not found</html>\n";
  const Bytes text(page.begin(), page.end());
  // These 32 bytes are longer than the headers asked for below, so the file is refused for its
  // content and not for its length.
  const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0,
                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const Bytes two = {'a', 'b'};
  const std::string png = "png_check_sig failed while loading \"" + kName + "\". File is not png?";
  const std::string bmp = "BMP " + kName + " header corrupted, id invalid";
  const std::string jpeg = "JPEG " + kName + " reading failed: not a JPEG file, ";
  // The message depends on whether the bytes present match the signature so far: "ab" is no PNG,
  // while 0x89 P N is a cut one. The JPEG message quotes at most eight bytes. The page text is
  // long enough for the TGA and NTX headers: its byte 16 is '/', or 47 bits per pixel, and its
  // first two, 0x3C and 0x68, read as the NTX version 26684.
  const struct {
    int kind;
    Bytes file;
    std::string message;
  } cases[] = {
      {io::FILETYPE_PNG, empty, png},
      {io::FILETYPE_PNG, two, png},
      {io::FILETYPE_PNG, gif, png},
      {io::FILETYPE_PNG, text, png},
      {io::FILETYPE_PNG, Bytes{0x89, 'P', 'N'}, "Failed to read 8 bytes from " + kName},
      {io::FILETYPE_BMP, empty, bmp},
      {io::FILETYPE_BMP, two, bmp},
      {io::FILETYPE_BMP, gif, bmp},
      {io::FILETYPE_BMP, text, bmp},
      {io::FILETYPE_BMP, Bytes{'B'}, "Failed to read 14 bytes from " + kName},
      {io::FILETYPE_BMP, Bytes{'B', 'M', 0, 0}, "Failed to read 14 bytes from " + kName},
      {io::FILETYPE_JPG, empty, jpeg + "it is empty"},
      {io::FILETYPE_JPG, two, jpeg + "it begins with \"ab\""},
      {io::FILETYPE_JPG, gif, jpeg + "it begins with \"GIF89a\\x01\\x00\""},
      {io::FILETYPE_JPG, text, jpeg + "it begins with \"<html>no\""},
      {io::FILETYPE_TGA, empty, "Failed to read 18 bytes from " + kName},
      {io::FILETYPE_TGA, text, "Invalid bits per pixel in " + kName},
      {io::FILETYPE_PVR, empty, "Failed to read 4 bytes from " + kName},
      {io::FILETYPE_NTX, empty, "Failed to read 14 bytes from " + kName},
      {io::FILETYPE_NTX, text, "NTX file " + kName + " has incorrect version (26684, expected to be from 259 to 260"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(readers::failureOf(c.file, c.kind), c.message) << c.kind << ", " << c.file.size() << " bytes";
}

TEST(ImageReader, RowsAndLevelsOnlyForTheirKinds) {
  Writer pvr;
  // Seven 32-bit fields, 20 zeros and one more field make the 52 bytes that the first field
  // states; 7 and 9 are the two pixels of a 2 x 1 level.
  pvr.u32(52).u32(1).u32(2).u32(0).u32(0x16).u32(0).u32(8).fill(20, 0).u32(1).u8(7).u8(9);
  io::ByteArrayInputStream in(pvr.bytes.data(), static_cast<int>(pvr.bytes.size()));
  img::ImageReader levels(&in, io::FILETYPE_PVR);
  Bytes out(2);
  // The refused call must not use up the level, since readLevel delivers it next. A second
  // readLevel finds none left and throws.
  EXPECT_THROW(levels.readSurface(2, out.data(), 2, 1, SurfaceFormat::L8, nullptr), io::IOException);
  levels.readLevel(2, 2, 1, SurfaceFormat::L8, nullptr, out.data());
  EXPECT_EQ(out, (Bytes{7, 9}));
  EXPECT_THROW(levels.readLevel(2, 2, 1, SurfaceFormat::L8, nullptr, out.data()), io::IOException);

  const Bytes ntx = ntxL8(2, 1);
  io::ByteArrayInputStream rowsIn(ntx.data(), static_cast<int>(ntx.size()));
  img::ImageReader rows(&rowsIn, io::FILETYPE_NTX);
  EXPECT_THROW(rows.readJPGSurface(2, out.data(), 2, 1, SurfaceFormat::L8, nullptr), io::IOException);
}

TEST(ImageReader, SmallerDestinationsTakeWhatFits) {
  // 5 x 4 pixels into 3 x 2 of A8L8 (rows 8 bytes apart): the top-left corner.
  const Bytes file = ntxL8(5, 4);
  io::ByteArrayInputStream in(file.data(), static_cast<int>(file.size()));
  img::ImageReader reader(&in, io::FILETYPE_NTX);
  // Two rows of 8 bytes, of which three 2-byte pixels fill 6. The 0xCC filler has to survive in
  // the last two, and the second row begins with 16, not 3, so the two source pixels that do not
  // fit are skipped.
  Bytes out(16, 0xCC);
  reader.readSurface(3, out.data(), 8, 2, SurfaceFormat::A8L8, nullptr);
  EXPECT_EQ(out, (Bytes{0, 255, 1, 255, 2, 255, 0xCC, 0xCC, 16, 255, 17, 255, 18, 255, 0xCC, 0xCC}));

  // A pitch too small for the width is refused before anything is written.
  io::ByteArrayInputStream again(file.data(), static_cast<int>(file.size()));
  img::ImageReader second(&again, io::FILETYPE_NTX);
  EXPECT_THROW(second.readSurface(5, out.data(), 9, 1, SurfaceFormat::A8L8, nullptr), io::IOException);
}

TEST(ImageReader, WideRowsLeaveTheArenaAsItWas) {
  // A row of 16384 A8R8G8B8 pixels needs a buffer larger than the arena.
  const int width = img::ImageReader::MAX_SIZE;
  Writer w;
  // 8 bytes per column are two rows of 4-byte pixels, 131072 bytes in all. With equal bytes
  // everywhere the swap of red and blue cannot be seen; the test is about memory.
  w.u16(259).u16(width).u16(2).u16(SurfaceFormat::A8R8G8B8).u16(0).u8(0).fill(3, 0).fill(size_t(width) * 8, 0x31);
  io::ByteArrayInputStream in(w.bytes.data(), static_cast<int>(w.bytes.size()));
  img::ImageReader reader(&in, io::FILETYPE_NTX);
  lang::Globals* globals = lang::Globals::get();
  // Taken after the reader is built, so only what readSurface itself takes and gives back is
  // compared.
  const int used = globals->used(), depth = globals->depth();
  Bytes out(size_t(width) * 2 * 4);
  reader.readSurface(width, out.data(), width * 4, 2, SurfaceFormat::A8B8G8R8, nullptr);
  EXPECT_EQ(out[out.size() - 1], 0x31);
  EXPECT_EQ(globals->used(), used);
  EXPECT_EQ(globals->depth(), depth);
}

TEST(ImageReader, PaletteEntriesAreSwappedIntoRedFirst) {
  const Bytes stored = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  struct Case {
    int bytesPerEntry;
    Bytes expected;
  } cases[] = {
      {3, {3, 2, 1, 0, 6, 5, 4, 0, 9, 8, 7, 0, 12, 11, 10, 0}},
      {4, {3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12}},
  };
  for (const Case& c : cases) {
    io::ByteArrayInputStream in(stored.data(), static_cast<int>(stored.size()));
    // Both cases use all 12 bytes, as 4 entries of 3 or 3 entries of 4. Entries leave as 4 bytes
    // each, with 0 as the fourth when the file has none, so 16 bytes of palette are enough.
    const int count = 12 / c.bytesPerEntry;
    Bytes palette(16, 0xEE);
    img::ImageReader::readPalette(palette.data(), &in, c.bytesPerEntry, count);
    EXPECT_EQ(Bytes(palette.begin(), palette.begin() + 4 * count), c.expected);
    // Five bytes hold one whole entry, yet the message names 12: the entries are asked for in one
    // piece, not one by one.
    io::ByteArrayInputStream shortIn(stored.data(), 5);
    try {
      img::ImageReader::readPalette(palette.data(), &shortIn, c.bytesPerEntry, count);
      ADD_FAILURE() << "short palette accepted";
    } catch (const io::IOException& e) {
      EXPECT_EQ(std::string(e.getMessageText().c_str()), "Failed to read 12 bytes from " + kName);
    }
  }
}

} // namespace
