/*
 * Runs Lua in the host's table and turns a thrown lang::Throwable into its message; eval is built
 * on run.
 */
#include "GameFixture.h"

#include "io/ByteArrayInputStream.h"
#include "lang/Throwable.h"

namespace apptest {

std::string GameFixture::run(const std::string& source) {
  try {
    io::ByteArrayInputStream in(source.data(), static_cast<int>(source.size()));
    host().compile(in);
    return "";
  } catch (const lang::Throwable& e) {
    return e.getMessage().format().c_str();
  }
}

std::string GameFixture::eval(const std::string& expression) {
  // The result passes through the variable evaluated in the host's table, overwriting its earlier
  // value.
  std::string error = run("evaluated = _G.tostring(" + expression + ")");
  return error.empty() ? host().getString("evaluated").c_str() : "error: " + error;
}

} // namespace apptest
