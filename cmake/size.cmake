# Small programs: every byte of the installer and of the uninstaller it carries is downloaded
# by every user before anything is installed (scripts/size-report measures them).
#
# Release code is optimised for size and the programs carry no symbols. Functions and data
# get sections of their own so that the linker drops what nothing refers to; MinGW's linker
# keeps every unwinding table, and with it every function a table describes, so this drops
# data, the delay-load stubs and C code built without unwinding tables (scripts/build-deps).
# The hot paths (per-pixel painting, per-byte decoding) are optimised for speed, at the level
# the LZMA SDK's decoder is built with (-O2: under Wine and the emulator it decoded the skin's
# images as fast as -O3, in less code, where -Os took a third longer):
#
#   qlm_speed_sources(<source>...)   compiles the listed files of the current folder with -O2

set(CMAKE_C_FLAGS_RELEASE "-Os -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections "$<$<CONFIG:Release>:-s>")

function(qlm_speed_sources)
  set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS
    "$<$<CONFIG:Release>:-O2>")
endfunction()
