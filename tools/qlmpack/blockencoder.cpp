/*
 * Compresses a folder's bytes as LZMA2 blocks encoded in parallel and joined into one stream.
 * EncodeLzma2Blocks reads fixed-size blocks on the calling thread, starts an asynchronous
 * EncodeBlock for each, and once the thread limit is reached collects the oldest result before
 * reading on. Each block gets its own encoder, so blocks share no state. The joined stream drops
 * every earlier block's trailing end marker, keeping only the last. X86FilterSource can sit
 * between the raw source and the encoder, converting through a sliding window.
 */
#include "blockencoder.h"

#include <algorithm>
#include <deque>
#include <future>
#include <memory>
#include <thread>

#include "Alloc.h"
#include "Bra.h"
#include "Lzma2Enc.h"
#include "hostfs.h"

namespace {

// Refill size of X86FilterSource: unconverted bytes kept from the last round leave less room for
// new input.
constexpr size_t kFilterWindow = static_cast<size_t>(1) << 20;
// An encoder at the strongest level holds about 11.5 bytes per dictionary byte (binary-tree
// match finder); a thread holds its block and the block's output besides.
uint64_t ThreadMemory(size_t blockSize) {
  // For 256 MB blocks: 128 MB × 12 = 1.5 GB of coder plus 512 MB of input and output, about 2 GB
  // per thread.
  return std::min(blockSize, kLzma2Dictionary) * static_cast<uint64_t>(12) + 2 * blockSize;
}
// The LZMA2 end marker; every block but the last goes without it.
constexpr char kEndMarker = 0;

// Outcome of one block; packed ends with that block's end marker when encoding succeeds.
struct BlockResult {
  SRes status = SZ_OK;
  std::string packed;
  uint8_t property = 0;
};

// Owns one encoder so every return path of EncodeBlock destroys it; copying is deleted to prevent
// a double destroy.
class EncoderHandle {
 public:
  EncoderHandle() : encoder_(Lzma2Enc_Create(&g_Alloc, &g_BigAlloc)) {}
  ~EncoderHandle() {
    if (encoder_) Lzma2Enc_Destroy(encoder_);
  }
  EncoderHandle(const EncoderHandle&) = delete;
  EncoderHandle& operator=(const EncoderHandle&) = delete;
  CLzma2EncHandle Get() const { return encoder_; }

 private:
  CLzma2EncHandle encoder_;
};

BlockResult EncodeBlock(std::unique_ptr<std::string> block, size_t blockSize) {
  BlockResult result;
  EncoderHandle encoder;
  if (!encoder.Get()) {
    result.status = SZ_ERROR_MEM;
    return result;
  }
  CLzma2EncProps props;
  Lzma2EncProps_Init(&props);
  props.lzmaProps.level = 9;
  props.lzmaProps.dictSize = static_cast<UInt32>(std::min(blockSize, kLzma2Dictionary));
  props.lzmaProps.reduceSize = block->size();
  props.lzmaProps.numThreads = 1;
  // One solid stream on one thread, so a block's output depends only on its bytes.
  props.blockSize = LZMA2_ENC_PROPS_BLOCK_SIZE_SOLID;
  props.numBlockThreads_Max = 1;
  props.numTotalThreads = 1;
  result.status = Lzma2Enc_SetProps(encoder.Get(), &props);
  if (result.status != SZ_OK) return result;
  result.property = Lzma2Enc_WriteProperties(encoder.Get());
  // Incompressible data is stored in chunks of 64 KB with a 3-byte header each.
  size_t size = block->size() + block->size() / 1024 + 1024;
  // Room for the worst case: a 1 MB block gets 1048576 + 1024 + 1024 bytes; Encode2 writes back
  // the bytes produced.
  result.packed.resize(size);
  result.status = Lzma2Enc_Encode2(encoder.Get(), nullptr, reinterpret_cast<Byte*>(&result.packed[0]),
                                   &size, nullptr, reinterpret_cast<const Byte*>(block->data()),
                                   block->size(), nullptr);
  result.packed.resize(size);
  return result;
}

std::string StatusText(SRes status) {
  return status == SZ_ERROR_MEM ? "out of memory compressing the payload"
                                : "compressing the payload failed (LZMA SDK status " +
                                      std::to_string(status) + ")";
}

// Fills `block` with up to `size` bytes; false on a read error.
bool ReadBlock(FolderSource& source, size_t size, std::string& block, std::string& error) {
  // Loops because one Read may return fewer bytes than asked; a short result means the source
  // ended.
  block.resize(size);
  size_t filled = 0;
  while (filled < block.size()) {
    size_t got = 0;
    if (!source.Read(reinterpret_cast<uint8_t*>(&block[filled]), block.size() - filled, got,
                     error)) {
      return false;
    }
    if (got == 0) break;
    filled += got;
  }
  block.resize(filled);
  return true;
}

}  // namespace

X86FilterSource::X86FilterSource(FolderSource& raw)
    : raw_(raw), state_(Z7_BRANCH_CONV_ST_X86_STATE_INIT_VAL) {}

bool X86FilterSource::Read(uint8_t* buffer, size_t size, size_t& got, std::string& error) {
  // Keeps the bytes that wait for their successors, then converts what the new input allows
  // (nothing while fewer than five bytes are known).
  while (ready_ == 0 && !ended_) {
    // Runs only once every converted byte was handed on; position_ advances so the converter sees
    // stream offsets.
    window_.erase(0, converted_);
    position_ += static_cast<uint32_t>(converted_);
    const size_t kept = window_.size();
    window_.resize(kFilterWindow);
    size_t read = 0;
    if (!raw_.Read(reinterpret_cast<uint8_t*>(&window_[kept]), window_.size() - kept, read,
                   error)) {
      return false;
    }
    window_.resize(kept + read);
    Byte* data = reinterpret_cast<Byte*>(&window_[0]);
    if (read == 0) {
      ended_ = true;  // the last few bytes stay as they are
      converted_ = window_.size();
    } else {
      // The converter returns where it stopped; bytes after that wait in the window for more
      // input.
      converted_ = static_cast<size_t>(
          z7_BranchConvSt_X86_Enc(data, window_.size(), position_, &state_) - data);
    }
    ready_ = converted_;
  }
  got = std::min(size, ready_);
  // Example: converted_ 1000, ready_ 1000, size 300 copies bytes 0–299 and leaves ready_ 700 for
  // the next call.
  std::copy_n(window_.data() + (converted_ - ready_), got, buffer);
  ready_ -= got;
  // After the end every further call returns got 0.
  if (ended_ && ready_ == 0) converted_ = 0, window_.clear();
  return true;
}

size_t Lzma2BlockSize(uint64_t total) {
  // Example: 600 MB gives 3 blocks of 200 MB; 0 bytes gives 1 block of size 1.
  const uint64_t blocks = std::max<uint64_t>(1, (total + kMaxLzma2Block - 1) / kMaxLzma2Block);
  return static_cast<size_t>(std::max<uint64_t>(1, (total + blocks - 1) / blocks));
}

bool EncodeLzma2Blocks(FolderSource& source, uint64_t total, EncodedFolder& folder,
                       std::string& error) {
  folder = EncodedFolder();
  const size_t blockSize = Lzma2BlockSize(total);
  const uint64_t blocks = (total + blockSize - 1) / blockSize;
  const uint64_t threads = std::max<uint64_t>(
      1, std::min<uint64_t>({blocks, std::max(1u, std::thread::hardware_concurrency()),
                             UsableMemory() / ThreadMemory(blockSize)}));
  std::deque<std::future<BlockResult>> running;
  SRes status = SZ_OK;
  // Hands on the oldest block: blocks leave in the order they came.
  auto collect = [&] {
    BlockResult result = running.front().get();
    running.pop_front();
    // After a failure the remaining tasks are still awaited, but their output is dropped.
    if (status != SZ_OK) return;
    status = result.status;
    if (folder.packed.empty()) folder.property = result.property;
    if (!folder.packed.empty()) folder.packed.pop_back();  // the previous block's end marker
    folder.packed += result.packed;
  };
  bool readOk = true;
  for (bool first = true;; first = false) {
    auto block = std::make_unique<std::string>();
    readOk = ReadBlock(source, blockSize, *block, error);
    // The first block is queued even when empty, so empty input still yields a stream with an end
    // marker; an empty later block means the input ended on a block boundary.
    if (!readOk || (block->empty() && !first)) break;
    const bool last = block->size() < blockSize;
    folder.unpackedSize += block->size();
    running.push_back(std::async(std::launch::async, EncodeBlock, std::move(block), blockSize));
    // Keeps at most `threads` blocks in flight; reading waits for the oldest one.
    if (running.size() >= threads) collect();
    if (last) break;
  }
  while (!running.empty()) collect();
  if (!readOk) return false;
  if (status != SZ_OK) {
    error = StatusText(status);
    return false;
  }
  // A stream that is empty or lacks its final end marker counts as a failed encode.
  if (folder.packed.empty() || folder.packed.back() != kEndMarker) {
    error = StatusText(SZ_ERROR_FAIL);
    return false;
  }
  return true;
}
