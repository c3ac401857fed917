#ifndef SUPPORT_HARMFULDATAFILES_H
#define SUPPORT_HARMFULDATAFILES_H

// Per-user files that a run bounded by instructions does not bound: each
// instruction costs the length of its strings.
#include <ctime>
#include <string>

namespace support {

// The CPU seconds of this thread: what a load costs, whatever else runs (a
// loaded machine stretches the wall clock's time, not this).
inline double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The CPU seconds (threadSeconds) a per-user file may take to load or be
// refused: a second, as what its size bounds takes far less; more under the
// sanitizers, whose build runs the large files' compiler several times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const double DATA_FILE_SECONDS = 3.0;
#else
const double DATA_FILE_SECONDS = 1.0;
#endif

// Straight-line doubling of the string s, count times.
inline std::string stringDoubling(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "s=s..s ";
  return text;
}

// text, padded with a comment to size bytes.
inline std::string paddedTo(std::string text, size_t size) {
  text += "\n--";
  text.resize(size, '-');
  return text;
}

// 255 bytes: a 64 MB string compared with itself without end, about 23 ms a
// comparison.
inline std::string comparingFile() {
  return paddedTo("local s=\"0123456789abcdef\" " + stringDoubling(22) + "while not(s<s)do end", 255);
}

// 390 bytes: a 1 GiB string in the table, which loads but cannot be saved.
inline std::string gibStringFile() {
  return paddedTo("local s=\"x\"\n" + stringDoubling(30) + "\nname=s", 390);
}

} // namespace support

#endif
