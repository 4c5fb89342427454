/*
 * Gives minizip a file that lives in a caller's byte string, so archives are zipped and unzipped
 * in memory. Functions fills the callback table once with this object as opaque; every callback
 * then works on the shared bytes_ and position_.
 */
#include "zipmemory.h"

#include <algorithm>

zlib_filefunc64_def* ZipMemory::Functions() {
  functions_.zopen64_file = Open;
  functions_.zread_file = Read;
  functions_.zwrite_file = Write;
  functions_.ztell64_file = Tell;
  functions_.zseek64_file = Seek;
  functions_.zclose_file = Close;
  functions_.zerror_file = Error;
  functions_.opaque = this;
  return &functions_;
}

voidpf ZipMemory::Open(voidpf opaque, const void*, int) {
  static_cast<ZipMemory*>(opaque)->position_ = 0;
  return opaque;
}

uLong ZipMemory::Read(voidpf opaque, voidpf, void* buffer, uLong size) {
  ZipMemory* self = static_cast<ZipMemory*>(opaque);
  // The position may lie past the end, so the bytes left are clamped to zero, not wrapped.
  // Example: 10 bytes at position 8 and size 5 copy 2.
  const size_t count = std::min<size_t>(size, self->bytes_.size() - std::min(self->position_, self->bytes_.size()));
  self->bytes_.copy(static_cast<char*>(buffer), count, self->position_);
  self->position_ += count;
  return static_cast<uLong>(count);
}

uLong ZipMemory::Write(voidpf opaque, voidpf, const void* buffer, uLong size) {
  ZipMemory* self = static_cast<ZipMemory*>(opaque);
  // A write past the end grows the string first, so replace always overwrites exactly `size`
  // bytes.
  if (self->bytes_.size() < self->position_ + size) self->bytes_.resize(self->position_ + size);
  self->bytes_.replace(self->position_, size, static_cast<const char*>(buffer), size);
  self->position_ += size;
  return size;
}

ZPOS64_T ZipMemory::Tell(voidpf opaque, voidpf) { return static_cast<ZipMemory*>(opaque)->position_; }

long ZipMemory::Seek(voidpf opaque, voidpf, ZPOS64_T offset, int origin) {
  ZipMemory* self = static_cast<ZipMemory*>(opaque);
  ZPOS64_T base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = self->position_;
  if (origin == ZLIB_FILEFUNC_SEEK_END) base = self->bytes_.size();
  // A target past the end fails with -1, so position_ never exceeds the string's size.
  if (base + offset > self->bytes_.size()) return -1;
  self->position_ = static_cast<size_t>(base + offset);
  return 0;
}

int ZipMemory::Close(voidpf, voidpf) { return 0; }

int ZipMemory::Error(voidpf, voidpf) { return 0; }
