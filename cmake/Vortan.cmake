# Build helpers shared by every folder: one call declares a library, a test
# binary, a benchmark or a fuzz target, so folders stay a few lines each.
include_guard(GLOBAL)

set(VORTAN_WARNINGS -Wall -Wextra)
set(VORTAN_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
if(VORTAN_FUZZ)
  set(VORTAN_SAN_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_definitions(VORTAN_FUZZING=1)
endif()
if(VORTAN_SANITIZE OR VORTAN_FUZZ)
  add_compile_options(${VORTAN_SAN_FLAGS})
  add_link_options(${VORTAN_SAN_FLAGS})
endif()

find_package(PkgConfig REQUIRED)

# One precompiled header shared by the libraries whose sources nearly all
# include the game's three largest headers (the game object, the creature,
# the area) and the standard library under them: parsing those took 1.5 to
# 3 s of each such file's compile under the sanitizers. The header is built
# once, by the target below with the same flags, and reused; targets that do
# not list it compile as before. VORTAN_PCH=OFF builds without it (to check
# that every file still names what it includes).
option(VORTAN_PCH "Share a precompiled header among the game-tier targets" ON)
# Libraries only: a precompiled header serves code built with its own
# position-independence flags, and the test programs are built as
# executables (-fPIE), not as library code (-fPIC).
set(VORTAN_PCH_TARGETS game creature area area_viewport actions)
set(VORTAN_PCH_HEADERS <algorithm> <cstdint> <cstring> <functional> <map> <memory> <optional> <string> <vector>
    [["game/MerGame.h"]] [["creature/GameSprite.h"]] [["area/GameArea.h"]])
if(VORTAN_PCH AND NOT VORTAN_FUZZ)
  # The compiler cache takes files compiled with a precompiled header only
  # when told that its definitions and times may be trusted.
  if(CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER env
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
  endif()
  # The include folders and definitions are those the game library's users
  # get, read when the build is generated, so this target waits for nothing.
  add_library(vortan_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch/vortan_pch.cpp)
  target_include_directories(vortan_pch PRIVATE ${CMAKE_SOURCE_DIR}/src
    $<TARGET_PROPERTY:game,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(vortan_pch PRIVATE $<TARGET_PROPERTY:game,INTERFACE_COMPILE_DEFINITIONS>)
  target_compile_options(vortan_pch PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${VORTAN_WARNINGS}>)
  file(RELATIVE_PATH pch_source_from_build ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  string(REGEX REPLACE "/$" "" pch_source_from_build "${pch_source_from_build}")
  target_compile_options(vortan_pch PRIVATE -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=
                         -fmacro-prefix-map=${pch_source_from_build}/=)
  target_precompile_headers(vortan_pch PRIVATE ${VORTAN_PCH_HEADERS})
  # The header itself is always compiled, never taken from the compiler
  # cache: two checkouts on one machine share the cache, and the cache gave
  # one of them the other's header, built from other sources, so every file
  # that used it failed with redefinitions. The files that use the header
  # are still cached; the cache hashes the header they read.
  set_target_properties(vortan_pch PROPERTIES CXX_COMPILER_LAUNCHER "")
endif()

# Gives <target> the shared precompiled header when it is one of
# VORTAN_PCH_TARGETS.
function(vortan_use_pch target)
  if(TARGET vortan_pch AND target IN_LIST VORTAN_PCH_TARGETS)
    target_precompile_headers(${target} REUSE_FROM vortan_pch)
  endif()
endfunction()

# Every library, test and tool sees the source root, so includes read
# "framework/core/CString.h".
set(VORTAN_SRC_ROOT ${CMAKE_SOURCE_DIR}/src)

# The libraries of the world, the one layer whose folders still include one
# another in both directions.
set(VORTAN_WORLD_LIBRARIES game area area_viewport animation animation_standin creature ai actions effects net)

# vortan_library(<target> [DEPS <targets...>] [SOURCES <extra files>] [EXCLUDE <files>] [ONLY])
# Builds every .cpp in the calling folder and in its detail/ folder, but the
# files EXCLUDE names (relative to the folder): a folder that holds two
# libraries gives the second one's files to it with ONLY, which builds just
# its SOURCES.
function(vortan_library target)
  cmake_parse_arguments(ARG "ONLY" "" "DEPS;SOURCES;EXCLUDE" ${ARGN})
  set(srcs "")
  if(NOT ARG_ONLY)
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
         ${CMAKE_CURRENT_SOURCE_DIR}/detail/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/detail/*.c)
  endif()
  foreach(x ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  if(srcs OR ARG_SOURCES)
    add_library(${target} STATIC ${srcs} ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${VORTAN_SRC_ROOT})
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${VORTAN_WARNINGS}>)
    # Source names in the program's own texts (assertion messages) read
    # relative to the source tree, not with the building machine's path.
    # The generator may name sources by absolute paths or relative to the
    # build tree: both forms are mapped.
    file(RELATIVE_PATH source_from_build ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
    string(REGEX REPLACE "/$" "" source_from_build "${source_from_build}")
    target_compile_options(${target} PRIVATE -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=
                           -fmacro-prefix-map=${source_from_build}/=)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${VORTAN_SRC_ROOT})
  endif()
  get_target_property(kind ${target} TYPE)
  if(NOT kind STREQUAL "INTERFACE_LIBRARY")
    vortan_use_pch(${target})
  endif()
  # The world's libraries (the game object, areas, creatures, their
  # animations, actions, effects and scripts) still use one another in
  # cycles; repeating each of them on the link line lets the linker resolve
  # them in any order. Every other library only uses the layers below it.
  if(NOT kind STREQUAL "INTERFACE_LIBRARY" AND target IN_LIST VORTAN_WORLD_LIBRARIES)
    set_property(TARGET ${target} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
  endif()
  if(ARG_DEPS)
    if(kind STREQUAL "INTERFACE_LIBRARY")
      target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    else()
      target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    endif()
  endif()
endfunction()

# The subsystems whose piece of the process context every test is checked
# against (tests/support/context/<name>.cpp each).
set(VORTAN_CONTEXT_PROBES framework_core framework_resources framework_screen framework_app game ai area creature ui screens
    scripting animation render_draw rules_tables)

# The targets that linking <targets...> brings in, themselves included.
function(vortan_link_closure out)
  set(seen "")
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue t)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" t "${t}")
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(deps ${t} INTERFACE_LINK_LIBRARIES)
    if(deps)
      list(APPEND queue ${deps})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Flags for the tests' own sources only, after the build type's: the test
# run builds them with -O0, which compiles the large test files in about
# half the time, while the libraries under test keep their optimisation.
set(VORTAN_TEST_CODE_FLAGS "" CACHE STRING "Extra compile flags for test sources")

# vortan_test(<target> [LIBS <targets...>])
# One GoogleTest binary from every *_test.cpp in the calling folder. The
# process-context check (tests/support/ContextCheck.h) runs around every
# test, with the pieces of every subsystem the binary links.
function(vortan_test target)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  # TestEnvironment.cpp sets the tests' environment before main: CTest's
  # list-valued ENVIRONMENT property does not survive test discovery here.
  add_executable(${target} ${srcs} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
  target_compile_definitions(${target} PRIVATE
    VORTAN_TEST_FIXTURE_GEN="${CMAKE_SOURCE_DIR}/tests/fixtures/gen.py"
    VORTAN_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VORTAN_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_compile_options(${target} PRIVATE ${VORTAN_WARNINGS} ${VORTAN_TEST_CODE_FLAGS})
  vortan_use_pch(${target})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} vortan_testing GTest::gtest GTest::gtest_main)
  vortan_link_closure(linked ${ARG_LIBS})
  set(probes vortan_context_check)
  foreach(lib ${VORTAN_CONTEXT_PROBES})
    if(lib IN_LIST linked)
      list(APPEND probes vortan_context_${lib})
    endif()
  endforeach()
  target_link_libraries(${target} PRIVATE ${probes})
  # The binaries that run the program itself carry the label "program", so
  # that test.sh times the whole-program tests as a stage of their own.
  if(target MATCHES "program_test$")
    set(label program)
  else()
    set(label unit)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES LABELS ${label})
endfunction()

# vortan_bench(<target> SOURCES <files> [LIBS <targets...>])
function(vortan_bench target)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${VORTAN_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# vortan_fuzz(<name> SOURCES <files> [LIBS <targets...>])
# A libFuzzer target; its seed corpus is corpus/<name>/ beside the calling
# CMakeLists.txt. CTest replays that corpus (fuzz_<name>), then runs the
# target on fresh input for $VORTAN_FUZZ_SECONDS seconds (fuzz_<name>_fresh,
# default 5, 0 skips it); the fresh run writes its new units into the build
# tree, never into the corpus.
function(vortan_fuzz name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VORTAN_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  set(env "VORTAN_HEADLESS=1;ALSOFT_DRIVERS=null")
  add_test(NAME fuzz_${name} COMMAND ${name} -runs=0 ${corpus})
  set_tests_properties(fuzz_${name} PROPERTIES ENVIRONMENT "${env}")
  add_test(NAME fuzz_${name}_fresh
    COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/FuzzFresh.sh $<TARGET_FILE:${name}> ${corpus}
            ${CMAKE_BINARY_DIR}/fuzz-fresh/${name})
  set_tests_properties(fuzz_${name}_fresh PROPERTIES ENVIRONMENT "${env}" DEPENDS fuzz_${name}
    SKIP_RETURN_CODE 77 LABELS fuzz-fresh)
endfunction()

# Adds every CMakeLists.txt found below <dir> (not <dir>'s own), so that each
# folder is declared by its owner without a shared list to edit.
function(vortan_add_tree dir)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l ${lists})
    get_filename_component(d ${l} DIRECTORY)
    file(RELATIVE_PATH rel ${dir} ${d})
    if(NOT rel MATCHES "(^|/)corpus(/|$)")
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()
