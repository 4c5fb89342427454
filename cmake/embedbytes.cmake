# Writes OUTPUT, a C++ source holding the bytes of INPUT as the array NAME and its size as
# NAME followed by "Size". Run with cmake -P at build time, so that an edit of INPUT rebuilds it.
# With STRIP_LUA_COMMENTS, lines that hold only a Lua comment are emptied and the indentation of
# the others goes (their line ends stay, so that error messages keep the source's line numbers):
# every installer carries these bytes. The input must hold no long comments or long strings.
set(source "${INPUT}")
if(STRIP_LUA_COMMENTS)
  file(READ "${INPUT}" text)
  string(REGEX REPLACE "\n[ \t]*--[^\n]*" "\n" text "\n${text}")
  string(REGEX REPLACE "\n[ \t]+" "\n" text "${text}")
  string(SUBSTRING "${text}" 1 -1 text)
  set(source "${OUTPUT}.lua")
  file(WRITE "${source}" "${text}")
endif()
file(READ "${source}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp" "// Generated at build time; do not edit.\n#include <cstddef>\n\n"
  "extern const unsigned char ${NAME}[] = {\n${bytes}};\n"
  "extern const size_t ${NAME}Size = ${size};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
