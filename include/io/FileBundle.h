#ifndef IO_FILEBUNDLE_H
#define IO_FILEBUNDLE_H

#include "io/FileDescriptor.h"
#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace io {

// The table of packed files, keyed by normalised path. The installed bundle
// (setGlobalBundle) is consulted by every io::FileInputStream.
//
// Index text: tokens separated by runs of ',' and '\n' (so empty fields do
// not exist; a '\r' stays in its token), read as records of four: data file,
// file name (both relative to the base folder), offset and size (decimal,
// leading white space and a sign allowed, text behind the digits ignored, no
// digits read as 0, clamped to 32 bits). The text ends at its end or at a 0 byte.
class FileBundle : public lang::Object {
public:
  typedef lang::Hashtable<lang::String, FileDescriptor, lang::Hash<lang::String>> Table;

  FileBundle();
  ~FileBundle() override;

  // Reads the index file indexPath (one read) and adds its records to bundle.
  // Throws the stream's io::IOException, or io::DataCorruptedException
  // "FileBundle corrupted" for an empty index, a short last record or a
  // negative offset or size; records before the fault stay added.
  static void load(const lang::String& baseDirectory, FileBundle* bundle,
                   const lang::String& indexPath);
  // load's work on index text in memory (length bytes).
  static void parse(const lang::String& baseDirectory, FileBundle* bundle, const char* text,
                    int length);

  // Inserts or replaces.
  void add(const lang::String& key, const lang::String& dataFile, int offset, int size);
  bool containsKey(const lang::String& key) const { return files_.containsKey(key); }
  const Table& files() const { return files_; }

  // The installed bundle, not owned; null until one is installed.
  static void setGlobalBundle(FileBundle* bundle);
  static FileBundle* globalBundle();

  // Lookups in the installed bundle; a name it does not list (or no bundle)
  // throws lang::Exception "File not found in bundle".
  static int getOffset(const lang::String& name);
  static int getSize(const lang::String& name);
  static lang::String getDataFile(const lang::String& name);

private:
  Table files_;
};

} // namespace io

#endif
