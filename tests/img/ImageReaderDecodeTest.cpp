// Decodes files made by ImageMagick, netpbm and libjpeg's tools and compares
// every pixel with those tools' own decode of the same file.
#include "ReaderFixtures.h"

#include "support/TestNames.h"
#include "support/TempFolder.h"

#include <memory>

namespace {

using gr::SurfaceFormat;
using readers::Bytes;

// Which tool's output a fixture is compared with. The test calls djpegRgba for DJPEG and
// magickRgba for the other two, where MAGICK16 only sets the second argument. The 16-bit PNGs use
// MAGICK16 because dropping the low byte is not the same as rounding to 8 bits: 0x12FF gives 0x12
// by its high byte but 0x13 when rounded.
enum Reference {
  MAGICK,   // convert file rgba:-
  MAGICK16, // convert file -depth 16 rgba:-, high bytes
  DJPEG,    // djpeg -pnm file
};

// One row makes one test. The size and format are what the reader must report, and width x height
// x 4 is the length the reference decode must have. File names must differ from row to row, since
// each also names its test.
struct Fixture {
  const char* file;    // made in the scratch folder; the extension gives the kind
  const char* command; // shell command run there; {out} is the file
  int width, height;
  SurfaceFormat::Type format; // the reader's
  Reference reference;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Fixture; without it a failing parameter is printed as raw bytes.
void PrintTo(const Fixture& f, std::ostream* os) { *os << f.file; }

// Sources: full.ppm (13 x 7, every pixel its own colour), c200/c16/c4/c2.ppm
// (as many colours), runs.ppm (37 x 9, runs of one colour), noise.ppm (300 x
// 211, every pixel its own colour: JPEGs of over 100 KB), deep.png (16-bit
// RGB with every low byte in use), and alpha, grey and grey-alpha versions.
const Fixture kFixtures[] = {
    // BMP
    {"bmp3-24.bmp", "convert full.ppm BMP3:{out}", 13, 7, SurfaceFormat::R8G8B8, MAGICK},
    {"bmp3-8.bmp", "convert c200.ppm -type Palette -compress None BMP3:{out}", 13, 7, SurfaceFormat::P8, MAGICK},
    {"bmp3-4.bmp", "convert c16.ppm -type Palette -compress None BMP3:{out}", 13, 7, SurfaceFormat::P4, MAGICK},
    {"bmp2-24.bmp", "convert full.ppm BMP2:{out}", 13, 7, SurfaceFormat::R8G8B8, MAGICK},
    {"bmp2-8.bmp", "convert c200.ppm -type Palette BMP2:{out}", 13, 7, SurfaceFormat::P8, MAGICK},
    {"ppmtobmp-24.bmp", "ppmtobmp -bpp 24 runs.ppm > {out}", 37, 9, SurfaceFormat::R8G8B8, MAGICK},
    {"ppmtobmp-8.bmp", "ppmtobmp c200.ppm > {out}", 13, 7, SurfaceFormat::P8, MAGICK},
    {"ppmtobmp-4.bmp", "ppmtobmp c16.ppm > {out}", 13, 7, SurfaceFormat::P4, MAGICK},
    {"ppmtobmp-os2-8.bmp", "ppmtobmp -os2 c200.ppm > {out}", 13, 7, SurfaceFormat::P8, MAGICK},
    {"ppmtobmp-os2-24.bmp", "ppmtobmp -os2 -bpp 24 full.ppm > {out}", 13, 7, SurfaceFormat::R8G8B8, MAGICK},
    // TGA
    {"raw-24.tga", "convert full.ppm -compress None {out}", 13, 7, SurfaceFormat::R8G8B8, MAGICK},
    {"rle-24.tga", "convert runs.ppm -compress RLE {out}", 37, 9, SurfaceFormat::R8G8B8, MAGICK},
    {"raw-32.tga", "convert alpha.png -compress None {out}", 13, 7, SurfaceFormat::A8R8G8B8, MAGICK},
    {"rle-32.tga", "convert alpha.png -compress RLE {out}", 13, 7, SurfaceFormat::A8R8G8B8, MAGICK},
    {"raw-map.tga", "convert c200.ppm -type Palette -compress None {out}", 13, 7, SurfaceFormat::P8, MAGICK},
    {"rle-map.tga", "convert c200.ppm -type Palette -compress RLE {out}", 13, 7, SurfaceFormat::P8, MAGICK},
    {"raw-grey.tga", "convert full.ppm -type Grayscale -compress None {out}", 13, 7, SurfaceFormat::P8, MAGICK},
    {"rle-grey.tga", "convert runs.ppm -type Grayscale -compress RLE {out}", 37, 9, SurfaceFormat::P8, MAGICK},
    {"top-left.tga", "convert full.ppm -orient TopLeft -compress None {out}", 13, 7, SurfaceFormat::R8G8B8, MAGICK},
    {"ppmtotga-raw.tga", "ppmtotga -rgb -norle full.ppm > {out}", 13, 7, SurfaceFormat::R8G8B8, MAGICK},
    {"ppmtotga-rle.tga", "ppmtotga -rgb runs.ppm > {out}", 37, 9, SurfaceFormat::R8G8B8, MAGICK},
    {"ppmtotga-map.tga", "ppmtotga -cmap -norle c200.ppm > {out}", 13, 7, SurfaceFormat::P8, MAGICK},
    {"ppmtotga-map-rle.tga", "ppmtotga -cmap c200.ppm > {out}", 13, 7, SurfaceFormat::P8, MAGICK},
    // PNG: every colour type and bit depth
    {"grey-1.png", "pamdepth 1 grey.pgm | pnmtopng > {out}", 13, 7, SurfaceFormat::L8, MAGICK},
    {"grey-2.png", "pamdepth 3 grey.pgm | pnmtopng > {out}", 13, 7, SurfaceFormat::L8, MAGICK},
    {"grey-4.png", "pamdepth 15 grey.pgm | pnmtopng > {out}", 13, 7, SurfaceFormat::L8, MAGICK},
    {"grey-8.png", "convert grey.pgm -define png:color-type=0 -define png:bit-depth=8 PNG:{out}", 13, 7,
     SurfaceFormat::L8, MAGICK},
    {"grey-16.png", "convert deep.png -colorspace Gray -define png:color-type=0 -define png:bit-depth=16 PNG:{out}",
     13, 7, SurfaceFormat::L8, MAGICK16},
    {"grey-2-trns.png", "pamdepth 3 grey.pgm | pnmtopng -transparent =rgb:55/55/55 > {out}", 13, 7,
     SurfaceFormat::A8L8, MAGICK},
    {"rgb-8.png", "convert full.ppm -define png:color-type=2 PNG24:{out}", 13, 7, SurfaceFormat::B8G8R8, MAGICK},
    {"rgb-16.png", "convert deep.png -define png:color-type=2 -define png:bit-depth=16 PNG:{out}", 13, 7,
     SurfaceFormat::B8G8R8, MAGICK16},
    {"palette-1.png", "pnmtopng c2.ppm > {out}", 13, 7, SurfaceFormat::B8G8R8, MAGICK},
    {"palette-2.png", "pnmtopng c4.ppm > {out}", 13, 7, SurfaceFormat::B8G8R8, MAGICK},
    {"palette-4.png", "pnmtopng c16.ppm > {out}", 13, 7, SurfaceFormat::B8G8R8, MAGICK},
    {"palette-8.png", "convert c200.ppm PNG8:{out}", 13, 7, SurfaceFormat::P8, MAGICK},
    {"palette-2-trns.png", "pnmtopng -transparent =rgb:ff/00/00 c4.ppm > {out}", 13, 7, SurfaceFormat::A8B8G8R8,
     MAGICK},
    {"palette-8-trns.png", "convert alpha.png -channel A -threshold 50% +channel PNG8:{out}", 13, 7,
     SurfaceFormat::P8, MAGICK},
    {"grey-alpha-8.png", "convert grey-alpha.png -define png:color-type=4 -define png:bit-depth=8 PNG:{out}", 13, 7,
     SurfaceFormat::A8L8, MAGICK},
    {"grey-alpha-16.png",
     "convert deep.png -colorspace Gray -alpha set -channel A -fx 0.3+i/w/2 +channel -define png:color-type=4 "
     "-define png:bit-depth=16 PNG:{out}",
     13, 7, SurfaceFormat::A8L8, MAGICK16},
    {"rgba-8.png", "convert alpha.png -define png:color-type=6 PNG32:{out}", 13, 7, SurfaceFormat::A8B8G8R8, MAGICK},
    {"rgba-16.png",
     "convert deep.png -alpha set -channel A -fx 0.3+j/h/2 +channel -define png:color-type=6 "
     "-define png:bit-depth=16 PNG:{out}",
     13, 7, SurfaceFormat::A8B8G8R8, MAGICK16},
    {"interlaced-rgba.png", "convert alpha.png -interlace PNG PNG32:{out}", 13, 7, SurfaceFormat::A8B8G8R8, MAGICK},
    {"interlaced-grey.png", "pnmtopng -interlace grey.pgm > {out}", 13, 7, SurfaceFormat::L8, MAGICK},
    {"interlaced-palette-4.png", "pnmtopng -interlace c16.ppm > {out}", 13, 7, SurfaceFormat::B8G8R8, MAGICK},
    // JPEG
    {"baseline.jpg", "cjpeg -quality 85 full.ppm > {out}", 13, 7, SurfaceFormat::B8G8R8, DJPEG},
    {"progressive.jpg", "cjpeg -progressive runs.ppm > {out}", 37, 9, SurfaceFormat::B8G8R8, DJPEG},
    {"444.jpg", "cjpeg -sample 1x1 full.ppm > {out}", 13, 7, SurfaceFormat::B8G8R8, DJPEG},
    {"restart.jpg", "cjpeg -restart 1 -optimize runs.ppm > {out}", 37, 9, SurfaceFormat::B8G8R8, DJPEG},
    {"magick.jpg", "convert runs.ppm -quality 70 {out}", 37, 9, SurfaceFormat::B8G8R8, DJPEG},
    // Files of many input buffers and row groups, with a partial last group.
    {"large.jpg", "cjpeg -quality 95 noise.ppm > {out}", 300, 211, SurfaceFormat::B8G8R8, DJPEG},
    {"large-progressive.jpg", "cjpeg -progressive -quality 95 noise.ppm > {out}", 300, 211,
     SurfaceFormat::B8G8R8, DJPEG},
};

// A binary PPM of width x height; colours > 0 draws every pixel from that many
// fixed random colours, runs makes horizontal runs of one colour.
void writePpm(const std::string& path, int width, int height, int colours, bool runs, unsigned seed) {
  // Captures seed by reference, so the parameter itself is the generator's state and the same
  // arguments give the same file from run to run. Bits 16 to 23 are used because the lowest bits
  // of such a generator repeat after few steps. Seed 1 becomes 1103527590, whose bits 16 to 23 are
  // 198.
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16 & 0xFF;
  };
  // Stays empty when colours is 0; the choice below then draws a fresh colour and neither indexes
  // the palette nor divides by zero.
  std::vector<unsigned> palette;
  for (int i = 0; i < colours; ++i)
    palette.push_back(next() << 16 | next() << 8 | next());
  std::string data = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  unsigned colour = 0;
  // With runs, left is set to 1 to 9 and drops after each pixel, so a run of 3 covers pixels i to
  // i + 2 and pixel i + 3 draws again. i counts across rows, so a run may continue into the next
  // row.
  for (int i = 0, left = 0; i < width * height; ++i, --left) {
    if (!runs || left <= 0) {
      colour = colours ? palette[next() % colours] : next() << 16 | next() << 8 | next();
      left = runs ? 1 + next() % 9 : 0;
    }
    data += static_cast<char>(colour >> 16);
    data += static_cast<char>(colour >> 8);
    data += static_cast<char>(colour);
  }
  readers::writeFile(path, Bytes(data.begin(), data.end()));
}

// The folder and the source images are static, made once and shared by the tests of this suite.
// Each test adds only its own file to the folder, so the tests do not depend on each other's
// order.
class ImageReaderDecode : public testing::TestWithParam<Fixture> {
protected:
  static void SetUpTestSuite() {
    // folder_ stays null when a tool is missing, so a test has to check tools_ before it uses the
    // folder.
    tools_ = readers::haveTools({"convert", "djpeg", "cjpeg", "ppmtobmp", "ppmtotga", "pnmtopng", "pamdepth"});
    if (!tools_)
      return;
    folder_ = new support::TempFolder();
    // At 13 pixels a row, 24-bit rows take 39 bytes, one short of a multiple of 4, and 4-bit rows
    // end in half a byte, so a mistake in BMP row padding or in unpacking shifts later pixels and
    // shows up.
    writePpm((*folder_ / "full.ppm"), 13, 7, 0, false, 1);
    writePpm((*folder_ / "c200.ppm"), 13, 7, 200, false, 2);
    writePpm((*folder_ / "c16.ppm"), 13, 7, 16, false, 3);
    writePpm((*folder_ / "c2.ppm"), 13, 7, 2, false, 4);
    writePpm((*folder_ / "runs.ppm"), 37, 9, 0, true, 5);
    writePpm((*folder_ / "noise.ppm"), 300, 211, 0, false, 6);
    // Four known colours, red among them (the transparent one above).
    folder_->write("c4.ppm", [] {
      std::string d = "P3\n13 7\n255\n";
      const char* colours[] = {"255 0 0\n", "16 32 48\n", "160 176 192\n", "0 255 127\n"};
      // The index runs 0, 3, 2, 1, 0, 0 for the first six pixels, so all four colours are present
      // from the start, and i / 5 shifts the pattern at every fifth pixel.
      for (int i = 0; i < 13 * 7; ++i)
        d += colours[(i * 7 + i / 5) % 4];
      return d;
    }());
    const std::string dir = "cd '" + folder_->path() + "' && ";
    // Alpha grows along both axes, from 0 at the top left to (12 + 6) / (13 + 7) = 0.9 at the
    // bottom right, so flipped rows or columns change it. grey-alpha.png below is made from this
    // file, so this command has to come first.
    ASSERT_TRUE(readers::runCommand(dir + "convert full.ppm -alpha set -channel A -fx '(i+j)/(w+h)' +channel alpha.png"));
    ASSERT_TRUE(readers::runCommand(dir + "convert full.ppm -colorspace Gray grey.pgm"));
    ASSERT_TRUE(readers::runCommand(dir + "convert alpha.png -colorspace Gray grey-alpha.png"));
    // Scaling by 0.7 makes low bytes that differ from the high ones: 101 is 25957 in 16 bits and
    // becomes about 18170, or 0x46FA. Without it each low byte would repeat the high one, and
    // dropping it would equal rounding.
    ASSERT_TRUE(readers::runCommand(dir + "convert full.ppm -depth 16 -evaluate multiply 0.7 deep.png"));
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  static bool tools_;
  static support::TempFolder* folder_;
};

bool ImageReaderDecode::tools_ = false;
support::TempFolder* ImageReaderDecode::folder_ = nullptr;

// R, G, B, A as a reader of 5-bit channels delivers them: the 5 bits shifted up.
Bytes widened(SurfaceFormat format, const Bytes& rgba) {
  if (format != SurfaceFormat::R5G5B5)
    return rgba;
  Bytes out = rgba;
  for (size_t i = 0; i < out.size(); ++i)
    if (i % 4 != 3)
      out[i] = static_cast<unsigned char>((out[i] * 31 + 127) / 255 << 3);
  return out;
}

TEST_P(ImageReaderDecode, MatchesTheToolsDecode) {
  if (!tools_)
    GTEST_SKIP() << "ImageMagick, netpbm or libjpeg's tools are missing";
  const Fixture& f = GetParam();
  std::string command = f.command;
  command.replace(command.find("{out}"), 5, f.file);
  ASSERT_TRUE(readers::runCommand("cd '" + folder_->path() + "' && " + command)) << command;
  const std::string path = (*folder_ / f.file);
  // Decoders may differ slightly on the same JPEG, so an exact match needs the decode of libjpeg's
  // own tool as its reference.
  const Bytes reference = f.reference == DJPEG ? readers::djpegRgba(path) : readers::magickRgba(path, f.reference == MAGICK16);
  ASSERT_EQ(reference.size(), size_t(f.width) * f.height * 4) << "reference decode of " << f.file;

  // Converted into the RGBA bytes of the loaders' full-colour textures.
  readers::Decoded rgba = readers::decodeFile(path, SurfaceFormat::A8B8G8R8);
  EXPECT_EQ(rgba.width, f.width);
  EXPECT_EQ(rgba.height, f.height);
  // The format returned is the file's own, not the A8B8G8R8 asked for; the branches below rely on
  // this.
  EXPECT_EQ(rgba.format, SurfaceFormat(f.format)) << rgba.format.toString();
  EXPECT_TRUE(rgba.pixels == widened(rgba.format, reference)) << f.file;

  // In the reader's own format: the copy without conversion.
  if (!rgba.format.isPalette()) {
    readers::Decoded own = readers::decodeFile(path, SurfaceFormat::UNKNOWN);
    EXPECT_TRUE(readers::unpad(own.pixels, own.format, own.width, own.height) ==
                readers::pack(own.format, reference))
        << f.file << " as " << own.format.toString();
  }

  // A PNG level taken in its own format and pitch is the stored bytes as
  // they are; any other destination is refused without a move.
  if (io::getFileType(path.c_str()) == io::FILETYPE_PNG && !rgba.format.isPalette()) {
    io::FileInputStream in(path.c_str());
    img::ImageReader reader(&in, io::FILETYPE_PNG);
    const int pitch = reader.getPitch();
    const SurfaceFormat other = rgba.format == SurfaceFormat::L8 ? SurfaceFormat::A8L8 : SurfaceFormat::L8;
    // Each of these three calls changes one argument of the valid call that follows, so a wrong
    // result points to one check. They must also leave the level in place, because the valid call
    // still has to get it, and once it has, the same arguments give null.
    EXPECT_EQ(reader.takeLevel(pitch + 4, f.width, f.height, rgba.format), nullptr);
    EXPECT_EQ(reader.takeLevel(pitch, f.width, f.height, other), nullptr);
    EXPECT_EQ(reader.takeLevel(pitch, f.width - 1, f.height, rgba.format), nullptr);
    const unsigned char* stored =
        static_cast<const unsigned char*>(reader.takeLevel(pitch, f.width, f.height, rgba.format));
    ASSERT_NE(stored, nullptr);
    // Holds only if the reader's pitch has no padding, such as 39 bytes for 13 pixels of B8G8R8,
    // because the packed reference has none.
    EXPECT_TRUE(Bytes(stored, stored + size_t(pitch) * f.height) == readers::pack(rgba.format, reference))
        << f.file;
    EXPECT_EQ(reader.takeLevel(pitch, f.width, f.height, rgba.format), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ImageReaderDecode, testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<Fixture>& info) {
                           // GoogleTest allows only letters, digits and underscores in test names,
                           // so a file name such as "bmp3-24.bmp" cannot be used as it is.
                           return support::testName(info.param.file);
                         });

} // namespace
