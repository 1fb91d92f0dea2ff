# Build conventions of our own code: warnings as errors, the shared precompiled header,
# optional sanitizers, and whole-archive linking so self-registering components are kept.

set(KOLVISA_PCH ${CMAKE_SOURCE_DIR}/cmake/pch.h)

function(kolvisa_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-qual -Wmissing-declarations -Werror
    # GCC 12 at -O3 reports std::string concatenations as overflows (a known false positive).
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-stringop-overflow -Wno-restrict -Wno-array-bounds>)
endfunction()

function(kolvisa_sanitize target)
  if(KOLVISA_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# One library per top-level folder. DEPS are our own libraries (linked whole everywhere, so the
# link feature agrees along the chain); EXTERNAL are third-party targets.
function(kolvisa_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;EXTERNAL" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  foreach(dep ${ARG_DEPS})
    target_link_libraries(${name} PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,${dep}>")
  endforeach()
  target_link_libraries(${name} PUBLIC ${ARG_EXTERNAL})
  target_precompile_headers(${name} PRIVATE ${KOLVISA_PCH})
  kolvisa_warnings(${name})
  kolvisa_sanitize(${name})
endfunction()

# Executables link our libraries whole: components register themselves from static
# initialisers that nothing else references.
function(kolvisa_link_whole target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()

function(kolvisa_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kolvisa_link_whole(${name} ${ARG_LIBS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_precompile_headers(${name} PRIVATE ${KOLVISA_PCH})
  kolvisa_warnings(${name})
  kolvisa_sanitize(${name})
endfunction()
