#ifndef SUPPORT_LUADUMP_H
#define SUPPORT_LUADUMP_H

// A table's data as text that the engine's interpreter and Debian's stock
// lua5.1 both give for the same data (the one computes in floats, the other
// in doubles), for tests and fuzz targets that compare the two; and a stock
// lua5.1 kept running to load chunks into tables and dump them.
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "support/MemoryStreams.h"

extern char** environ;

namespace support {

// Defines dump(t): lines "key key ... = value" for every field of a table,
// nested keys first; strings as hex, numbers with 17 digits. Runs in both
// interpreters.
const char kLuaDump[] = R"(
local hex = {}
for b = 0, 255 do hex[string.char(b)] = string.format('%02x', b) end
local function enc(x)
  local t = type(x)
  if t == 'string' then
    return 'S' .. string.gsub(x, '.', hex)
  elseif t == 'number' then
    return 'N' .. string.format('%.17g', x)
  end
  return t .. ':' .. tostring(x)
end
-- Lines are put together from pieces by one concat at the end: building
-- each line as a string would intern 300,000 long strings whose sampled
-- hashes collide, which makes the dump quadratic.
local function walk(t, path, out)
  for k, v in pairs(t) do
    local key = enc(k) .. ' '
    for i = 1, #path do out[#out + 1] = path[i] end
    out[#out + 1] = key
    if type(v) == 'table' then
      out[#out + 1] = '= {}\n'
      path[#path + 1] = key
      walk(v, path, out)
      path[#path] = nil
    else
      out[#out + 1] = '= '
      out[#out + 1] = enc(v)
      out[#out + 1] = '\n'
    end
  end
end
function dump(t)
  local out = {}
  walk(t, {}, out)
  return table.concat(out)
end
)";

// The dump with its numbers narrowed to floats, its lines sorted.
inline std::string canonicalDump(const std::string& dump) {
  std::vector<std::string> lines;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string out;
    for (std::string w; words >> w;) {
      if (w[0] == 'N') {
        float f = static_cast<float>(std::strtod(w.c_str() + 1, nullptr));
        char text[40];
        std::snprintf(text, sizeof text, "N%.9g", std::isnan(f) ? NAN : static_cast<double>(f));
        w = std::isnan(f) ? "Nnan" : text;
      }
      out += w + " ";
    }
    lines.push_back(out);
  }
  std::sort(lines.begin(), lines.end());
  std::string all;
  for (const std::string& l : lines)
    all += l + "\n";
  return all;
}

// The canonical dump of a table of the engine's interpreter (dump() is
// defined in its globals on first use).
inline std::string luaDumpOf(lua::LuaState& state, const lua::LuaTable& t) {
  lua::LuaStackRestore restore(state.lua());
  lua_getglobal(state.lua(), "dump");
  bool defined = lua_isfunction(state.lua(), -1);
  lua_pop(state.lua(), 1);
  if (!defined) {
    support::MemoryInputStream in("dump.lua", kLuaDump);
    state.compile(nullptr, in, in.available(), "dump.lua");
  }
  state.globals().pushValue("dump");
  state.pushTable(&t);
  state.call(1, 1);
  return canonicalDump(state.toString(-1));
}

// A stock lua5.1 in a process of its own, which loads chunks sent to it as
// files into empty tables and answers with their dumps.
class StockLua {
public:
  StockLua() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    for (int fd : {in[0], in[1], out[0], out[1]})
      posix_spawn_file_actions_addclose(&actions, fd);
    std::string script = std::string(kLuaDump) + kServe;
    char* argv[] = {const_cast<char*>("lua5.1"), const_cast<char*>("-e"), &script[0], nullptr};
    if (posix_spawnp(&pid_, "lua5.1", &actions, nullptr, argv, environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    // A stock lua5.1 that ended answers nothing, it does not end this process.
    std::signal(SIGPIPE, SIG_IGN);
    to_ = fdopen(in[1], "w");
    from_ = fdopen(out[0], "r");
  }
  ~StockLua() {
    if (to_)
      std::fclose(to_);
    if (from_)
      std::fclose(from_);
    if (pid_ > 0)
      waitpid(pid_, nullptr, 0);
  }
  StockLua(const StockLua&) = delete;
  StockLua& operator=(const StockLua&) = delete;

  // Loads the chunk (as loadfile would a file) into an empty table and runs
  // it: true with the table's dump in answer, false with the error (or
  // "no lua5.1" when it does not run).
  bool load(const std::string& chunk, std::string& answer) {
    answer = "no lua5.1";
    if (pid_ <= 0 || !to_ || !from_)
      return false;
    std::fprintf(to_, "%zu\n", chunk.size());
    std::fwrite(chunk.data(), 1, chunk.size(), to_);
    if (std::fflush(to_) != 0)
      return false;
    size_t n = 0;
    if (std::fscanf(from_, "%zu", &n) != 1 || std::fgetc(from_) != '\n')
      return false;
    answer.assign(n, '\0');
    if (n > 0 && std::fread(&answer[0], 1, n, from_) != n)
      return false;
    bool ok = answer.compare(0, 3, "ok\n") == 0;
    answer.erase(0, answer.find('\n') + 1);
    return ok;
  }

private:
  static constexpr const char* kServe = R"(
io.stdout:setvbuf('full')
while true do
  local n = io.read('*n')
  if not n then break end
  io.read(1)
  local chunk = n > 0 and io.read(n) or ''
  local f, err = loadstring(chunk, '=data.lua')
  local answer
  if f then
    local t = {}
    setfenv(f, t)
    local ok, e = pcall(f)
    answer = ok and 'ok\n' .. dump(t) or 'error\n' .. tostring(e)
  else
    answer = 'error\n' .. err
  end
  io.write(#answer, '\n', answer)
  io.flush()
end
)";

  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
};

} // namespace support

#endif
