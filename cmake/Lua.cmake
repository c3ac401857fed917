# Lua 5.1 from Debian's source package, compiled as C++ so that script errors are
# C++ exceptions and pcall catches the engine's exceptions too, with 32-bit float
# numbers. The configuration is applied to a copy of the sources made in a staging
# folder of the build tree, then synchronised into the folder that is compiled, so
# that configuring again rebuilds nothing unless a file really changed.

treb_find_source(LUA_SOURCE_DIR "lua5.1-*" "src/lua.h")
set(LUA_BUILD_DIR "${CMAKE_BINARY_DIR}/deps/lua")
set(LUA_STAGE_DIR "${CMAKE_BINARY_DIR}/deps/lua.stage")

file(GLOB lua_files "${LUA_SOURCE_DIR}/src/*.[ch]")
file(REMOVE_RECURSE "${LUA_STAGE_DIR}")
file(COPY ${lua_files} DESTINATION "${LUA_STAGE_DIR}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${LUA_SOURCE_DIR}/src/luaconf.h" "${LUA_SOURCE_DIR}/src/lmathlib.c")

# Debian's luaconf.h names a header that its own build generates.
file(WRITE "${LUA_STAGE_DIR}/lua5.1-deb-multiarch.h"
     "#define DEB_HOST_MULTIARCH \"${CMAKE_LIBRARY_ARCHITECTURE}\"\n")

set(luaconf "${LUA_STAGE_DIR}/luaconf.h")
treb_replace("${luaconf}" "#define LUA_NUMBER_DOUBLE\n" "")
treb_replace_define("${luaconf}" LUA_NUMBER "float")
treb_replace_define("${luaconf}" LUA_NUMBER_SCAN "\"%f\"")
treb_replace_define("${luaconf}" LUA_NUMBER_FMT "\"%.6g\"")

# Indexing a table: an entry that is there (for an integer key, one in the
# array part) is taken inline; the rest, nil and metamethods included, goes
# through luaV_gettable as before.
treb_replace("${LUA_STAGE_DIR}/lvm.c" [[
      case OP_GETTABLE: {
        Protect(luaV_gettable(L, RB(i), RKC(i), ra));
        continue;
      }]] [[
      case OP_GETTABLE: {
        TValue *rb = RB(i);
        TValue *rc = RKC(i);
        if (ttistable(rb)) {
          Table *h = hvalue(rb);
          const TValue *res = NULL;
          if (ttisnumber(rc)) {
            int k;
            lua_number2int(k, nvalue(rc));
            if (luai_numeq(cast_num(k), nvalue(rc)) &&
                cast(unsigned int, k - 1) < cast(unsigned int, h->sizearray))
              res = &h->array[k - 1];
          }
          if (res == NULL)
            res = luaH_get(h, rc);
          if (!ttisnil(res)) {
            setobj2s(L, ra, res);
            continue;
          }
        }
        Protect(luaV_gettable(L, rb, rc, ra));
        continue;
      }]])

# Steps along collision chains: every move from one node of a chain to the
# next one in the string table (luaS_newlstr) and in the tables (the look-ups
# luaH_getstr, luaH_getnum and luaH_get, the compiler's constant table among
# them, the insertion's search for a node's predecessor in newkey, and
# luaH_next's search for its key), counted per thread. Strings of one length
# that differ only in bytes that the hash skips, and numbers of one residue,
# share one chain, and then each look-up walks all of them: the engine bounds
# the steps that a per-user file may cost (lua::LuaState::compile). Hashes,
# chains and the order of traversal stay those of Lua 5.1; the count grows
# only on a step to a next node, which a look-up that finds its key in the
# first node never takes.
treb_replace("${luaconf}" [[
** without modifying the main part of the file.
*/
]] [[
** without modifying the main part of the file.
*/

/* Steps along hash collision chains taken by this thread so far. */
extern __thread unsigned long long luai_chainsteps
  __attribute__((tls_model("initial-exec")));
/* Counts one step; true, so that it can end a loop's condition. Through a
** volatile access, so that the count is read and written on a step only,
** not kept in a register from the start of each look-up. */
#define luai_chainstep() \
  (++*(volatile unsigned long long *)&luai_chainsteps, 1)
]])
treb_replace("${LUA_STAGE_DIR}/ltable.c" [[
#include "ltable.h"
]] [[
#include "ltable.h"


__thread unsigned long long luai_chainsteps
  __attribute__((tls_model("initial-exec"))) = 0;
]])
treb_replace("${LUA_STAGE_DIR}/lstring.c" [[
       o != NULL;
       o = o->gch.next) {]] [[
       o != NULL;
       o = o->gch.next, (o != NULL && luai_chainstep())) {]])
# The look-ups' chain walks (luaH_getnum, luaH_getstr, luaH_get's general
# case, and findindex for luaH_next), at their three depths of indent; none
# may be left uncounted.
foreach(indent IN ITEMS "  " "    " "      ")
  treb_replace("${LUA_STAGE_DIR}/ltable.c" "${indent}  else n = gnext(n);\n${indent}} while (n);"
               "${indent}  else n = gnext(n);\n${indent}} while (n && luai_chainstep());")
endforeach()
file(READ "${LUA_STAGE_DIR}/ltable.c" ltable)
string(FIND "${ltable}" "} while (n);" uncounted)
if(NOT uncounted EQUAL -1)
  message(FATAL_ERROR "${LUA_STAGE_DIR}/ltable.c: a chain walk is left uncounted")
endif()
# newkey: the colliding node's predecessor.
treb_replace("${LUA_STAGE_DIR}/ltable.c" [[
      while (gnext(othern) != mp) othern = gnext(othern);  /* find previous */]] [[
      while (gnext(othern) != mp) {  /* find previous */
        othern = gnext(othern);
        luai_chainstep();
      }]])

# A resize puts each key back where luaH_set would, without looking it up
# first: each is there once, so the look-up could only miss. The nodes, and
# so the order of traversal, are the same; but a resize that makes its keys
# share one chain (numbers of one residue for the new size only) no longer
# walks that chain for each of them, which took a time that grew with the
# square of the keys within one instruction.
treb_replace("${LUA_STAGE_DIR}/ltable.c" [[
static void resize (lua_State *L, Table *t, int nasize, int nhsize) {]] [[
static TValue *newkey (lua_State *L, Table *t, const TValue *key);

/* luaH_set of a key that t does not hold: the slot it gets. */
static TValue *setabsent (lua_State *L, Table *t, const TValue *key) {
  int k = arrayindex(key);
  if (0 < k && k <= t->sizearray)
    return &t->array[k-1];
  return newkey(L, t, key);
}


static void resize (lua_State *L, Table *t, int nasize, int nhsize) {]])
treb_replace("${LUA_STAGE_DIR}/ltable.c" [[
      if (!ttisnil(&t->array[i]))
        setobjt2t(L, luaH_setnum(L, t, i+1), &t->array[i]);]] [[
      if (!ttisnil(&t->array[i])) {
        TValue k;
        setnvalue(&k, cast_num(i+1));
        setobjt2t(L, setabsent(L, t, &k), &t->array[i]);
      }]])
treb_replace("${LUA_STAGE_DIR}/ltable.c" [[
      setobjt2t(L, luaH_set(L, t, key2tval(old)), gval(old));]] [[
      setobjt2t(L, setabsent(L, t, key2tval(old)), gval(old));]])

treb_sync_folder("${LUA_STAGE_DIR}" "${LUA_BUILD_DIR}")

set(lua_sources)
foreach(f IN ITEMS lapi lcode ldebug ldo ldump lfunc lgc llex lmem lobject lopcodes
                   lparser lstate lstring ltable ltm lundump lvm lzio
                   lauxlib lbaselib ldblib liolib lmathlib loslib ltablib lstrlib
                   loadlib linit)
  list(APPEND lua_sources "${LUA_BUILD_DIR}/${f}.c")
endforeach()
set_source_files_properties(${lua_sources} PROPERTIES LANGUAGE CXX)
# math.random and math.randomseed share the engine's run-time generator.
set_source_files_properties("${LUA_BUILD_DIR}/lmathlib.c" PROPERTIES
  COMPILE_OPTIONS "-include;${CMAKE_SOURCE_DIR}/deps/lua/crt_rand.h")

add_library(lua51 STATIC ${lua_sources})
target_include_directories(lua51 PUBLIC "${LUA_BUILD_DIR}")
target_include_directories(lua51 PRIVATE "${CMAKE_SOURCE_DIR}/include")
target_compile_definitions(lua51 PUBLIC LUA_USE_LINUX)
# The interpreter's integer arithmetic relies on wrap-around (luaH_getnum
# computes key - 1 for any int key); -fwrapv makes that defined.
target_compile_options(lua51 PRIVATE -w -x c++ -fwrapv)
# The interpreter turns out-of-range floats into ints as the hardware does
# (lua_number2int on huge numbers); clang's sanitizer reports that as
# undefined, in TREB_SANITIZE builds and in any other with its checks.
target_compile_options(lua51 PRIVATE -fno-sanitize=float-cast-overflow)
target_link_libraries(lua51 PUBLIC ${CMAKE_DL_LIBS} m)

# trebuchet-luac: Lua's own compiler on the same configured sources, so that
# its chunks carry the engine's 32-bit float numbers (the header of a chunk
# names the size of lua_Number: a stock luac5.1's chunks, written for
# doubles, are refused as "bad header in precompiled chunk").
set(luac_sources "${LUA_BUILD_DIR}/luac.c" "${LUA_BUILD_DIR}/print.c")
set_source_files_properties(${luac_sources} PROPERTIES LANGUAGE CXX)
add_executable(trebuchet-luac ${luac_sources})
target_compile_options(trebuchet-luac PRIVATE -w -x c++ -fwrapv -fno-sanitize=float-cast-overflow)
target_link_libraries(trebuchet-luac PRIVATE lua51)
