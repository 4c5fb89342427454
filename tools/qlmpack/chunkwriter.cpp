/*
 * Serializes a compiled function tree into Lua 5.2's binary chunk layout with fixed 32-bit sizes.
 * WriteChunk32 writes the header and hands the main function to ChunkWriter, whose Function walks
 * each prototype and then its nested ones, depth first. Every count and integer goes out as 4
 * little-endian bytes, and strings carry their own length, so the bytes do not depend on the build
 * machine's word size; ChunkWriter records whether every string length fit.
 */
#include "chunkwriter.h"

#include <cstdint>
#include <cstring>

#include "littleendian.h"
#include "luainternals.h"

namespace {

// Signature, version 5.2, official format, little endian, sizes of int, size_t, instruction
// and number, floating-point numbers, then the tail that catches text-mode conversions.
const char kHeader[] = "\x1bLua\x52\x00\x01\x04\x04\x04\x08\x00\x19\x93\r\n\x1a\n";

class ChunkWriter {
 public:
  explicit ChunkWriter(std::string& out) : out_(out) {}

  void Function(const Proto* f) {
    Int(f->linedefined);
    Int(f->lastlinedefined);
    Byte(f->numparams);
    Byte(f->is_vararg);
    Byte(f->maxstacksize);
    Int(f->sizecode);
    for (int i = 0; i < f->sizecode; ++i) AppendLittleEndian(out_, f->code[i], 4);
    Int(f->sizek);
    for (int i = 0; i < f->sizek; ++i) Constant(&f->k[i]);
    Int(f->sizep);
    for (int i = 0; i < f->sizep; ++i) Function(f->p[i]);
    Int(f->sizeupvalues);
    for (int i = 0; i < f->sizeupvalues; ++i) {
      Byte(f->upvalues[i].instack);
      Byte(f->upvalues[i].idx);
    }
    String(f->source);
    Int(f->sizelineinfo);
    for (int i = 0; i < f->sizelineinfo; ++i) Int(f->lineinfo[i]);
    Int(f->sizelocvars);
    for (int i = 0; i < f->sizelocvars; ++i) {
      String(f->locvars[i].varname);
      Int(f->locvars[i].startpc);
      Int(f->locvars[i].endpc);
    }
    // The upvalue count is written again before the names, because the format keeps the names as a
    // separate debug list after the locals.
    Int(f->sizeupvalues);
    for (int i = 0; i < f->sizeupvalues; ++i) String(f->upvalues[i].name);
  }

  bool Fits() const { return fits_; }

 private:
  void Byte(int value) { out_.push_back(static_cast<char>(value)); }
  // Casting to uint32_t keeps a negative int as its 32-bit two's complement pattern.
  void Int(int value) { AppendLittleEndian(out_, static_cast<uint32_t>(value), 4); }

  void String(const TString* s) {
    if (s == nullptr) {
      AppendLittleEndian(out_, 0, 4);
      return;
    }
    const size_t size = s->tsv.len + 1;  // with the terminating zero
    // A length past 32 bits only clears fits_; writing goes on, and WriteChunk32 returns the flag.
    if (size > 0xFFFFFFFFu) fits_ = false;
    AppendLittleEndian(out_, size, 4);
    out_.append(getstr(s), size);
  }

  void Constant(const TValue* o) {
    const int type = ttypenv(o);
    Byte(type);
    switch (type) {
      case LUA_TBOOLEAN: Byte(bvalue(o)); break;
      case LUA_TNUMBER: {
        const double number = nvalue(o);
        uint64_t bits;
        // The double's bits are copied unchanged, so the number reads back exactly.
        std::memcpy(&bits, &number, sizeof(bits));
        AppendLittleEndian(out_, bits, 8);
        break;
      }
      case LUA_TSTRING: String(rawtsvalue(o)); break;
      default: break;  // nil
    }
  }

  std::string& out_;
  bool fits_ = true;
};

}  // namespace

bool WriteChunk32(const Proto* main, std::string& chunk) {
  chunk.assign(kHeader, sizeof(kHeader) - 1);
  ChunkWriter writer(chunk);
  writer.Function(main);
  return writer.Fits();
}
