# Box2D from Debian's source package with the game's physics settings: linear slop
# 0.05 (polygon radius 0.1), linear sleep tolerance 0.1, time to sleep 0.25 s and a
# maximum translation per step that can be changed while the game runs. Every other
# constant keeps Box2D's value. The settings are applied to a copy of the headers,
# made in a staging folder and synchronised into the one that is compiled (only
# changed files are written, so configuring again rebuilds nothing).
# One change of behaviour of our own: setting a velocity leaves a sleeping body
# asleep (it keeps the velocity for when it wakes); forces and impulses still wake.
# One mend: a joint's type is read before its destructor runs, not after.

treb_find_source(BOX2D_SOURCE_DIR "box2d-*" "include/box2d/box2d.h")
set(BOX2D_BUILD_DIR "${CMAKE_BINARY_DIR}/deps/box2d")
set(BOX2D_STAGE_DIR "${CMAKE_BINARY_DIR}/deps/box2d.stage")

file(GLOB box2d_headers "${BOX2D_SOURCE_DIR}/include/box2d/*.h")
file(REMOVE_RECURSE "${BOX2D_STAGE_DIR}")
file(COPY ${box2d_headers} DESTINATION "${BOX2D_STAGE_DIR}/include/box2d")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${BOX2D_SOURCE_DIR}/include/box2d/b2_common.h")

set(common "${BOX2D_STAGE_DIR}/include/box2d/b2_common.h")
treb_replace_define("${common}" b2_linearSlop "b2_userLinearSlop")
treb_replace_define("${common}" b2_linearSleepTolerance "b2_userLinearSleepTolerance")
treb_replace_define("${common}" b2_timeToSleep "b2_userTimeToSleep")
treb_replace_define("${common}" b2_maxTranslation "b2_userMaxTranslation")
treb_replace_define("${common}" b2_maxTranslationSquared "b2_userMaxTranslationSquared")

set(body "${BOX2D_STAGE_DIR}/include/box2d/b2_body.h")
treb_replace("${body}" "\tif (b2Dot(v,v) > 0.0f)\n\t{\n\t\tSetAwake(true);\n\t}\n\n\tm_linearVelocity = v;"
             "\t// Setting a velocity does not wake the body.\n\tm_linearVelocity = v;")
treb_replace("${body}" "\tif (w * w > 0.0f)\n\t{\n\t\tSetAwake(true);\n\t}\n\n\tm_angularVelocity = w;"
             "\t// Setting a velocity does not wake the body.\n\tm_angularVelocity = w;")

file(GLOB_RECURSE box2d_sources "${BOX2D_SOURCE_DIR}/src/*.cpp")
set(joint "${BOX2D_STAGE_DIR}/src/dynamics/b2_joint.cpp")
file(COPY "${BOX2D_SOURCE_DIR}/src/dynamics/b2_joint.cpp" DESTINATION "${BOX2D_STAGE_DIR}/src/dynamics")
treb_replace("${joint}" "\tjoint->~b2Joint();\n\tswitch (joint->m_type)"
             "\tb2JointType type = joint->m_type;\n\tjoint->~b2Joint();\n\tswitch (type)")
treb_sync_folder("${BOX2D_STAGE_DIR}" "${BOX2D_BUILD_DIR}")
set(joint "${BOX2D_BUILD_DIR}/src/dynamics/b2_joint.cpp")
list(FILTER box2d_sources EXCLUDE REGEX "/src/dynamics/b2_joint\\.cpp$")
list(APPEND box2d_sources "${joint}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${BOX2D_SOURCE_DIR}/src/dynamics/b2_joint.cpp")
add_library(box2d STATIC ${box2d_sources} "${CMAKE_SOURCE_DIR}/deps/box2d/b2_user_settings.cpp")
target_compile_definitions(box2d PUBLIC B2_USER_SETTINGS)
target_include_directories(box2d PUBLIC "${BOX2D_BUILD_DIR}/include" "${CMAKE_SOURCE_DIR}/deps/box2d")
target_include_directories(box2d PRIVATE "${BOX2D_SOURCE_DIR}/src")
target_compile_options(box2d PRIVATE -w)
