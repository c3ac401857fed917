/*
 * Checks reading audio clips from memory and from files, and through a stream buffer. A clip holds
 * the data and its format, while the place reached is kept in an AudioClipCursor passed to each
 * read, so one clip can serve several readers. AudioStreamBuffer ties a clip and a cursor to a
 * ring of a given size and refills it as it is read. Failures are expected as IOException.
 */
#include "audio/AudioClip.h"
#include "audio/AudioClipCursor.h"
#include "audio/AudioMixer.h"
#include "audio/AudioReader.h"
#include "audio/AudioStreamBuffer.h"
#include "io/ByteArrayInputStream.h"
#include "io/IOException.h"
#include "lang/Ptr.h"

#include "AudioTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using audio::AudioClip;
using audio::AudioClipCursor;
using audio::AudioFormat;
using audio::AudioReader;
using lang::Ptr;

namespace {

// Adding i / 256 keeps the bytes from repeating every 256: byte 0 is 0 but byte 256 is 1. A read
// from the wrong place therefore shows up even when it is off by a whole 256.
std::string pattern(int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += static_cast<char>(i * 13 + i / 256);
  return s;
}

std::string messageOf(const lang::Exception& e) { return e.getMessageText().c_str(); }

} // namespace

TEST(AudioClip, MemoryClipReportsItsFormatAndReadsAtEachCursor) {
  const std::string data = pattern(1000);
  Ptr<AudioClip> clip = new AudioClip(nullptr, data.data(), 1000, AudioFormat(2, 16, 22050));
  EXPECT_EQ(1, clip->getFormatTag());
  EXPECT_EQ(2, clip->getChannels());
  EXPECT_EQ(16, clip->getBitsPerSample());
  EXPECT_EQ(22050, clip->getSamplesPerSecond());
  EXPECT_EQ(4, clip->getBlockAlign());
  // 22050 frames a second of 4 bytes each, 2 channels of 2 bytes.
  EXPECT_EQ(88200, clip->getBytesPerSecond());
  EXPECT_EQ(1000, clip->getDataLength());

  // Two cursors keep their own places in one clip.
  Ptr<AudioClipCursor> a = new AudioClipCursor(), b = new AudioClipCursor();
  char buffer[700];
  EXPECT_EQ(600, clip->read(buffer, 600, a));
  EXPECT_EQ(data.substr(0, 600), std::string(buffer, 600));
  EXPECT_EQ(100, clip->read(buffer, 100, b));
  EXPECT_EQ(data.substr(0, 100), std::string(buffer, 100));
  EXPECT_EQ(400, clip->read(buffer, 700, a)); // the end lies within this read
  EXPECT_EQ(data.substr(600), std::string(buffer, 400));
  EXPECT_EQ(1000, a->position);
  // At the end a read returns 0 and leaves the cursor where it is.
  EXPECT_EQ(0, clip->read(buffer, 700, a));
  EXPECT_EQ(1000, a->position);
  // Cursor b goes on from byte 100, although a has run to the end in the meantime.
  EXPECT_EQ(200, clip->read(buffer, 200, b));
  EXPECT_EQ(data.substr(100, 200), std::string(buffer, 200));
  a->rewind();
  EXPECT_EQ(0, a->position);
  EXPECT_EQ(0, a->reserved);
  EXPECT_EQ(10, clip->read(buffer, 10, a));
  EXPECT_EQ(data.substr(0, 10), std::string(buffer, 10));
}

// The file kind of the name picks the reader: unknown endings and short
// names are headerless PCM of an all-zero format, other kinds are refused.
TEST(AudioClip, FileKindsByName) {
  audiotest::TempFolder folder;
  const std::string data = pattern(333);
  const struct {
    const char* name;
    bool accepted;
  } files[] = {{"sound.ogg", true}, {"abc", true}, {"a.wv", true}, {"sound.raw", true},
               {"picture.png", false}, {"texture.ntx", false}, {"sheet.bmp", false}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    // Every file gets the same bytes, so only its name can decide whether it is accepted.
    folder.write(f.name, data);
    const std::string path = folder / f.name;
    if (!f.accepted) {
      try {
        Ptr<AudioClip> clip = new AudioClip(nullptr, lang::String(path.c_str()));
        ADD_FAILURE() << "accepted";
      } catch (const io::IOException& e) {
        EXPECT_EQ("Unsupported audio file format while reading " + path, messageOf(e));
      }
      continue;
    }
    Ptr<AudioClip> clip = new AudioClip(nullptr, lang::String(path.c_str()));
    EXPECT_EQ(1, clip->getFormatTag());
    EXPECT_EQ(0, clip->getChannels());
    EXPECT_EQ(0, clip->getBitsPerSample());
    EXPECT_EQ(0, clip->getSamplesPerSecond());
    EXPECT_EQ(0, clip->getBlockAlign());
    EXPECT_EQ(333, clip->getDataLength());
    EXPECT_EQ(AudioReader::KIND_WAV, clip->reader()->getKind());
    Ptr<AudioClipCursor> cursor = new AudioClipCursor();
    // Larger than the file, so the read must stop at 333 bytes and report that count.
    std::vector<char> buffer(400);
    ASSERT_EQ(333, clip->read(buffer.data(), 400, cursor));
    EXPECT_EQ(data, std::string(buffer.data(), 333));
  }
  EXPECT_THROW(new AudioClip(nullptr, lang::String((folder / "missing.wav").c_str())), io::IOException);
}

TEST(AudioReader, RefusesUnknownKinds) {
  for (int kind : {-1, 1, 6, 12, 15, 99}) {
    Ptr<io::InputStream> stream = new io::ByteArrayInputStream("abcd", 4);
    try {
      Ptr<AudioReader> reader = new AudioReader(stream, kind);
      ADD_FAILURE() << "kind " << kind << " accepted";
    } catch (const io::IOException& e) {
      // Position 0 means that the message starts with this text; what follows it is left open.
      EXPECT_EQ(0u, messageOf(e).find("Unsupported audio file format while reading ")) << messageOf(e);
    }
  }
}

// A ring smaller than the reads still hands out the clip's bytes in order.
TEST(AudioStreamBuffer, DeliversTheClipThroughASmallRing) {
  const std::string data = pattern(1000);
  Ptr<AudioClip> clip = new AudioClip(nullptr, data.data(), 1000, AudioFormat(1, 8, 8000));
  // The sizes run from a single byte, through one just short of the clip's 1000, to one that holds
  // the whole clip at once.
  for (int ring : {1, 7, 64, 999, 4096}) {
    SCOPED_TRACE(ring);
    Ptr<AudioClipCursor> cursor = new AudioClipCursor();
    Ptr<audio::AudioStreamBuffer> buffer = new audio::AudioStreamBuffer(clip, cursor, ring);
    std::string got;
    char piece[150];
    // The lengths asked for vary from 1 to 149, which fits piece, so reads and the ring's wrap
    // fall at changing places. When reads are filled completely they start with 1, 2, 4 and 8
    // bytes. A shorter read is fine, since n bytes are appended, but 0 ends the loop.
    for (int n; (n = buffer->read(piece, 1 + static_cast<int>(got.size() % 149))) > 0;)
      got.append(piece, static_cast<size_t>(n));
    EXPECT_EQ(data, got);
    EXPECT_EQ(1000, cursor->position);
    EXPECT_FALSE(buffer->ended()); // read clears the end flag it ran into
    // The cursor is at the clip's end, so this fill adds nothing and only sets the end flag again.
    buffer->fill();
    EXPECT_TRUE(buffer->ended());
    EXPECT_EQ(0, buffer->buffered());
  }
}
