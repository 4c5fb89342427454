# The sources of qlmpack that both builds share: qlmpack.exe (MinGW, tools/qlmpack) and the
# Linux program build/host/qlmpack (tools/qlmpack/host). Each build adds its platform files.
set(QLMPACK_VERSION "1.0")
set(qlmpack_dir "${CMAKE_CURRENT_LIST_DIR}")
set(QLMPACK_SOURCES
  blockencoder.cpp chunkcompiler.cpp chunkwriter.cpp defines.cpp globaluses.cpp hostfs.cpp
  icongroup.cpp installerwriter.cpp main.cpp manifest.cpp namecase.cpp options.cpp payloadfolder.cpp
  payloadnames.cpp peimage.cpp qlmpack.cpp readypayload.cpp resourceid.cpp
  resourcesection.cpp scriptcheck.cpp scriptnames.cpp sevenzipwriter.cpp skinarchive.cpp
  summary.cpp texttools.cpp utf16.cpp zipmemory.cpp)
list(TRANSFORM QLMPACK_SOURCES PREPEND "${qlmpack_dir}/")
# The payload reader shares the installer's in-memory archive stream.
list(APPEND QLMPACK_SOURCES "${qlmpack_dir}/../../utility/qlmscriptengine/memoryinstream.cpp")
set(QLMPACK_INCLUDE_DIRS "${qlmpack_dir}" "${qlmpack_dir}/../../utility/qlmscriptengine")
# The LZMA SDK's encoder, which the installer's dependencies do not build: single-threaded
# coders (Z7_ST), since qlmpack runs one coder per block on its own threads.
set(QLMPACK_LZMA_ENCODER LzmaEnc.c Lzma2Enc.c LzFind.c LzFindOpt.c)
