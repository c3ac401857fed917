# Lua 5.1 from Debian's source package, compiled as C++ so that script errors are
# C++ exceptions and pcall catches the engine's exceptions too, with 32-bit float
# numbers. The patches and the configuration are applied to a copy of the
# sources made in a staging folder of the build tree, then synchronised into
# the folder that is compiled, so that configuring again rebuilds nothing
# unless a file really changed.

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

# The interpreter's own changes, one concern a unified diff (cmake/lua/),
# applied in this order; each says what it changes and why.
treb_apply_patches("${LUA_STAGE_DIR}"
  "${CMAKE_SOURCE_DIR}/cmake/lua/index-inline.patch"
  "${CMAKE_SOURCE_DIR}/cmake/lua/chain-steps.patch"
  "${CMAKE_SOURCE_DIR}/cmake/lua/resize-without-lookup.patch"
  "${CMAKE_SOURCE_DIR}/cmake/lua/string-table-hash.patch"
  "${CMAKE_SOURCE_DIR}/cmake/lua/resume-notes.patch"
  "${CMAKE_SOURCE_DIR}/cmake/lua/string-shrink-refused.patch")
# Every chain walk of the tables is counted; none may be left out.
file(READ "${LUA_STAGE_DIR}/ltable.c" ltable)
string(FIND "${ltable}" "} while (n);" uncounted)
if(NOT uncounted EQUAL -1)
  message(FATAL_ERROR "${LUA_STAGE_DIR}/ltable.c: a chain walk is left uncounted")
endif()

# 32-bit float numbers.
set(luaconf "${LUA_STAGE_DIR}/luaconf.h")
treb_replace("${luaconf}" "#define LUA_NUMBER_DOUBLE\n" "")
treb_replace_define("${luaconf}" LUA_NUMBER "float")
treb_replace_define("${luaconf}" LUA_NUMBER_SCAN "\"%f\"")
treb_replace_define("${luaconf}" LUA_NUMBER_FMT "\"%.6g\"")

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
