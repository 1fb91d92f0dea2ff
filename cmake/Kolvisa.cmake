# Build conventions of our own code: its warnings (errors under KOLVISA_WERROR), the shared
# precompiled header, optional sanitizers, and whole-archive linking so self-registering
# components are kept.

set(KOLVISA_PCH ${CMAKE_SOURCE_DIR}/cmake/pch.h)

# The test and run commands make warnings errors (KOLVISA_WERROR); a plain build only shows them,
# as another compiler or version may warn where these do not.
function(kolvisa_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-qual -Wmissing-declarations $<$<BOOL:${KOLVISA_WERROR}>:-Werror>
    # GCC 12 at -O3 reports std::string concatenations as overflows (a known false positive).
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-stringop-overflow -Wno-restrict -Wno-array-bounds>)
endfunction()

# The fuzz build: libFuzzer's runtime comes only with clang (Debian: libclang-rt-<version>-dev).
if(KOLVISA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KOLVISA_FUZZ needs clang, not ${CMAKE_CXX_COMPILER_ID}: configure a fresh "
                        "build directory with CC=clang CXX=clang++")
  endif()
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer)
  set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=fuzzer)
  check_cxx_source_compiles([[
    #include <cstddef>
    #include <cstdint>
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
  ]] KOLVISA_HAVE_LIBFUZZER)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(NOT KOLVISA_HAVE_LIBFUZZER)
    string(REGEX MATCH "^[0-9]+" clang_major "${CMAKE_CXX_COMPILER_VERSION}")
    message(FATAL_ERROR "KOLVISA_FUZZ: ${CMAKE_CXX_COMPILER} cannot link -fsanitize=fuzzer; install "
                        "the libFuzzer runtime (Debian: libclang-rt-${clang_major}-dev)")
  endif()
endif()

# Main-thread-only calls (scene, widgets, the preference store) abort when made from another
# thread in the builds that run tests; the release build compiles the check away.
if(KOLVISA_SANITIZE OR KOLVISA_TSAN OR KOLVISA_FUZZ OR KOLVISA_TESTS)
  add_compile_definitions(KOLVISA_THREAD_CHECKS)
endif()

# The sanitizer builds exist to run the tests, not to be fast: unoptimised code with line tables
# only compiles in a fraction of the time of -O2 -g and links into binaries a fraction of the size.
# Target options come after the build type's flags, so these win over them.
set(KOLVISA_CHECKED_BUILD_CODEGEN -O0 -g1)

# A faster linker where one is installed: lld links a test binary in a few seconds where ld.bfd
# takes fifteen.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld KOLVISA_HAVE_LLD)
if(KOLVISA_HAVE_LLD AND NOT KOLVISA_WARNINGS_ONLY)
  add_link_options(-fuse-ld=lld)
endif()

# kolvisa_sanitize(target [TESTS] [FUZZ_COVERAGE]): TESTS marks code that only the test binaries
# run; it gets AddressSanitizer alone, since UndefinedBehaviorSanitizer's checks are for the game's
# own code and on the tests' macro-heavy sources they cost a fifth of the build. FUZZ_COVERAGE marks
# the libraries the fuzz targets link (coverage elsewhere is code generated for nothing).
function(kolvisa_sanitize target)
  cmake_parse_arguments(ARG "TESTS;FUZZ_COVERAGE" "" "" ${ARGN})
  if(KOLVISA_TSAN)
    # GCC warns that Asio's fences are not modelled by the sanitizer; its own locks are.
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer
                                             ${KOLVISA_CHECKED_BUILD_CODEGEN}
                                             $<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  elseif(KOLVISA_SANITIZE OR KOLVISA_FUZZ)
    if(ARG_TESTS)
      target_compile_options(${target} PRIVATE -fsanitize=address -fno-omit-frame-pointer
                                               ${KOLVISA_CHECKED_BUILD_CODEGEN})
    else()
      # Clang 14's function-type check cannot place its data beside a split coroutine ("Cannot
      # represent a difference across sections"); it only guards calls through cast pointers.
      target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                               -fno-sanitize-recover=undefined
                                               $<$<CXX_COMPILER_ID:Clang>:-fno-sanitize=function>
                                               ${KOLVISA_CHECKED_BUILD_CODEGEN})
    endif()
    # Position-dependent executables: a position-independent one carries over a hundred megabytes
    # of dynamic relocations for the sanitizers' metadata, in every test binary.
    get_target_property(target_type ${target} TYPE)
    if(target_type STREQUAL "EXECUTABLE")
      target_link_options(${target} PRIVATE -fsanitize=address,undefined -no-pie)
    else()
      target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
    if(KOLVISA_FUZZ)
      # Assertions stay on everywhere, so a misuse of the JSON library aborts instead of reading
      # past a container. The game's libraries carry libFuzzer's coverage, and the tests and the
      # fuzz targets link the same objects; the fuzzer's own main goes only into the fuzz targets.
      target_compile_options(${target} PRIVATE -UNDEBUG)
      if(ARG_FUZZ_COVERAGE)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
      endif()
    endif()
  endif()
endfunction()

# KOLVISA_SHARED_LIBS: the game's libraries become shared objects, so each of the twenty-odd test
# binaries holds only its own tests instead of a whole sanitized copy of the game (some 300 MB
# each, over 5 GB in all, and as many long links). The tests' own libraries stay static: a shared
# one would carry a second GoogleTest beside the binary's. Release builds link statically.
if(KOLVISA_SHARED_LIBS)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()

# kolvisa_link_ours(target scope lib): links one of our libraries, whole when it is an archive.
function(kolvisa_link_ours target scope lib)
  get_target_property(lib_type ${lib} TYPE)
  if(lib_type STREQUAL "SHARED_LIBRARY")
    target_link_libraries(${target} ${scope} ${lib})
  else()
    target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endif()
endfunction()

# One library per top-level folder. DEPS are our own libraries (linked whole everywhere, so the
# link feature agrees along the chain); EXTERNAL are third-party targets; TESTS marks a library
# only the tests link.
function(kolvisa_library name)
  cmake_parse_arguments(ARG "TESTS" "" "SOURCES;DEPS;EXTERNAL" ${ARGN})
  if(KOLVISA_SHARED_LIBS AND NOT ARG_TESTS)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  foreach(dep ${ARG_DEPS})
    kolvisa_link_ours(${name} PUBLIC ${dep})
  endforeach()
  target_link_libraries(${name} PUBLIC ${ARG_EXTERNAL})
  target_precompile_headers(${name} PRIVATE ${KOLVISA_PCH})
  kolvisa_warnings(${name})
  if(ARG_TESTS)
    kolvisa_sanitize(${name} TESTS)
  else()
    kolvisa_sanitize(${name} FUZZ_COVERAGE)
  endif()
endfunction()

# The slowest translation units of the build, compiled as an object library of their own. Ninja
# starts ready jobs in the order the build file declares them, so the top-level CMakeLists.txt
# declares these first: they compile beside everything else instead of holding up the end. They
# include no precompiled header, so they need not wait for one.
function(kolvisa_slow_objects name)
  cmake_parse_arguments(ARG "TESTS" "" "SOURCES;EXTERNAL" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_EXTERNAL})
  kolvisa_warnings(${name})
  if(ARG_TESTS)
    kolvisa_sanitize(${name} TESTS)
  else()
    kolvisa_sanitize(${name})
  endif()
endfunction()

# Executables link our libraries whole: components register themselves from static
# initialisers that nothing else references.
function(kolvisa_link_whole target)
  foreach(lib ${ARGN})
    kolvisa_link_ours(${target} PRIVATE ${lib})
  endforeach()
  if(KOLVISA_SHARED_LIBS)
    # A test binary may call nothing of a library whose components register themselves.
    target_link_options(${target} PRIVATE LINKER:--no-as-needed)
  endif()
endfunction()

function(kolvisa_executable name)
  cmake_parse_arguments(ARG "TESTS" "" "SOURCES;LIBS;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kolvisa_link_whole(${name} ${ARG_LIBS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_precompile_headers(${name} PRIVATE ${KOLVISA_PCH})
  kolvisa_warnings(${name})
  if(ARG_TESTS)
    kolvisa_sanitize(${name} TESTS)
  else()
    kolvisa_sanitize(${name})
  endif()
endfunction()

# A libFuzzer target: LLVMFuzzerTestOneInput in SOURCES, our LIBS linked whole.
function(kolvisa_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEPS" ${ARGN})
  kolvisa_executable(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS} DEPS ${ARG_DEPS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
