/*
 * Tells a file's kind from the last three characters of its name, whatever their case.
 */
#include "io/FileType.h"

#include <cstring>

namespace io {

int getFileType(const lang::String& fileName) {
  // Index = kind.
  static const char kEndings[][4] = {"",    "bmp", "tga", "jpg", "dds", "psd",
                                     "png", "pcx", "pnm", "gif", "tif", "ntx",
                                     "pvr", "wav", "mp3", "hgr"};
  int n = fileName.length();
  // The shortest name with a kind has one character, a dot and three letters, such as "a.bmp".
  if (n < 5)
    return FILETYPE_NONE;
  char ending[4];
  for (int i = 0; i < 3; ++i) {
    char c = fileName[n - 3 + i];
    ending[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  ending[3] = 0;
  // The index is returned as the kind, so table order and constants must change together.
  for (int kind = FILETYPE_BMP; kind <= FILETYPE_HGR; ++kind)
    if (std::memcmp(ending, kEndings[kind], 4) == 0)
      return kind;
  return FILETYPE_NONE;
}

} // namespace io
