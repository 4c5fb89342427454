// Little-endian numbers in byte strings: the byte order of every binary format qlmpack reads
// and writes (PE images, precompiled chunks, 7z archives, icons), whatever the build machine.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

inline void AppendLittleEndian(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline void StoreLittleEndian(std::string& out, size_t at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The caller checks that `at + bytes` lies within `in`.
inline uint64_t LoadLittleEndian(const std::string& in, size_t at, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(in[at + i]);
  return value;
}
