# The sources of qlmpack that both builds share: qlmpack.exe (MinGW, tools/qlmpack) and the
# Linux program build/host/qlmpack (tools/qlmpack/host). Each build adds its platform files.
set(QLMPACK_VERSION "1.0")
set(qlmpack_dir "${CMAKE_CURRENT_LIST_DIR}")
set(QLMPACK_SOURCES
  blockencoder.cpp callsites.cpp chunkcompiler.cpp chunkwriter.cpp configvalues.cpp defines.cpp
  globaluses.cpp hostfs.cpp icongroup.cpp installerwriter.cpp main.cpp manifest.cpp namecase.cpp
  options.cpp payloadfolder.cpp payloadnames.cpp peimage.cpp qlmpack.cpp readypayload.cpp
  resourceid.cpp resourcesection.cpp scriptcheck.cpp scriptnames.cpp setuplibrary.cpp
  sevenzipwriter.cpp sha256.cpp skinarchive.cpp summary.cpp texttools.cpp utf16.cpp
  wingetmanifest.cpp zipmemory.cpp)
list(TRANSFORM QLMPACK_SOURCES PREPEND "${qlmpack_dir}/")
# The payload reader shares the installer's in-memory archive stream.
list(APPEND QLMPACK_SOURCES "${qlmpack_dir}/../../utility/qlmscriptengine/memoryinstream.cpp")
# The installer's exit codes (qlminstaller/installexit.h) go into the package manager's manifest.
set(QLMPACK_INCLUDE_DIRS "${qlmpack_dir}" "${qlmpack_dir}/../../utility/qlmscriptengine"
  "${qlmpack_dir}/../../qlminstaller")
# The LZMA SDK's encoder, which the installer's dependencies do not build: single-threaded
# coders (Z7_ST), since qlmpack runs one coder per block on its own threads.
set(QLMPACK_LZMA_ENCODER LzmaEnc.c Lzma2Enc.c LzFind.c LzFindOpt.c)

# The script library that installers carry (resource/lua/qlmsetup.lua), built into qlmpack as
# its source text: the method check knows the methods of its records from it.
function(qlmpack_add_setup_library target)
  set(input "${qlmpack_dir}/../../resource/lua/qlmsetup.lua")
  set(embed "${qlmpack_dir}/../../cmake/embedbytes.cmake")
  set(output "${CMAKE_CURRENT_BINARY_DIR}/qlmpack_setup_source.cpp")
  add_custom_command(OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DINPUT=${input}" "-DOUTPUT=${output}" -DNAME=kQlmSetupSource
            -P "${embed}"
    DEPENDS "${input}" "${embed}"
    COMMENT "Building the qlmsetup script library into qlmpack" VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
