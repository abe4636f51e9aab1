# The LZMA library (liblzma of xz-utils), as two targets:
#   lzma_decoder  what setup.exe links: the .xz stream decoder with LZMA2
#                 and the CRC-32 and CRC-64 checks
#   lzma_encoder  what mkpkg links: the same stream's encoder on top
#
# Natively both are Debian's liblzma-dev. Debian has no build of it for the
# mingw compilers, so the Windows builds compile it here from Debian's own
# xz-utils source package, which scripts/fetch-xz-source.sh fetches (and
# checks) into build/deps/xz; no copy of it lives in our tree.

include(${CMAKE_CURRENT_LIST_DIR}/debian_library.cmake)
if(NOT WIN32)
  use_installed_library(lzma lzma.h lzma liblzma-dev)
  return()
endif()

set(SETUP_XZ_SOURCE ${CMAKE_SOURCE_DIR}/build/deps/xz CACHE PATH
    "Debian's xz-utils source package, unpacked")
require_debian_source(${SETUP_XZ_SOURCE} src/liblzma/api/lzma.h fetch-xz-source.sh xz-utils)
set(xz_lib ${SETUP_XZ_SOURCE}/src/liblzma)

# The library's configuration, written here instead of by its configure
# script. Only what the archives use: LZMA2, CRC-32 (block headers) and
# CRC-64 (the stream's check); no branch filters, no threads. HAVE_SMALL takes the
# smaller decoder loop and CRC tables computed at the start instead of
# stored ones; the constructor attribute fills them before main, so no
# once-only guard is needed (and the encoder finds match positions without
# its table).
set(lzma_config_dir ${CMAKE_BINARY_DIR}/lzma_config)
file(WRITE ${lzma_config_dir}/config.h.in [=[
#define HAVE_CHECK_CRC32 1
#define HAVE_CHECK_CRC64 1
#define HAVE_DECODERS 1
#define HAVE_DECODER_LZMA2 1
#define HAVE_ENCODERS 1
#define HAVE_ENCODER_LZMA2 1
#define HAVE_MF_HC3 1
#define HAVE_MF_HC4 1
#define HAVE_MF_BT2 1
#define HAVE_MF_BT3 1
#define HAVE_MF_BT4 1
#define HAVE_SMALL 1
#define HAVE_FUNC_ATTRIBUTE_CONSTRUCTOR 1
#define HAVE_STDBOOL_H 1
#define HAVE__BOOL 1
#define HAVE_STDINT_H 1
#define HAVE_INTTYPES_H 1
#define SIZEOF_SIZE_T @CMAKE_SIZEOF_VOID_P@
]=])
configure_file(${lzma_config_dir}/config.h.in ${lzma_config_dir}/config.h @ONLY)

set(lzma_includes ${lzma_config_dir} ${xz_lib}/api ${xz_lib}/common ${xz_lib}/check
    ${xz_lib}/lz ${xz_lib}/rangecoder ${xz_lib}/lzma ${xz_lib}/simple ${xz_lib}/delta
    ${SETUP_XZ_SOURCE}/src/common)
set(lzma_definitions HAVE_CONFIG_H LZMA_API_STATIC)

function(add_lzma_library name)
  list(TRANSFORM ARGN PREPEND ${xz_lib}/)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PRIVATE ${lzma_includes})
  target_include_directories(${name} SYSTEM INTERFACE ${xz_lib}/api)
  target_compile_definitions(${name} PRIVATE ${lzma_definitions})
  target_compile_definitions(${name} INTERFACE LZMA_API_STATIC)
  # Its own code, its own warnings: not ours to fix.
  target_compile_options(${name} PRIVATE -w)
endfunction()

add_lzma_library(lzma_decoder
  check/check.c check/crc32_small.c check/crc64_small.c
  common/common.c common/block_decoder.c common/block_header_decoder.c common/block_util.c
  common/filter_common.c common/filter_decoder.c common/filter_flags_decoder.c
  common/index_hash.c common/stream_decoder.c common/stream_flags_common.c
  common/stream_flags_decoder.c common/vli_decoder.c common/vli_size.c
  lz/lz_decoder.c lzma/lzma_decoder.c lzma/lzma2_decoder.c)

add_lzma_library(lzma_encoder
  common/block_buffer_encoder.c common/block_encoder.c common/block_header_encoder.c
  common/easy_preset.c common/stream_buffer_encoder.c
  common/filter_encoder.c common/filter_flags_encoder.c common/index.c
  common/index_encoder.c common/stream_encoder.c common/stream_flags_encoder.c
  common/vli_encoder.c
  lz/lz_encoder.c lz/lz_encoder_mf.c
  lzma/lzma_encoder.c lzma/lzma_encoder_optimum_fast.c
  lzma/lzma_encoder_optimum_normal.c lzma/lzma_encoder_presets.c lzma/lzma2_encoder.c
  rangecoder/price_table.c)
target_link_libraries(lzma_encoder PUBLIC lzma_decoder)
