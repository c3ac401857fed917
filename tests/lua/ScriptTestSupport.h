#ifndef TESTS_LUA_SCRIPTTESTSUPPORT_H
#define TESTS_LUA_SCRIPTTESTSUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "io/IOException.h"
#include "io/InputStream.h"
#include "io/OutputStream.h"
#include "lang/Format.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "platform/DebugOutput.h"

namespace scripttest {

// A named stream over a byte string; with failAfter >= 0 a read past that
// many bytes throws io::IOException.
class TextInputStream : public io::InputStream {
public:
  TextInputStream(const std::string& name, const std::string& text, int failAfter = -1)
      : name_(name), text_(text), at_(0), failAfter_(failAfter) {}

  int read(void* buffer, int size) override {
    if (failAfter_ >= 0 && at_ + size > failAfter_)
      throw io::IOException(lang::Format("Failed to read {0}", name_.c_str()));
    int n = std::min(size, available());
    std::memcpy(buffer, text_.data() + at_, static_cast<size_t>(n));
    at_ += n;
    return n;
  }
  int skip(int count) override {
    int n = std::max(0, std::min(count, available()));
    at_ += n;
    return n;
  }
  bool setPosition(int, int) override { return false; }
  int available() override { return static_cast<int>(text_.size()) - at_; }
  lang::String toString() const override { return name_.c_str(); }

private:
  std::string name_;
  std::string text_;
  int at_;
  int failAfter_;
};

// Collects what is written; counts the write calls.
class TextOutputStream : public io::OutputStream {
public:
  void write(const void* data, int size) override {
    text.append(static_cast<const char*>(data), static_cast<size_t>(size));
    ++writes;
  }
  lang::String toString() const override { return "memory"; }

  std::string text;
  int writes = 0;
};

inline std::string text(const lang::String& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }

// Runs text as a chunk named name in table's environment.
inline void run(lua::LuaTable& table, const std::string& text, const std::string& name = "test.lua") {
  TextInputStream in(name, text);
  table.compile(in);
}

// The message of the lua::LuaException that f throws, or "(no exception)".
template <class F>
std::string luaError(F f) {
  try {
    f();
  } catch (const lua::LuaException& e) {
    return e.getMessageText().c_str();
  }
  return "(no exception)";
}

// A fresh folder under the system's temporary folder, removed with its files at the end.
class TempDir {
public:
  TempDir() {
    char name[] = "/tmp/treb_lua_XXXXXX";
    path = mkdtemp(name) ? name : "";
  }
  ~TempDir() {
    if (!path.empty())
      std::system(("rm -rf '" + path + "'").c_str());
  }
  std::string file(const std::string& name) const { return path + "/" + name; }

  std::string path;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Output of a shell command (stdin closed); status receives its exit status.
inline std::string shellOutput(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* f = popen((command + " </dev/null 2>&1").c_str(), "r");
  if (!f) {
    if (status)
      *status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    out.append(buf, n);
  int rc = pclose(f);
  if (status)
    *status = rc;
  return out;
}

// Silences the construction log of exceptions while in scope.
class QuietLog {
public:
  QuietLog() : previous_(platform::setDebugOutputHook({&QuietLog::drop, nullptr})) {}
  ~QuietLog() { platform::setDebugOutputHook(previous_); }

private:
  static void drop(void*, const char*) {}
  platform::DebugOutputHook previous_;
};

} // namespace scripttest

#endif
