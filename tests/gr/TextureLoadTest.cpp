// Textures and images loaded from image files on a real context: every level
// read back with glGetTexImage and compared with an independent decode of the
// same file (ImageMagick, libjpeg's djpeg, or pixels the test wrote itself),
// with the load's log line and statistics.
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_Image.h"
#include "gr/gl1/GL1_Texture.h"
#include "gr/support/RealContext.h"
#include "img/ReaderFixtures.h"
#include "io/IOException.h"
#include "lang/Globals.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using gr::SurfaceFormat;
using readers::Bytes;
using readers::Writer;

namespace {

// Level `level` of t as 8-bit R, G, B, A, rows top first. Luminance spreads
// over red, green and blue (read as RGBA, OpenGL gives it as red only).
Bytes texels(gr::Texture* t, int level) {
  const int w = std::max(1, t->getWidth() >> level), h = std::max(1, t->getHeight() >> level);
  const size_t n = size_t(w) * h;
  const bool luminance =
      t->getFormat() == SurfaceFormat::L8 || t->getFormat() == SurfaceFormat::A8L8;
  Bytes rgba(n * 4);
  gr::gl1::gl.BindTexture(GL_TEXTURE_2D, static_cast<gr::GL1_Texture*>(t)->textureName());
  gr::gl1::gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, level, luminance ? GL_LUMINANCE_ALPHA : GL_RGBA, GL_UNSIGNED_BYTE,
                rgba.data());
  gr::gl1::gl.BindTexture(GL_TEXTURE_2D, 0);
  if (luminance)
    for (size_t i = n; i-- > 0;) {
      const unsigned char l = rgba[i * 2], a = rgba[i * 2 + 1];
      rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = l;
      rgba[i * 4 + 3] = a;
    }
  return rgba;
}

// The top-left width x height pixels of RGBA rows stride pixels long.
Bytes crop(const Bytes& rgba, int stride, int width, int height) {
  Bytes out;
  for (int y = 0; y < height; ++y)
    out.insert(out.end(), rgba.begin() + size_t(y) * stride * 4,
               rgba.begin() + (size_t(y) * stride + width) * 4);
  return out;
}

// What a texture of format made holds for R, G, B, A pixels: opaque without
// alpha, luminance as its red.
Bytes heldAs(SurfaceFormat made, Bytes rgba) {
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    if (made == SurfaceFormat::L8 || made == SurfaceFormat::A8L8)
      rgba[i + 1] = rgba[i + 2] = rgba[i];
    if (!made.hasAlpha())
      rgba[i + 3] = 255;
  }
  return rgba;
}

// 8-bit channels as a 5-bit reader delivers them: the 5 bits shifted up.
Bytes fiveBit(Bytes rgba) {
  for (size_t i = 0; i < rgba.size(); ++i)
    if (i % 4 != 3)
      rgba[i] = static_cast<unsigned char>((rgba[i] * 31 + 127) / 255 << 3);
  return rgba;
}

// "" when got equals want, else the sizes or the first pixel that differs.
std::string difference(const Bytes& got, const Bytes& want) {
  if (got.size() != want.size())
    return std::to_string(got.size()) + " bytes, expected " + std::to_string(want.size());
  for (size_t i = 0; i < got.size(); i += 4)
    if (!std::equal(got.begin() + i, got.begin() + std::min(i + 4, got.size()), want.begin() + i)) {
      std::string text = "pixel " + std::to_string(i / 4) + ":";
      for (size_t k = i; k < i + 4 && k < got.size(); ++k)
        text += " " + std::to_string(got[k]) + "/" + std::to_string(want[k]);
      return text;
    }
  return "";
}

Bytes randomBytes(size_t n, unsigned seed) {
  Bytes b(n);
  for (unsigned char& c : b) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<unsigned char>(seed >> 16);
  }
  return b;
}

// An uncompressed BMP of 16 or 32 bits per pixel (the tools write these only
// with bit fields); the rows of random bytes are stored bottom row first.
Bytes bmpFile(int width, int height, int bits, unsigned seed) {
  const int pitch = (bits * width + 31) / 32 * 4;
  const Bytes pixels = randomBytes(size_t(pitch) * height, seed);
  Writer w;
  w.u8('B').u8('M').u32(54 + unsigned(pixels.size())).u32(0).u32(54);
  w.u32(40).u32(width).u32(height).u16(1).u16(bits).u32(0).u32(unsigned(pixels.size()));
  w.u32(2835).u32(2835).u32(0).u32(0);
  return w.append(pixels).bytes;
}

// An uncompressed NTX texture: header, palette entries, rows top first.
Bytes ntxFile(int width, int height, SurfaceFormat::Type format, int entries,
              const Bytes& body) {
  Writer w;
  w.u16(260).u16(width).u16(height).u16(format).u16(entries).u8(0).fill(3, 0);
  return w.append(body).bytes;
}

// A version-2 PVR texture of one surface with levels 0 to mips.
Bytes pvrFile(int width, int height, int mips, unsigned type, const Bytes& levels) {
  Writer w;
  w.u32(52).u32(height).u32(width).u32(mips).u32(type).u32(0).u32(32);
  w.u32(0).u32(0).u32(0).u32(0).u32(0x21525650).u32(1);
  return w.append(levels).bytes;
}

struct ToolFile {
  const char* file;    // made in the scratch folder; the extension gives the kind
  const char* command; // shell command run there ({out} is the file); "" when the set-up wrote it
  int width, height;
  SurfaceFormat::Type format; // the file's, as the reader gives it
  SurfaceFormat::Type made;   // the texture's
  enum { MAGICK, MAGICK_5BIT, DJPEG } reference;
};

// Sources: full.ppm (13 x 7 random colours), alpha.png (with a gradient of
// alpha), grey.pgm and grey-alpha.png, wide.png (9000 x 2, rows of 36000
// bytes: two of them are more than the scratch arena holds).
const ToolFile kToolFiles[] = {
    {"rgb.tga", "convert full.ppm -compress None {out}", 13, 7, SurfaceFormat::R8G8B8,
     SurfaceFormat::B8G8R8, ToolFile::MAGICK},
    {"rgba-rle.tga", "convert alpha.png -compress RLE {out}", 13, 7, SurfaceFormat::A8R8G8B8,
     SurfaceFormat::A8B8G8R8, ToolFile::MAGICK},
    {"map.tga", "convert full.ppm -type Palette -compress None {out}", 13, 7, SurfaceFormat::P8,
     SurfaceFormat::A8B8G8R8, ToolFile::MAGICK},
    {"rgb.bmp", "convert full.ppm BMP3:{out}", 13, 7, SurfaceFormat::R8G8B8,
     SurfaceFormat::B8G8R8, ToolFile::MAGICK},
    {"map8.bmp", "convert full.ppm -type Palette -compress None BMP3:{out}", 13, 7,
     SurfaceFormat::P8, SurfaceFormat::A8B8G8R8, ToolFile::MAGICK},
    {"map4.bmp", "convert full.ppm -colors 16 -type Palette -compress None BMP3:{out}", 13, 7,
     SurfaceFormat::P4, SurfaceFormat::A8B8G8R8, ToolFile::MAGICK},
    {"x555.bmp", "", 13, 7, SurfaceFormat::R5G5B5, SurfaceFormat::B8G8R8, ToolFile::MAGICK_5BIT},
    {"x888.bmp", "", 13, 7, SurfaceFormat::X8R8G8B8, SurfaceFormat::B8G8R8, ToolFile::MAGICK},
    {"rgb.png", "convert full.ppm PNG24:{out}", 13, 7, SurfaceFormat::B8G8R8,
     SurfaceFormat::B8G8R8, ToolFile::MAGICK},
    {"rgba.png", "convert alpha.png PNG32:{out}", 13, 7, SurfaceFormat::A8B8G8R8,
     SurfaceFormat::A8B8G8R8, ToolFile::MAGICK},
    {"grey.png", "convert grey.pgm -depth 8 -define png:color-type=0 PNG:{out}", 13, 7,
     SurfaceFormat::L8, SurfaceFormat::L8, ToolFile::MAGICK},
    {"grey-alpha.png", "convert grey-alpha.png -depth 8 -define png:color-type=4 PNG:{out}", 13, 7,
     SurfaceFormat::A8L8, SurfaceFormat::A8L8, ToolFile::MAGICK},
    {"map.png", "convert full.ppm PNG8:{out}", 13, 7, SurfaceFormat::P8, SurfaceFormat::A8B8G8R8,
     ToolFile::MAGICK},
    {"photo.jpg", "cjpeg -quality 80 full.ppm > {out}", 13, 7, SurfaceFormat::B8G8R8,
     SurfaceFormat::B8G8R8, ToolFile::DJPEG},
    {"wide.tga", "convert wide.png -compress None {out}", 9000, 2, SurfaceFormat::A8R8G8B8,
     SurfaceFormat::A8B8G8R8, ToolFile::MAGICK},
    {"wide.bmp", "convert wide.png -alpha off BMP3:{out}", 9000, 2, SurfaceFormat::R8G8B8,
     SurfaceFormat::B8G8R8, ToolFile::MAGICK},
};

class TextureLoad : public grtest::RealContextTest {
protected:
  TextureLoad() : RealContextTest(64, 48) {}

  static void SetUpTestSuite() {
    tools_ = grtest::RealContext::displayPresent() &&
             readers::haveTools({"convert", "cjpeg", "djpeg"});
    if (!tools_)
      return;
    folder_ = new support::TempFolder();
    const std::string dir = "cd '" + folder_->path() + "' && ";
    for (const char* command : {
             "convert -size 13x7 xc: -seed 7 +noise Random full.ppm",
             "convert full.ppm -alpha set -channel A -fx '(i+j)/(w+h)' +channel alpha.png",
             "convert full.ppm -colorspace Gray grey.pgm",
             "convert alpha.png -colorspace Gray grey-alpha.png",
             "convert -size 9000x2 xc: -seed 3 +noise Random -alpha set -channel A -fx i/w "
             "+channel wide.png",
         })
      ASSERT_TRUE(readers::runCommand(dir + command)) << command;
    readers::writeFile(*folder_ / "x555.bmp", bmpFile(13, 7, 16, 5));
    readers::writeFile(*folder_ / "x888.bmp", bmpFile(13, 7, 32, 6));
    for (const ToolFile& f : kToolFiles) {
      std::string command = f.command;
      if (command.empty())
        continue;
      command.replace(command.find("{out}"), 5, f.file);
      ASSERT_TRUE(readers::runCommand(dir + command)) << command;
    }
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  void SetUp() override {
    if (!tools_)
      GTEST_SKIP() << "ImageMagick or libjpeg's tools are missing";
    RealContextTest::SetUp();
  }

  static std::string path(const std::string& name) { return *folder_ / name; }

  // Loads the file as a texture and as an image and checks what both hold
  // against levels (R, G, B, A per level, largest first), their format and
  // name, and the log lines.
  void checkLoads(const std::string& name, int width, int height, SurfaceFormat format,
                  SurfaceFormat made, const std::vector<Bytes>& levels) {
    const std::string file = path(name);
    const int mips = int(levels.size()) - 1;
    const std::string described = std::to_string(width) + "x" + std::to_string(height) + " " +
                                  format.toString() + " (as ";
    {
      support::LogCapture log;
      lang::Ptr<gr::Texture> t = context().createTexture(file.c_str());
      EXPECT_EQ(log.count("Loading texture " + file + ": " + described + made.toString() +
                          ") mips: " + std::to_string(mips) + "\n"),
                1)
          << log.text();
      EXPECT_EQ(t->getFormat(), made) << t->getFormat().toString();
      EXPECT_EQ(std::string(t->getName()), file);
      ASSERT_EQ(t->getWidth(), width);
      ASSERT_EQ(t->getHeight(), height);
      for (int i = 0; i <= mips; ++i)
        EXPECT_EQ(difference(texels(t, i), levels[size_t(i)]), "") << "texture level " << i;
    }
    {
      support::LogCapture log;
      lang::Ptr<gr::Image> image = context().createImage(file.c_str());
      gr::Texture* t = image->getTexture();
      const int tw = gr::GL1_Image::roundUpToPowerOfTwo(width);
      const int th = gr::GL1_Image::roundUpToPowerOfTwo(height);
      EXPECT_EQ(log.count("Loading image " + file + ": " + described + std::to_string(tw) + "x" +
                          std::to_string(th) + " " + made.toString() +
                          ") mips: " + std::to_string(mips) + "\n"),
                1)
          << log.text();
      EXPECT_EQ(image->getFormat(), made);
      EXPECT_EQ(image->getWidth(), width);
      EXPECT_EQ(image->getHeight(), height);
      EXPECT_EQ(std::string(t->getName()), file);
      ASSERT_EQ(t->getWidth(), tw);
      ASSERT_EQ(t->getHeight(), th);
      for (int i = 0; i <= mips; ++i)
        EXPECT_EQ(difference(crop(texels(t, i), std::max(1, tw >> i), std::max(1, width >> i),
                                  std::max(1, height >> i)),
                             levels[size_t(i)]),
                  "")
            << "image level " << i;
    }
  }

  static bool tools_;
  static support::TempFolder* folder_;
};

bool TextureLoad::tools_ = false;
support::TempFolder* TextureLoad::folder_ = nullptr;

// Open file descriptors of this process.
int openFiles() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d))
      ++n;
    closedir(d);
  }
  return n;
}

} // namespace

// Every kind and pixel layout the readers give, those the upload cannot take
// as they are (P4, R5G5B5, X8R8G8B8) included, and rows wider than the
// scratch arena.
TEST_F(TextureLoad, FilesReadBackAsTheToolsDecodeThem) {
  for (const ToolFile& f : kToolFiles) {
    SCOPED_TRACE(f.file);
    const std::string file = path(f.file);
    Bytes reference = f.reference == ToolFile::DJPEG ? readers::djpegRgba(file)
                                                     : readers::magickRgba(file);
    ASSERT_EQ(reference.size(), size_t(f.width) * f.height * 4) << "reference decode";
    if (f.reference == ToolFile::MAGICK_5BIT)
      reference = fiveBit(reference);
    const int arenaUsed = lang::Globals::get()->used();
    checkLoads(f.file, f.width, f.height, f.format, f.made, {heldAs(f.made, reference)});
    EXPECT_EQ(lang::Globals::get()->used(), arenaUsed) << "scratch arena left in use";
  }
}

// NTX and PVR layouts without an upload of their own become full colour.
TEST_F(TextureLoad, FormatsWithoutAnUploadBecomeFullColour) {
  struct Case {
    const char* file;
    Bytes bytes;
    SurfaceFormat::Type format, made;
    Bytes expected; // R, G, B, A
  };
  std::vector<Case> cases;
  const int w = 5, h = 3, n = w * h;

  // X8R8G8B8: bytes B, G, R, X.
  Bytes x888 = randomBytes(size_t(n) * 4, 11), rgbx;
  for (int i = 0; i < n; ++i)
    rgbx.insert(rgbx.end(), {x888[i * 4 + 2], x888[i * 4 + 1], x888[i * 4], 255});
  cases.push_back({"x888.ntx", ntxFile(w, h, SurfaceFormat::X8R8G8B8, 0, x888),
                   SurfaceFormat::X8R8G8B8, SurfaceFormat::B8G8R8, rgbx});

  // R5G5B5 and A4R4G4B4: little-endian words; channels shifted up to 8 bits.
  Bytes words = randomBytes(size_t(n) * 2, 12), rgb555, argb4444;
  for (int i = 0; i < n; ++i) {
    const unsigned v = words[i * 2] | words[i * 2 + 1] << 8;
    rgb555.insert(rgb555.end(), {(unsigned char)((v >> 10 & 31) << 3),
                                 (unsigned char)((v >> 5 & 31) << 3),
                                 (unsigned char)((v & 31) << 3), 255});
    argb4444.insert(argb4444.end(),
                    {(unsigned char)((v >> 8 & 15) << 4), (unsigned char)((v >> 4 & 15) << 4),
                     (unsigned char)((v & 15) << 4), (unsigned char)((v >> 12) << 4)});
  }
  cases.push_back({"x555.ntx", ntxFile(w, h, SurfaceFormat::R5G5B5, 0, words),
                   SurfaceFormat::R5G5B5, SurfaceFormat::B8G8R8, rgb555});
  cases.push_back({"argb4444.ntx", ntxFile(w, h, SurfaceFormat::A4R4G4B4, 0, words),
                   SurfaceFormat::A4R4G4B4, SurfaceFormat::A8B8G8R8, argb4444});

  // A32B32G32R32F: floats red first, fifths of one (k / 5 x 255 is whole).
  Bytes floats, fifths;
  for (int i = 0; i < n * 4; ++i) {
    const int k = (i * 7 + i / 4) % 6;
    const float v = float(k) / 5.f;
    unsigned char b[4];
    std::memcpy(b, &v, 4);
    floats.insert(floats.end(), b, b + 4);
    fifths.push_back(static_cast<unsigned char>(k * 51));
  }
  cases.push_back({"float.ntx", ntxFile(w, h, SurfaceFormat::A32B32G32R32F, 0, floats),
                   SurfaceFormat::A32B32G32R32F, SurfaceFormat::A8B8G8R8, fifths});

  // A palette of three A8B8G8R8 entries.
  const Bytes entries = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
  Bytes indexed = entries, paletted;
  for (int i = 0; i < n; ++i) {
    const int e = (i * 5 + 1) % 3;
    indexed.push_back(static_cast<unsigned char>(e));
    paletted.insert(paletted.end(), entries.begin() + e * 4, entries.begin() + e * 4 + 4);
  }
  cases.push_back({"map.ntx", ntxFile(w, h, SurfaceFormat::A8B8G8R8, 3, indexed),
                   SurfaceFormat::P8, SurfaceFormat::A8B8G8R8, paletted});

  // ETC1, 8 x 4: two blocks in the individual mode with flipped (upper and
  // lower) halves, table 0 and every index 0, so each half is its base colour
  // plus 2. Block 1: halves 0x8, 0x4, 0x2 and 0x0, 0xF, 0x1 (4 bits each,
  // doubled to bytes); block 2: 0xF, 0xF, 0xF (255 + 2 stays 255) and 0x3, 0x6, 0x9.
  const Bytes etc1 = {0x80, 0x4F, 0x21, 0x01, 0, 0, 0, 0, 0xF3, 0xF6, 0xF9, 0x01, 0, 0, 0, 0};
  Bytes etcRgba(8 * 4 * 4);
  const unsigned char halves[2][2][3] = {{{0x8A, 0x46, 0x24}, {0x02, 0xFF, 0x13}},
                                         {{0xFF, 0xFF, 0xFF}, {0x35, 0x68, 0x9B}}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      const unsigned char* c = halves[x / 4][y / 2];
      unsigned char* p = &etcRgba[size_t(y * 8 + x) * 4];
      p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
    }
  cases.push_back({"etc1.pvr", pvrFile(8, 4, 0, 0x36, etc1), SurfaceFormat::ETC1_RGB_4BPP,
                   SurfaceFormat::B8G8R8, etcRgba});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    readers::writeFile(path(c.file), c.bytes);
    const int width = c.format == SurfaceFormat::ETC1_RGB_4BPP ? 8 : w;
    const int height = c.format == SurfaceFormat::ETC1_RGB_4BPP ? 4 : h;
    checkLoads(c.file, width, height, c.format, c.made, {c.expected});
  }
}

// Every stored level is uploaded and counted: texture levels in counters 7
// and 8, image levels in 9 and 10 at the image's own size, its (larger)
// texture's level 0 in 7 and 8.
TEST_F(TextureLoad, UploadsAndCountsEveryLevel) {
  // A8B8G8R8 (PVR type 0x12) levels 8 x 4, 4 x 2, 2 x 1, 1 x 1 of random bytes.
  const Bytes chain = randomBytes(size_t(8 * 4 + 4 * 2 + 2 * 1 + 1) * 4, 21);
  readers::writeFile(path("chain.pvr"), pvrFile(8, 4, 3, 0x12, chain));
  std::vector<Bytes> levels;
  for (size_t at = 0, w = 8, h = 4; at < chain.size();) {
    levels.emplace_back(chain.begin() + at, chain.begin() + at + w * h * 4);
    at += w * h * 4;
    w = std::max<size_t>(1, w / 2), h = std::max<size_t>(1, h / 2);
  }
  checkLoads("chain.pvr", 8, 4, SurfaceFormat::A8B8G8R8, SurfaceFormat::A8B8G8R8, levels);

  using S = gr::Context::Statistics;
  struct Case {
    const char* file;
    bool image;
    int textureBytes, textures, imageBytes, images;
  };
  const Case cases[] = {
      {"chain.pvr", false, 43 * 4, 1, 0, 0},
      {"chain.pvr", true, 8 * 4 * 4, 1, 43 * 4, 1},
      {"rgb.tga", false, 13 * 7 * 3, 1, 0, 0},
      // 100 x 60 in a 128 x 64 texture.
      {"hundred.tga", true, 128 * 64 * 3, 1, 100 * 60 * 3, 1},
  };
  ASSERT_TRUE(readers::runCommand("convert -size 100x60 xc: -seed 4 +noise Random -compress None " +
                                  std::string("'") + path("hundred.tga") + "'"));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.image ? " as image" : " as texture"));
    context().statistics.reset();
    support::LogCapture quiet;
    lang::Ptr<gr::ContextObject> made;
    if (c.image)
      made = context().createImage(path(c.file).c_str());
    else
      made = context().createTexture(path(c.file).c_str());
    EXPECT_EQ(context().statistics[S::TEXTURE_BYTES], c.textureBytes);
    EXPECT_EQ(context().statistics[S::TEXTURES], c.textures);
    EXPECT_EQ(context().statistics[S::IMAGE_BYTES], c.imageBytes);
    EXPECT_EQ(context().statistics[S::IMAGES], c.images);
  }
}

// A file that cannot be read leaves with the stream's or the reader's error:
// nothing stays listed and the file is closed.
TEST_F(TextureLoad, FailuresLeaveNothingBehind) {
  // Header, image id, three rows of 39 bytes and part of the fourth.
  Bytes truncated = readers::readFile(path("rgb.tga"));
  truncated.resize(18 + truncated[0] + 3 * 39 + 10);
  readers::writeFile(path("truncated.tga"), truncated);
  readers::writeFile(path("picture.gif"), readers::readFile(path("rgb.png")));
  const struct {
    std::string file;
    std::string message;
  } cases[] = {
      {path("missing.png"), "Failed to open " + path("missing.png")},
      {path("picture.gif"), "Unsupported image file format while reading " + path("picture.gif")},
      // Rows are read whole.
      {path("truncated.tga"), "Failed to read 39 bytes from " + path("truncated.tga")},
  };
  const int listed = context().textures().size();
  const int files = openFiles();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(support::thrown<io::IOException>([&] { context().createTexture(c.file.c_str()); }),
              c.message);
    EXPECT_EQ(support::thrown<io::IOException>([&] { context().createImage(c.file.c_str()); }),
              c.message);
    EXPECT_EQ(context().textures().size(), listed);
    EXPECT_EQ(openFiles(), files);
  }
}
