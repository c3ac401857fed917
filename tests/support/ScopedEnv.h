#ifndef SUPPORT_SCOPEDENV_H
#define SUPPORT_SCOPEDENV_H

#include <cstdlib>
#include <string>
#include <vector>

namespace support {

// Sets environment variables for one scope (a null value unsets one) and
// puts the old values back at its end, last set first.
class ScopedEnv {
public:
  ScopedEnv() {}
  ScopedEnv(const char* name, const char* value) { set(name, value); }
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->had)
        setenv(it->name.c_str(), it->value.c_str(), 1);
      else
        unsetenv(it->name.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? old : "", old != nullptr});
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  void set(const char* name, const std::string& value) { set(name, value.c_str()); }

private:
  struct Saved {
    std::string name;
    std::string value;
    bool had;
  };
  std::vector<Saved> saved_;
};

} // namespace support

#endif
