# Helpers shared by the engine's component libraries.

set(TREB_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# treb_component(<name> [SOURCES <globs>...] [DEPENDS <targets>...])
# A static library from source/<name>/**.cpp (or from the given globs, relative
# to source/) with include/ as its public header root.
function(treb_component name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  if(ARG_SOURCES)
    list(TRANSFORM ARG_SOURCES PREPEND "${CMAKE_SOURCE_DIR}/source/")
    file(GLOB sources CONFIGURE_DEPENDS ${ARG_SOURCES})
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         "${CMAKE_SOURCE_DIR}/source/${name}/*.cpp")
  endif()
  if(NOT sources)
    # A component of headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}/include")
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/include")
  target_compile_options(${name} PRIVATE ${TREB_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# treb_replace(<file> <old> <new>)
# Rewrites one exact text in a generated copy of a third-party file; fails the
# configuration when the text is missing, so a changed upstream file is noticed.
function(treb_replace file old new)
  file(READ "${file}" text)
  string(FIND "${text}" "${old}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file}: expected text not found:\n${old}")
  endif()
  string(REPLACE "${old}" "${new}" text "${text}")
  file(WRITE "${file}" "${text}")
endfunction()

# treb_apply_patches(<folder> <patch>...)
# Applies unified diffs, in order, to a generated copy of third-party sources
# (paths below <folder>, one leading component stripped). Each must apply
# exactly, without offset or fuzz: one that does not fails the configuration
# with patch's report, so that a changed upstream file is noticed. Editing a
# patch configures again.
function(treb_apply_patches folder)
  find_program(TREB_PATCH_PROGRAM patch REQUIRED)
  foreach(p IN LISTS ARGN)
    execute_process(COMMAND "${TREB_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0
                            --no-backup-if-mismatch --reject-file=- -d "${folder}" -i "${p}"
                    RESULT_VARIABLE failed OUTPUT_VARIABLE report ERROR_VARIABLE report)
    if(failed OR report MATCHES "offset|fuzz")
      message(FATAL_ERROR "${p} does not apply to ${folder}:\n${report}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${p}")
  endforeach()
endfunction()

# treb_find_source(<var> <glob> <marker>): the unpacked source package folder.
function(treb_find_source var pattern marker)
  file(GLOB dirs LIST_DIRECTORIES true "${TREB_DEPS_DIR}/${pattern}")
  foreach(dir IN LISTS dirs)
    if(EXISTS "${dir}/${marker}")
      set(${var} "${dir}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "No ${pattern} source in ${TREB_DEPS_DIR}: run scripts/setup first")
endfunction()

# treb_replace_define(<file> <macro> <value>)
# Gives one '#define <macro> ...' line of a generated copy a new value.
function(treb_replace_define file macro value)
  file(READ "${file}" text)
  set(pattern "#define[ \t]+${macro}[ \t][^\n]*")
  string(REGEX MATCHALL "${pattern}" hits "${text}")
  list(LENGTH hits n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "${file}: expected one definition of ${macro}, found ${n}")
  endif()
  string(REGEX REPLACE "${pattern}" "#define ${macro} ${value}" text "${text}")
  file(WRITE "${file}" "${text}")
endfunction()

# treb_sync_folder(<from> <to>)
# Makes <to> a copy of the files in <from>, writing only those whose content
# differs and removing those <from> no longer has. A configuration that
# changes nothing therefore leaves every file in <to>, and its time, alone.
function(treb_sync_folder from to)
  file(GLOB_RECURSE wanted RELATIVE "${from}" "${from}/*")
  file(GLOB_RECURSE present RELATIVE "${to}" "${to}/*")
  foreach(f IN LISTS present)
    if(NOT f IN_LIST wanted)
      file(REMOVE "${to}/${f}")
    endif()
  endforeach()
  foreach(f IN LISTS wanted)
    get_filename_component(dir "${to}/${f}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(COPY_FILE "${from}/${f}" "${to}/${f}" ONLY_IF_DIFFERENT)
  endforeach()
endfunction()
