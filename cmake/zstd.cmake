# The Zstandard library, as two targets:
#   zstd_decoder  what setup.exe links: the decoding side only
#   zstd_encoder  what mkpkg links: the whole library, with its workers
#
# Natively both are Debian's libzstd-dev. Debian has no build of it for the
# mingw compilers, so the Windows builds compile it here from Debian's own
# source package, which scripts/fetch-zstd-source.sh fetches (and checks)
# into build/deps/zstd; no copy of it lives in our tree.

include(${CMAKE_CURRENT_LIST_DIR}/debian_library.cmake)
if(NOT WIN32)
  use_installed_library(zstd zstd.h zstd libzstd-dev)
  return()
endif()

set(SETUP_ZSTD_SOURCE ${CMAKE_SOURCE_DIR}/build/deps/zstd CACHE PATH
    "Debian's libzstd source package, unpacked")
require_debian_source(${SETUP_ZSTD_SOURCE} lib/zstd.h fetch-zstd-source.sh libzstd)
set(zstd_lib ${SETUP_ZSTD_SOURCE}/lib)

# Built for size: one Huffman decoder instead of two, one sequence decoder
# instead of two, no forced inlining, error codes without their texts (the
# reader words its own messages), no second copy of the hot loops for BMI2
# processors, no assembly. They take 19 KB off the i686 setup.exe for about
# a quarter of the decoding speed; docs/benchmarks.md has the figures.
set(SETUP_ZSTD_SIZE_OPTIONS
    HUF_FORCE_DECOMPRESS_X1 ZSTD_FORCE_DECOMPRESS_SEQUENCES_SHORT ZSTD_NO_INLINE
    ZSTD_STRIP_ERROR_STRINGS DYNAMIC_BMI2=0
    CACHE STRING "Size options of the Windows Zstandard decoder")

# The worker pool and threads belong to the encoder alone.
file(GLOB zstd_common_sources ${zstd_lib}/common/*.c)
set(zstd_thread_sources ${zstd_lib}/common/pool.c ${zstd_lib}/common/threading.c)
list(REMOVE_ITEM zstd_common_sources ${zstd_thread_sources})
file(GLOB zstd_decompress_sources ${zstd_lib}/decompress/*.c)
add_library(zstd_decoder STATIC ${zstd_common_sources} ${zstd_decompress_sources})
target_include_directories(zstd_decoder SYSTEM PUBLIC ${zstd_lib})
target_compile_definitions(zstd_decoder PRIVATE ZSTD_DISABLE_ASM ZSTD_LEGACY_SUPPORT=0
                           ${SETUP_ZSTD_SIZE_OPTIONS})
# Its own code, its own warnings: not ours to fix.
target_compile_options(zstd_decoder PRIVATE -w)

file(GLOB zstd_compress_sources ${zstd_lib}/compress/*.c)
add_library(zstd_encoder STATIC ${zstd_compress_sources} ${zstd_thread_sources})
target_compile_definitions(zstd_encoder PRIVATE ZSTD_DISABLE_ASM ZSTD_MULTITHREAD)
target_compile_options(zstd_encoder PRIVATE -w)
target_link_libraries(zstd_encoder PUBLIC zstd_decoder)
