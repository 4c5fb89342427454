// minizip's file functions over a byte string, so that skin archives are written and read in
// memory on every build machine.
#pragma once
#include <ioapi.h>

#include <string>

class ZipMemory {
 public:
  // Reads and writes `bytes`, starting at its beginning.
  explicit ZipMemory(std::string& bytes) : bytes_(bytes) {}
  ZipMemory(const ZipMemory&) = delete;
  ZipMemory& operator=(const ZipMemory&) = delete;
  // The functions to hand zipOpen2_64 and unzOpen2_64; valid while this object lives.
  zlib_filefunc64_def* Functions();

 private:
  static voidpf Open(voidpf opaque, const void* name, int mode);
  static uLong Read(voidpf opaque, voidpf stream, void* buffer, uLong size);
  static uLong Write(voidpf opaque, voidpf stream, const void* buffer, uLong size);
  static ZPOS64_T Tell(voidpf opaque, voidpf stream);
  static long Seek(voidpf opaque, voidpf stream, ZPOS64_T offset, int origin);
  static int Close(voidpf opaque, voidpf stream);
  static int Error(voidpf opaque, voidpf stream);

  std::string& bytes_;
  size_t position_ = 0;
  zlib_filefunc64_def functions_ = {};
};
