# What the builds of the coding libraries (cmake/zstd.cmake,
# cmake/lzma.cmake) share: Debian's installed library for the native build,
# Debian's source package for the Windows builds.

# use_installed_library(NAME HEADER LIBRARY PACKAGE): the native build's
# NAME_decoder and NAME_encoder, both Debian's installed library (its
# static archive for SETUP_STATIC_TOOLS). Found paths are cached as
# SETUP_<NAME>_INCLUDE and SETUP_<NAME>_LIBRARY.
function(use_installed_library name header library package)
  string(TOUPPER ${name} upper)
  find_path(SETUP_${upper}_INCLUDE ${header})
  if(SETUP_STATIC_TOOLS)
    find_library(SETUP_${upper}_LIBRARY NAMES lib${library}.a)
  else()
    find_library(SETUP_${upper}_LIBRARY ${library})
  endif()
  if(NOT SETUP_${upper}_INCLUDE OR NOT SETUP_${upper}_LIBRARY)
    message(FATAL_ERROR "lib${library} not found: run scripts/install-deps.sh (Debian's ${package})")
  endif()
  add_library(${name}_decoder INTERFACE)
  target_include_directories(${name}_decoder SYSTEM INTERFACE ${SETUP_${upper}_INCLUDE})
  target_link_libraries(${name}_decoder INTERFACE ${SETUP_${upper}_LIBRARY})
  add_library(${name}_encoder INTERFACE)
  target_link_libraries(${name}_encoder INTERFACE ${name}_decoder)
endfunction()

# require_debian_source(DIR MARKER SCRIPT WHAT): runs scripts/SCRIPT, which
# fetches and checks Debian's source package into DIR, unless DIR/MARKER is
# there already; stops the configuration, naming WHAT, when it fails.
function(require_debian_source dir marker script what)
  if(EXISTS ${dir}/${marker})
    return()
  endif()
  execute_process(COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../scripts/${script}
                  RESULT_VARIABLE fetched)
  if(NOT fetched EQUAL 0 OR NOT EXISTS ${dir}/${marker})
    message(FATAL_ERROR "${what}'s source is missing in ${dir}: scripts/${script} failed")
  endif()
endfunction()
