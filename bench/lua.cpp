// Calls from Lua into the engine, table writes and saves (time and heap
// peak) from the engine, table
// look-ups and insertions, and the load of a per-user file.
#include <benchmark/benchmark.h>

#include "io/AtomicFileOutputStream.h"
#include "io/InputStream.h"
#include "io/OutputStream.h"
#include "lua/LuaException.h"
#include "lang/Throwable.h"
#include "lua/LuaObject.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "lauxlib.h"
#include "../tests/lua/DataFileShapes.h"
#include "../tests/support/MemoryStreams.h"
#include "support/CountingHeap.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

const int CALLS_PER_RUN = 1000;

class Target : public lua::LuaObject {
public:
  explicit Target(lua::LuaState* state) : lua::LuaObject(state) {
    registerMethod("setValue", this, &Target::setValue);
  }
  void setValue(lang::String name, float value) { sum += value + static_cast<float>(name.length()); }
  float sum = 0;
};

float bareSum = 0;

int bareSetValue(lua_State* L) {
  size_t n;
  lua_tolstring(L, 1, &n);
  bareSum += static_cast<float>(lua_tonumber(L, 2)) + static_cast<float>(n);
  return 0;
}

// Defines run(), which calls setValue CALLS_PER_RUN times, in table t.
void defineLoop(lua::LuaState& state, lua::LuaTable& t) {
  lua_State* L = state.lua();
  luaL_loadstring(L, "function run() for i = 1, 1000 do setValue('sprite', i) end end");
  state.pushTable(&t);
  lua_setfenv(L, -2);
  state.call(0, 0);
}

void BM_TypedAdapterCall(benchmark::State& s) {
  lua::LuaState state;
  Target target(&state);
  defineLoop(state, target);
  for (auto _ : s)
    target.call("run");
  s.SetItemsProcessed(s.iterations() * CALLS_PER_RUN);
  benchmark::DoNotOptimize(target.sum);
}
BENCHMARK(BM_TypedAdapterCall);

void BM_BareCClosureCall(benchmark::State& s) {
  lua::LuaState state;
  lua::LuaTable t(&state);
  lua_State* L = state.lua();
  state.pushTable(&t);
  lua_pushcclosure(L, bareSetValue, 0);
  lua_setfield(L, -2, "setValue");
  lua_pop(L, 1);
  defineLoop(state, t);
  for (auto _ : s)
    t.call("run");
  s.SetItemsProcessed(s.iterations() * CALLS_PER_RUN);
  benchmark::DoNotOptimize(bareSum);
}
BENCHMARK(BM_BareCClosureCall);

// The engine's call of a script function that does nothing: the cost of
// one call from the engine into a script (the frame's callbacks).
void BM_EngineCallsScript(benchmark::State& s) {
  lua::LuaState state;
  lua::LuaTable t(&state);
  lua_State* L = state.lua();
  luaL_loadstring(L, "function noop() end");
  state.pushTable(&t);
  lua_setfenv(L, -2);
  state.call(0, 0);
  for (auto _ : s)
    t.call("noop");
  s.SetItemsProcessed(s.iterations());
}
BENCHMARK(BM_EngineCallsScript);

// A script that resumes a coroutine CALLS_PER_RUN times, through
// coroutine.wrap and through coroutine.resume: the engine's own, which note
// the thread they resume for the stop signals.
void BM_CoroutineResume(benchmark::State& s) {
  lua::LuaState state;
  lua_State* L = state.lua();
  luaL_loadstring(L,
                  "local f = coroutine.wrap(function() while true do coroutine.yield(1) end end)\n"
                  "local co = coroutine.create(function() while true do coroutine.yield(1) end end)\n"
                  "local resume = coroutine.resume\n"
                  "function run() local n = 0 for i = 1, 500 do n = n + f() + select(2, resume(co)) end "
                  "return n end");
  state.call(0, 0);
  for (auto _ : s) {
    lua_getglobal(L, "run");
    state.call(0, 0);
  }
  s.SetItemsProcessed(s.iterations() * CALLS_PER_RUN);
}
BENCHMARK(BM_CoroutineResume);

void BM_SetNumber(benchmark::State& s) {
  lua::LuaState state;
  lua::LuaTable t(&state);
  float x = 0;
  for (auto _ : s)
    t.setNumber("xVel", x += 1);
  s.SetItemsProcessed(s.iterations());
}
BENCHMARK(BM_SetNumber);

// Counts the bytes that the writer gives it.
class CountingStream : public io::OutputStream {
public:
  void write(const void*, int size) override { bytes += size; }
  lang::String toString() const override { return "count"; }
  long long bytes = 0;
};

// The table that the source's global "made" holds.
lua::LuaTable made(lua::LuaState& state, const char* source) {
  lua_State* L = state.lua();
  luaL_loadstring(L, source);
  state.call(0, 0);
  lua_getglobal(L, "made");
  lua::LuaTable t = state.toTable(-1);
  lua_pop(L, 1);
  return t;
}

// Writes t as a file again and again; items entries per write.
void writeRepeatedly(benchmark::State& s, const lua::LuaTable& t, int items) {
  CountingStream out;
  for (auto _ : s)
    t.write(out, 0, false);
  s.SetItemsProcessed(s.iterations() * items);
  s.SetBytesProcessed(out.bytes);
}

// A settings file's shape: a few values and a small table of high scores.
void BM_WriteSettingsTable(benchmark::State& s) {
  lua::LuaState state;
  lua::LuaTable t = made(state, "made = {volume = 0.8, sound = true, music = false, language = "
                                "'en', launches = 12, playtime = 3605.5, best = {}} for i = 1, 30 "
                                "do made.best['level' .. i] = {score = i * 1000, stars = i % 4} end");
  writeRepeatedly(s, t, 37);
}
BENCHMARK(BM_WriteSettingsTable);

// A saved level's shape: objects of a few fields each.
void BM_WriteLevelTable(benchmark::State& s) {
  lua::LuaState state;
  lua::LuaTable t = made(state, "made = {world = {}, theme = 'forest'} for i = 1, 2000 do "
                                "made.world['block' .. i] = {name = 'block' .. i, definition = "
                                "'WoodBox', x = i * 1.5, y = -i / 7, angle = i % 4, owner = 1} end");
  writeRepeatedly(s, t, 2000);
}
BENCHMARK(BM_WriteLevelTable);

// A list too large for one Lua function, written in parts.
void BM_WriteLargeList(benchmark::State& s) {
  lua::LuaState state;
  lua::LuaTable t = made(state, "made = {list = {}} for i = 1, 300000 do made.list[i] = i end");
  writeRepeatedly(s, t, 300000);
}
BENCHMARK(BM_WriteLargeList);

// A save of a large table as the game makes it (saveLuaFile): checked,
// written, loaded back, then put in a file's place. Counters: the text's
// bytes, and the most heap bytes that a save took on top of what was in
// use before it (the table's), in bytes and as a multiple of the text.
void saveRepeatedly(benchmark::State& s, const char* source) {
  lua::LuaState state;
  lua::LuaTable t = made(state, source);
  char folder[] = "/tmp/bench_lua_save.XXXXXX";
  if (!mkdtemp(folder)) {
    s.SkipWithError("no temporary folder");
    return;
  }
  std::string path = std::string(folder) + "/settings.lua";
  size_t extra = 0;
  long long bytes = 0;
  for (auto _ : s) {
    size_t before = heap::inUse();
    heap::takePeak();
    try {
      io::AtomicFileOutputStream out(path.c_str(), io::AtomicFileOutputStream::DATA_FOLDER);
      t.write(out, 0, false);
      out.commit();
    } catch (const lang::Throwable& e) {
      s.SkipWithError(e.getMessageText().c_str());
      break;
    }
    size_t peak = heap::takePeak();
    extra = std::max(extra, peak - before);
    s.PauseTiming();
    FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    bytes = std::ftell(f);
    std::fclose(f);
    s.ResumeTiming();
  }
  std::remove(path.c_str());
  rmdir(folder);
  s.SetBytesProcessed(s.iterations() * bytes);
  s.counters["text"] = static_cast<double>(bytes);
  s.counters["peak_extra"] = static_cast<double>(extra);
  s.counters["extra_per_text"] = bytes ? static_cast<double>(extra) / static_cast<double>(bytes) : 0;
}

// High scores of many levels: about 104 bytes of text each, 10.8 MB and 15 MB.
void BM_SaveRecords(benchmark::State& s) {
  std::string source = "made = {} for i = 1, " + std::to_string(s.range(0)) +
                       " do made['level' .. i] = {score = i * 1000, stars = i % 4, name = "
                       "'level ' .. i, time = i / 7} end";
  saveRepeatedly(s, source.c_str());
}
BENCHMARK(BM_SaveRecords)->Arg(104000)->Arg(120000)->Unit(benchmark::kMillisecond);

// Settings that hold a long list of short texts (written in parts).
void BM_SaveStrings(benchmark::State& s) {
  std::string source = "made = {log = {}} for i = 1, " + std::to_string(s.range(0)) +
                       " do made.log[i] = 'stone ' .. i .. ' hit block ' .. i % 977 end";
  saveRepeatedly(s, source.c_str());
}
BENCHMARK(BM_SaveStrings)->Arg(200000)->Arg(340000)->Unit(benchmark::kMillisecond);

// Look-ups and insertions inside the interpreter: runs the function run()
// that script defines again and again; items operations a run. The keys
// are 1000 strings "key1" ... "key1000" (in the global keys), so that the
// tables' chains are those of ordinary keys.
void runScript(benchmark::State& s, const char* script, int items) {
  lua::LuaState state;
  lua_State* L = state.lua();
  luaL_loadstring(L, "keys = {} for i = 1, 1000 do keys[i] = 'key' .. i end");
  state.call(0, 0);
  luaL_loadstring(L, script);
  state.call(0, 0);
  for (auto _ : s) {
    lua_getglobal(L, "run");
    state.call(0, 0);
  }
  s.SetItemsProcessed(s.iterations() * items);
}

// Fields by name (luaH_getstr): a record's fields and globals, as scripts
// read an object's x, y and angle.
void BM_FieldLookups(benchmark::State& s) {
  runScript(s,
            "local t = {x = 1, y = 2, angle = 3, xVel = 4, yVel = 5, name = 6, sleeping = 7, frozen = 8}\n"
            "function run() local n = 0 for i = 1, 1000 do\n"
            "  n = n + t.x + t.y + t.angle + t.xVel + t.yVel + t.name + t.sleeping + t.frozen\n"
            "end return n end",
            8000);
}
BENCHMARK(BM_FieldLookups);

// Every key of a table of 1000 string keys, and as many that it lacks.
void BM_StringKeyLookups(benchmark::State& s) {
  runScript(s,
            "local t, other = {}, {} for i = 1, 1000 do t[keys[i]] = i other[i] = keys[i] .. 'x' end\n"
            "function run() local n = 0 for i = 1, 1000 do\n"
            "  n = n + t[keys[i]] if t[other[i]] then n = n + 1 end\n"
            "end return n end",
            2000);
}
BENCHMARK(BM_StringKeyLookups);

// Number keys of the hash part: integers beyond the array part
// (luaH_getnum) and fractions (luaH_get).
void BM_NumberKeyLookups(benchmark::State& s) {
  runScript(s,
            "local t = {} for i = 1, 1000 do t[i * 7919] = i t[i + 0.5] = i end\n"
            "function run() local n = 0 for i = 1, 1000 do n = n + t[i * 7919] + t[i + 0.5] end return n end",
            2000);
}
BENCHMARK(BM_NumberKeyLookups);

// A new table filled with 1000 string keys (insertions and resizes).
void BM_TableInserts(benchmark::State& s) {
  runScript(s, "function run() local t = {} for i = 1, 1000 do t[keys[i]] = i end end", 1000);
}
BENCHMARK(BM_TableInserts);

// Short-lived records and strings, as a frame's scripts make them: each
// run allocates 1000 tables and 1000 new strings for the collector to free
// (the interpreter's allocator at its busiest).
void BM_ShortLivedAllocations(benchmark::State& s) {
  runScript(s,
            "function run() local keep for i = 1, 1000 do\n"
            "  keep = {x = i, y = i * 2, name = 'object' .. i}\n"
            "end return keep end",
            2000);
}
BENCHMARK(BM_ShortLivedAllocations);

// Strings pushed by the engine that the interpreter holds already: each
// found in the string table (luaS_newlstr).
void BM_PushKnownStrings(benchmark::State& s) {
  lua::LuaState state;
  lua_State* L = state.lua();
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i)
    names.push_back("sprite" + std::to_string(i));
  lua_createtable(L, 1000, 0);
  for (int i = 0; i < 1000; ++i) {
    lua_pushlstring(L, names[i].data(), names[i].size());
    lua_rawseti(L, -2, i + 1);
  }
  for (auto _ : s) {
    for (const std::string& name : names) {
      lua_pushlstring(L, name.data(), name.size());
      lua_pop(L, 1);
    }
  }
  s.SetItemsProcessed(s.iterations() * 1000);
}
BENCHMARK(BM_PushKnownStrings);

// A high-score file of 2000 levels as the writer writes it (about 110 KB),
// loaded as a per-user file: read, checked, compiled and run.
void BM_LoadPerUserFile(benchmark::State& s) {
  lua::LuaState state;
  lua::LuaTable t = made(state, "made = {} for i = 1, 2000 do made['level' .. i] = "
                                "{score = i * 1000, stars = i % 4, plays = i % 7, name = 'level ' .. i} end");
  support::MemoryOutputStream out;
  t.write(out, 0, false);
  for (auto _ : s) {
    lua::LuaTable back(&state);
    support::MemoryInputStream in("highscores.lua", out.text);
    back.compileData(in);
  }
  s.SetBytesProcessed(s.iterations() * static_cast<long long>(out.text.size()));
}
BENCHMARK(BM_LoadPerUserFile);

// Loads text as a per-user file again and again; a refusal ends the run
// as an error unless refused is true, when it is what is measured.
void loadRepeatedly(benchmark::State& s, const std::string& text, bool refused) {
  lua::LuaState state;
  for (auto _ : s) {
    lua::LuaTable back(&state);
    support::MemoryInputStream in("settings.lua", text);
    try {
      back.compileData(in);
    } catch (const lua::LuaException& e) {
      if (!refused) {
        s.SkipWithError(e.getMessageText().c_str());
        break;
      }
    }
  }
  s.SetBytesProcessed(s.iterations() * static_cast<long long>(text.size()));
}

// Per-user files of ordinary long texts whose bytes that Lua 5.1 hashes
// are alike (log lines, names, long paths, keys with counters of every
// base; datafiles::longTexts), as a list's values (range 1: 0) or as keys
// (1), of range 2 MB: loaded as a per-user file. The time a byte stays
// flat, as keys too: the interpreter's hash keeps them apart.
void BM_LoadLongTexts(benchmark::State& s) {
  const datafiles::LongText& shape = datafiles::longTexts()[static_cast<size_t>(s.range(0))];
  const bool asKeys = s.range(1) != 0;
  s.SetLabel(std::string(shape.what) + (asKeys ? " as keys" : " as values"));
  loadRepeatedly(s, datafiles::longTextsFile(shape, asKeys, static_cast<size_t>(s.range(2)) * 1000000), false);
}
BENCHMARK(BM_LoadLongTexts)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(datafiles::longTexts().size()) - 1, 1),
                   {0, 1},
                   {1, 4, 16}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// Per-user files made to share hash chains (datafiles::craftedFiles, range
// 0), of range 1 KiB: loaded as a per-user file, refused once their steps
// pass what their size allows (or loaded, for the shapes that the hash
// keeps apart). The time of a refusal grows with the size.
void BM_LoadCraftedFile(benchmark::State& s) {
  const datafiles::CraftedFile& shape = datafiles::craftedFiles()[static_cast<size_t>(s.range(0))];
  s.SetLabel(shape.what);
  loadRepeatedly(s, shape.file(static_cast<size_t>(s.range(1)) * 1024), !shape.loads);
}
BENCHMARK(BM_LoadCraftedFile)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(datafiles::craftedFiles().size()) - 1, 1),
                   {64, 256, 1024}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// A save of 80,000 path keys of 182 bytes that differ in a counter deep
// inside (16 MB), and of 30,000 keys of 128 bytes that end in a 4-digit
// hexadecimal counter and a dot (4.5 MB).
void BM_SavePathKeys(benchmark::State& s) {
  saveRepeatedly(s, "made = {t = {}} for i = 0, 79999 do made.t[string.format("
                    "'/home/player/.local/share/trebuchet/levels/custom/the_northern_kingdom/castles/"
                    "tower_%06d/keep/walls/stones_of_the_old_gate_by_masons_and_the_carpenters_of_"
                    "the_old_harbour_town.lua', i)] = true end");
}
BENCHMARK(BM_SavePathKeys)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_SaveHexCounterKeys(benchmark::State& s) {
  saveRepeatedly(s, "made = {t = {}} local prefix = string.rep('saves/kingdom/castle/', 5) .. 'stones_of_the_keep' "
                    "for i = 0, 29999 do made.t[prefix .. string.format('%04x.', i)] = true end");
}
BENCHMARK(BM_SaveHexCounterKeys)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Scripts that build text, run by the engine's interpreter: every string
// they make, the string buffer's partial ones included, is interned.
// setup runs once; run() is what is timed.
void runTextScript(benchmark::State& s, const char* setup, const char* run) {
  lua::LuaState state;
  lua_State* L = state.lua();
  luaL_loadstring(L, setup);
  state.call(0, 0);
  luaL_loadstring(L, (std::string("function run() ") + run + " end").c_str());
  state.call(0, 0);
  for (auto _ : s) {
    lua_getglobal(L, "run");
    state.call(0, 0);
  }
}

// The scripts: what each builds.
const struct TextScript {
  const char* name;
  const char* setup;
  const char* run;
} TEXT_SCRIPTS[] = {
    // A 128 KB string built one byte at a time.
    {"BM_ConcatBytes", "", "local s = '' for i = 1, 131072 do s = s .. 'x' end"},
    // A 500 KB string built from 100-byte pieces: 5,000 concatenations.
    {"BM_ConcatPieces", "piece = string.rep('y', 100)", "local s = '' for i = 1, 5000 do s = s .. piece end"},
    // string.rep to 1 MB, 100 times.
    {"BM_RepeatMegabyte", "", "for i = 1, 100 do local s = string.rep('z', 1048576) end"},
    // table.concat of 100,000 pieces, 5 times.
    {"BM_ConcatTable", "pieces = {} for i = 1, 100000 do pieces[i] = 'piece ' .. i end",
     "for k = 1, 5 do local s = table.concat(pieces) end"},
    // string.format of 200,000 distinct 40-byte strings, each dropped.
    {"BM_FormatLines", "",
     "for i = 1, 200000 do local s = string.format('%06d: %33s', i, 'a stone hit the wall') end"},
    // gsub over 1 MB.
    {"BM_SubstituteMegabyte", "text = string.rep('a stone hit the castle wall. ', 36158)",
     "local s = text:gsub('stone', 'rock')"},
    // 200,000 strings "item %035d", kept in a list: strings of 40 bytes
    // that differ in a counter at the end.
    {"BM_FormatCountedItems", "",
     "local t = {} for i = 1, 200000 do t[i] = string.format('item %035d', i) end"},
};

const bool textScriptsRegistered = [] {
  for (const TextScript& t : TEXT_SCRIPTS)
    benchmark::RegisterBenchmark(t.name, [t](benchmark::State& s) { runTextScript(s, t.setup, t.run); })
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();
  return true;
}();

} // namespace
