/*
 * Serves a byte buffer held in memory as a seekable input stream through the C stream interface's
 * table of functions. The constructor points that table at static thunks and stores `this` beside
 * it, so that From can recover the object from the interface pointer. The buffer is not copied, so
 * it must outlive the stream. Seeks may go past the end; a read from there gives zero bytes.
 */
#include "memoryinstream.h"

#include <cstring>

namespace {
// The system's codes (winerror.h) for an unknown origin and a seek before the start, named here
// so that qlmpack's Linux build reads archives through this stream too.
constexpr SRes kErrorInvalidParameter = 87;  // ERROR_INVALID_PARAMETER
constexpr SRes kErrorNegativeSeek = 131;     // ERROR_NEGATIVE_SEEK
}  // namespace

MemoryInStream::MemoryInStream(const Byte* data, size_t size) : data_(data), size_(size) {
  link_.vt.Read = &MemoryInStream::ReadThunk;
  link_.vt.Seek = &MemoryInStream::SeekThunk;
  link_.self = this;
}

SRes MemoryInStream::Read(void* buffer, size_t* size) {
  // Clamps to what remains. For example, size 10 at position 8 with *size 5 copies 2 and sets
  // *size to 2; at or past the end it copies nothing.
  size_t available = position_ < size_ ? size_ - position_ : 0;
  size_t count = *size < available ? *size : available;
  if (count != 0) std::memcpy(buffer, data_ + position_, count);
  position_ += count;
  *size = count;
  return SZ_OK;
}

SRes MemoryInStream::Seek(Int64* offset, ESzSeek origin) {
  Int64 base;
  switch (origin) {
    case SZ_SEEK_SET: base = 0; break;
    case SZ_SEEK_CUR: base = static_cast<Int64>(position_); break;
    case SZ_SEEK_END: base = static_cast<Int64>(size_); break;
    default: return kErrorInvalidParameter;
  }
  Int64 target = base + *offset;
  // Only a seek before the start fails; a target past the end is kept.
  if (target < 0) return kErrorNegativeSeek;
  position_ = static_cast<size_t>(target);
  *offset = target;
  return SZ_OK;
}

MemoryInStream* MemoryInStream::From(ISeekInStreamPtr p) {
  // Relies on the interface pointer being the address of link_, whose vt table comes first and
  // whose self member is set in the constructor.
  return reinterpret_cast<const Link*>(p)->self;
}

SRes MemoryInStream::ReadThunk(ISeekInStreamPtr p, void* buffer, size_t* size) {
  return From(p)->Read(buffer, size);
}

SRes MemoryInStream::SeekThunk(ISeekInStreamPtr p, Int64* offset, ESzSeek origin) {
  return From(p)->Seek(offset, origin);
}
