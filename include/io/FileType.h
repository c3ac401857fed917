#ifndef IO_FILETYPE_H
#define IO_FILETYPE_H

#include "lang/String.h"

namespace io {

// File kinds, by a file name's last three letters.
enum FileType {
  FILETYPE_NONE = 0,
  FILETYPE_BMP = 1,
  FILETYPE_TGA = 2,
  FILETYPE_JPG = 3,
  FILETYPE_DDS = 4,
  FILETYPE_PSD = 5,
  FILETYPE_PNG = 6,
  FILETYPE_PCX = 7,
  FILETYPE_PNM = 8,
  FILETYPE_GIF = 9,
  FILETYPE_TIF = 10,
  FILETYPE_NTX = 11,
  FILETYPE_PVR = 12,
  FILETYPE_WAV = 13,
  FILETYPE_MP3 = 14,
  FILETYPE_HGR = 15,
};

// The kind named by the last three bytes of fileName, ASCII case ignored;
// FILETYPE_NONE for names shorter than 5 bytes and for unknown endings. No
// '.' is needed in front, and four-letter endings such as "jpeg" are unknown.
int getFileType(const lang::String& fileName);

} // namespace io

#endif
