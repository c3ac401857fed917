/*
 * Holds the one Shell that the platform functions share, built on first use.
 */
#include "framework/win32/Shell.h"


namespace framework {

Shell& shell() {
  static Shell s_shell;
  return s_shell;
}

} // namespace framework
