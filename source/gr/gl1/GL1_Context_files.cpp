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
    lang::Array<char> pixels(int(size), 0);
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
    target.uploadRect(0, 0, pixels.data(), int(pitch), i, w, h, format, nullptr,
                      SurfaceFormat());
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

} // namespace

Texture* GL1_Context::createTexture(const lang::String& fileName) {
  ImageFile file(fileName);
  img::ImageReader& reader = *file.reader;
  const int w = reader.getWidth();
  const int h = reader.getHeight();
  const SurfaceFormat format = reader.getSurfaceFormat();
  const int levels = reader.getLevelCount();

  Texture* texture = createTexture(w, h, levels - 1, loadFormatOf(format), 0, 2);
  try {
    texture->setName(fileName);
    const SurfaceFormat made = texture->getFormat();
    debugPrint("Loading texture %s: %dx%d %s (as %s) mips: %d\n", fileName.c_str(), w, h,
               format.toString(), made.toString(), levels - 1);
    uploadLevels(reader, *texture, made, levels,
                 [this](std::uint64_t n) { addToStatistics(Statistics::TEXTURE_BYTES, n); });
  } catch (...) {
    delete texture;
    throw;
  }
  return texture;
}

Image* GL1_Context::createImage(const lang::String& fileName) {
  ImageFile file(fileName);
  img::ImageReader& reader = *file.reader;
  const int w = reader.getWidth();
  const int h = reader.getHeight();
  const SurfaceFormat format = reader.getSurfaceFormat();
  const int levels = reader.getLevelCount();

  Image* image = createImage(w, h, levels - 1, loadFormatOf(format), 0);
  try {
    Texture* texture = image->getTexture();
    texture->setName(fileName);
    const SurfaceFormat made = image->getFormat();
    debugPrint("Loading image %s: %dx%d %s (as %dx%d %s) mips: %d\n", fileName.c_str(), w, h,
               format.toString(), texture->getWidth(), texture->getHeight(), made.toString(),
               levels - 1);
    uploadLevels(reader, *image, made, levels,
                 [this](std::uint64_t n) { addToStatistics(Statistics::IMAGE_BYTES, n); });
  } catch (...) {
    delete image;
    throw;
  }
  return image;
}

} // namespace gr
