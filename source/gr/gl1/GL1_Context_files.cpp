// Textures and images loaded from image files.
#include "gr/gl1/GL1_Context.h"

#include "gr/GraphicsException.h"
#include "gr/SurfaceFormat.h"
#include "gr/gl1/GL1_Image.h"
#include "gr/gl1/GL1_Texture.h"
#include "gr/gl1/GL1_TextureFormat.h"
#include "img/ImageReader.h"
#include "io/FileInputStream.h"
#include "io/FileType.h"
#include "lang/Array.h"
#include "lang/Debug.h"
#include "lang/Format.h"
#include "lang/Ptr.h"

#include <climits>
#include <memory>

namespace gr {

namespace {

// PVRTC levels go up as stored: nothing converts them.
bool isPvrtc(const SurfaceFormat& format) {
  return format.type() >= SurfaceFormat::RGB_PVRTC_GL_2BPP &&
         format.type() <= SurfaceFormat::RGBA_PVRTC_GL_4BPP;
}

// The format to make for a file of format: itself when the texture upload
// maps it (createTexture substitutes it further), else full colour, with
// alpha when the file may carry some, into which the readers convert.
SurfaceFormat loadFormatOf(const SurfaceFormat& format) {
  if (hasGLTextureFormat(format) || isPvrtc(format))
    return format;
  const bool alpha =
      format.hasAlpha() || format.isPalette() || format.getFloatChannelPosition(3) >= 0;
  return alpha ? SurfaceFormat::A8B8G8R8 : SurfaceFormat::B8G8R8;
}

// Reads the reader's levels, converted to format, and uploads each into
// target (a Texture or an Image); counted(bytes) is told the size of every
// level past the first.
template <class Target, class Counted>
void uploadLevels(img::ImageReader& reader, Target& target, const SurfaceFormat& format,
                  int levels, Counted counted) {
  for (int i = 0; i < levels; ++i) {
    const int w = reader.getWidth();
    const int h = reader.getHeight();
    const std::uint64_t pitch = format.getPitch(w);
    const std::uint64_t size = SurfaceFormat::getMemorySize(format, w, h);
    if (pitch > std::uint64_t(INT_MAX) || size > std::uint64_t(INT_MAX))
      throwGraphicsException(GraphicsException(
          lang::Format("Texture is too large: {0}x{1} {2}", w, h, format.toString())));
    // A stored level already in the target's form goes up as it is.
    const void* src = reader.takeLevel(int(pitch), w, h, format);
    lang::Array<char> pixels;
    if (!src) {
      pixels.resize(int(size), 0);
      switch (reader.getFileType()) {
      case io::FILETYPE_BMP:
      case io::FILETYPE_TGA:
      case io::FILETYPE_NTX:
        reader.readSurface(w, pixels.data(), int(pitch), h, format, nullptr);
        break;
      case io::FILETYPE_JPG:
        reader.readJPGSurface(w, pixels.data(), int(pitch), h, format, nullptr);
        break;
      default:
        reader.readLevel(int(pitch), w, h, format, nullptr, pixels.data());
      }
      src = pixels.data();
    }
    target.uploadRect(0, 0, src, int(pitch), i, w, h, format, nullptr, SurfaceFormat());
    if (i > 0)
      counted(size);
  }
}

// An image file opened for loading: the stream, and the reader of the file's
// kind with the header read. The reader goes before the stream closes.
struct ImageFile {
  explicit ImageFile(const lang::String& name)
      : in(name), reader(new img::ImageReader(&in, io::getFileType(name))) {}

  io::FileInputStream in;
  lang::Ptr<img::ImageReader> reader;
};

// The texture that takes the file's name, and the debug line of a load: the
// file's size and format as read, mips levels past the first.
Texture& namedOf(Texture& texture) { return texture; }
Texture& namedOf(Image& image) { return *image.getTexture(); }

void printLoading(const Texture& texture, const lang::String& fileName, int w, int h,
                  const SurfaceFormat& fileFormat, int mips) {
  debugPrint("Loading texture %s: %dx%d %s (as %s) mips: %d\n", fileName.c_str(), w, h,
             fileFormat.toString(), texture.getFormat().toString(), mips);
}

void printLoading(const Image& image, const lang::String& fileName, int w, int h,
                  const SurfaceFormat& fileFormat, int mips) {
  const Texture* texture = image.getTexture();
  debugPrint("Loading image %s: %dx%d %s (as %dx%d %s) mips: %d\n", fileName.c_str(), w, h,
             fileFormat.toString(), texture->getWidth(), texture->getHeight(),
             image.getFormat().toString(), mips);
}

// Loads an image file into what make(width, height, extraMipLevels, format)
// returns (a Texture or an Image), named after the file; counted as for
// uploadLevels. What make returned is deleted again when loading fails.
template <class Target, class Make, class Counted>
Target* loadImageFile(const lang::String& fileName, Make make, Counted counted) {
  ImageFile file(fileName);
  img::ImageReader& reader = *file.reader;
  const int w = reader.getWidth();
  const int h = reader.getHeight();
  const SurfaceFormat format = reader.getSurfaceFormat();
  const int levels = reader.getLevelCount();

  std::unique_ptr<Target> target(make(w, h, levels - 1, loadFormatOf(format)));
  namedOf(*target).setName(fileName);
  printLoading(*target, fileName, w, h, format, levels - 1);
  uploadLevels(reader, *target, target->getFormat(), levels, counted);
  return target.release();
}

} // namespace

Texture* GL1_Context::createTexture(const lang::String& fileName) {
  return loadImageFile<Texture>(
      fileName,
      [this](int w, int h, int mips, const SurfaceFormat& format) {
        return createTexture(w, h, mips, format, 0, 2);
      },
      [this](std::uint64_t n) { addToStatistics(Statistics::TEXTURE_BYTES, n); });
}

Image* GL1_Context::createImage(const lang::String& fileName) {
  return loadImageFile<Image>(
      fileName,
      [this](int w, int h, int mips, const SurfaceFormat& format) {
        return createImage(w, h, mips, format, 0);
      },
      [this](std::uint64_t n) { addToStatistics(Statistics::IMAGE_BYTES, n); });
}

} // namespace gr
