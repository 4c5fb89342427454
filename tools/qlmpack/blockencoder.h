// LZMA2 in independent blocks, several at a time: the form in which the installer decodes a
// payload on one thread per core. Every block is a fixed amount of input compressed on its own
// (dictionary, state and properties reset at its start), so the output depends on the input
// alone, not on the number of threads or the machine.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Input bytes of one solid folder, read in order.
class FolderSource {
 public:
  virtual ~FolderSource() = default;
  // Up to `size` bytes into `buffer`; `got` 0 at the end. False with a message in `error`.
  virtual bool Read(uint8_t* buffer, size_t size, size_t& got, std::string& error) = 0;
};

// The bytes of `source` through the x86 branch converter (BCJ), which makes the call and jump
// addresses of machine code absolute so that they compress better.
class X86FilterSource : public FolderSource {
 public:
  explicit X86FilterSource(FolderSource& raw);
  bool Read(uint8_t* buffer, size_t size, size_t& got, std::string& error) override;

 private:
  FolderSource& raw_;
  std::string window_;
  size_t ready_ = 0;      // bytes at the front of window_ converted and not yet handed on
  size_t converted_ = 0;  // end of the converted bytes in window_
  uint32_t position_ = 0;  // stream position of window_[0], as the converter counts it
  uint32_t state_ = 0;
  bool ended_ = false;
};

// The most input bytes per block, and the largest dictionary of a block's coder. Each block
// starts with an empty dictionary, so fewer, larger blocks with larger dictionaries compress
// better: blocks of 256 MB are the largest of which the installer decodes two at a time
// within its memory limit, and a 128 MB dictionary (an encoder of about 1.5 GB) still fits a
// 32-bit qlmpack.exe.
constexpr size_t kMaxLzma2Block = static_cast<size_t>(256) << 20;
constexpr size_t kLzma2Dictionary = static_cast<size_t>(128) << 20;

// The input bytes per block for `total` bytes: as few blocks as kMaxLzma2Block allows, all of
// one size (the last one smaller by the remainder), so that their coders finish together.
size_t Lzma2BlockSize(uint64_t total);

struct EncodedFolder {
  std::string packed;   // the LZMA2 stream
  uint8_t property = 0;  // the coder's dictionary byte
  uint64_t unpackedSize = 0;
};

// Compresses the `total` bytes of `source` at the strongest level, one block per thread on as
// many threads as the machine has cores, blocks and memory for.
bool EncodeLzma2Blocks(FolderSource& source, uint64_t total, EncodedFolder& folder,
                       std::string& error);
