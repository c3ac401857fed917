// io::getFileType: the kind named by a file name's last three letters.
#include <gtest/gtest.h>

#include "io/FileType.h"

// A name needs at least 5 bytes; then its last three letters are compared without regard to case.
// "photo.jpeg" fails because they are "peg", and "a.png " because the blank shifts them to "ng ".
TEST(FileType, KindsByTheLastThreeLetters) {
  struct Case {
    const char* name;
    int kind;
  } cases[] = {
      {"a.bmp", io::FILETYPE_BMP},          {"a.tga", io::FILETYPE_TGA},
      {"a.jpg", io::FILETYPE_JPG},          {"a.dds", io::FILETYPE_DDS},
      {"a.psd", io::FILETYPE_PSD},          {"a.png", io::FILETYPE_PNG},
      {"a.pcx", io::FILETYPE_PCX},          {"a.pnm", io::FILETYPE_PNM},
      {"a.gif", io::FILETYPE_GIF},          {"a.tif", io::FILETYPE_TIF},
      {"a.ntx", io::FILETYPE_NTX},          {"a.pvr", io::FILETYPE_PVR},
      {"x.wav", io::FILETYPE_WAV},          {"a.mp3", io::FILETYPE_MP3},
      {"a.hgr", io::FILETYPE_HGR},          {"Image.PNG", io::FILETYPE_PNG},
      {"dir/Sound.Mp3", io::FILETYPE_MP3},  {"abpng", io::FILETYPE_PNG},  // no '.' needed
      {"png", io::FILETYPE_NONE},           {".png", io::FILETYPE_NONE},  // under 5 bytes
      {"", io::FILETYPE_NONE},              {"photo.jpeg", io::FILETYPE_NONE},
      {"a.png ", io::FILETYPE_NONE},        {"a.txt", io::FILETYPE_NONE},
      {"a.p\xCEg", io::FILETYPE_NONE},      {"a.PN\x07", io::FILETYPE_NONE},
  };
  // 0xCE and 0x07 differ from 'N' (0x4E) and 'G' (0x47) by one bit each, so a case fold that masks
  // off too many bits would let them pass.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(io::getFileType(c.name), c.kind);
  }
  // Codes are fixed: other code picks readers by number.
  EXPECT_EQ(io::FILETYPE_PNG, 6);
  EXPECT_EQ(io::FILETYPE_WAV, 13);
  EXPECT_EQ(io::FILETYPE_HGR, 15);
}
