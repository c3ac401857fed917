// Bundle index text as it arrives in bundleIndex.idx: tokenising, number
// reading and path normalisation of every record.
#include <cstdint>
#include <cstdlib>

#include "support/Fuzz.h"
#include "io/FileBundle.h"
#include "io/IOException.h"
#include "io/PathName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLogs();
  if (size > 1 << 16)
    return 0;
  io::FileBundle bundle;
  bool complete = true;
  try {
    io::FileBundle::parse("data", &bundle, reinterpret_cast<const char*>(data), int(size));
  } catch (const io::IOException&) {
    // Corrupted index or a path over the length limits.
    complete = false;
  }
  // Four tokens of at least one byte each and three separators per record.
  fuzz::check(bundle.files().size() <= int(size + 1) / 8);
  fuzz::check(complete ? bundle.files().size() >= 1 : true);
  for (io::FileBundle::Table::ConstIterator it(bundle.files()); it.next();) {
    fuzz::check(it.value().offset >= 0 && it.value().size >= 0);
    // Keys are normalised: normalising again changes nothing.
    for (const lang::String* path : {&it.key(), &it.value().dataFile}) {
      if (path->length() > 120)
        continue;
      fuzz::check(*path == io::PathName(*path).path());
    }
  }
  return 0;
}
