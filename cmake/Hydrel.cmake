# Common compile settings and the one-library-per-folder convention.

add_library(hydrel_options INTERFACE)
target_compile_options(hydrel_options INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor)
target_compile_definitions(hydrel_options INTERFACE _FILE_OFFSET_BITS=64)
# GCC 12 reports overlapping copies inside std::string concatenation at -O3 that cannot happen
# (a known false positive of that release); it would break warning-as-error release builds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(hydrel_options INTERFACE -Wno-restrict)
endif()
if(HYDREL_WERROR)
  target_compile_options(hydrel_options INTERFACE -Werror)
endif()
if(HYDREL_SANITIZE)
  target_compile_options(hydrel_options INTERFACE -fsanitize=address,undefined
                                                  -fno-sanitize-recover=undefined
                                                  -fno-omit-frame-pointer)
  target_link_options(hydrel_options INTERFACE -fsanitize=address,undefined)
endif()
if(HYDREL_FUZZ)
  # Every library carries the coverage instrumentation the fuzzer needs.
  target_compile_options(hydrel_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(hydrel_options INTERFACE -fsanitize=address,undefined)
endif()

find_package(Threads REQUIRED)

# Precompiled headers: every library and test program parses the standard library's headers
# (and GoogleTest's, CLI11's, Qt's) once instead of in each of its sources. Sources still include
# what they use; HYDREL_PCH=OFF builds without them. GCC 12 loses the system-header status of
# library code reached through a precompiled header, so in optimised builds it reports its known
# false positives inside std::string (array bounds) as warnings of ours: there they stay off.
set(pch_default ON)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(pch_default OFF)
endif()
option(HYDREL_PCH "Precompile the common system headers of each library and test program"
       ${pch_default})
set(HYDREL_PCH_STANDARD
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstring> <filesystem>
    <functional> <map> <memory> <mutex> <optional> <ostream> <span> <string> <string_view>
    <thread> <vector>)

# hydrel_precompile(<target> [<header>...])
# The standard headers above and the given ones, precompiled for <target>.
function(hydrel_precompile target)
  if(HYDREL_PCH)
    target_precompile_headers(${target} PRIVATE ${HYDREL_PCH_STANDARD} ${ARGN})
  endif()
endfunction()

# hydrel_library(<folder> [DEPS <target>...])
# Builds src/<folder>/*.cpp into the static library hydrel_<folder>. A folder without
# sources yet becomes an interface library so that its dependants link already.
function(hydrel_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target hydrel_${folder})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC hydrel_options ${ARG_DEPS})
    hydrel_precompile(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE hydrel_options ${ARG_DEPS})
  endif()
endfunction()

# hydrel_test_suite(<folder> DEPS <target>... [ENVIRONMENT <VAR=value>...]
#                   [PRECOMPILE <header>...])
# Builds tests/<folder>/*.cpp into one GoogleTest executable hydrel_<folder>_tests.
function(hydrel_test_suite folder)
  cmake_parse_arguments(ARG "" "" "DEPS;ENVIRONMENT;PRECOMPILE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target hydrel_${folder}_tests)
  # Every test program carries the leak checker's list of library memory kept by design.
  add_executable(${target} ${sources} ${PROJECT_SOURCE_DIR}/tests/lsan_suppressions.cpp)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  hydrel_precompile(${target} <gtest/gtest.h> ${ARG_PRECOMPILE})
  # A test program's own code is fixtures and assertions: in optimised builds it is compiled at
  # -O1 (a quarter faster to build than -O3); the libraries under test keep the build's level.
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -O1)
  endif()
  target_compile_definitions(${target} PRIVATE HYDREL_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/${folder}/data")
  # The tests run in the C locale and in UTC, whatever the machine is set to. The environment
  # goes through env(1) as the tests' launcher: a discovered test's ENVIRONMENT property keeps
  # only the first entry of a list.
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR env LC_ALL=C TZ=UTC
                                                                 ${ARG_ENVIRONMENT})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST)
endfunction()
