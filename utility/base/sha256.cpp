#include "sha256.h"

#include <windows.h>
#include <bcrypt.h>

namespace {

// Closes the algorithm provider and the hash object on every path.
struct HashHandles {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  ~HashHandles() {
    if (hash) BCryptDestroyHash(hash);
    if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
  }
};

}  // namespace

std::wstring Sha256Hex(const void* data, size_t size) {
  HashHandles handles;
  unsigned char digest[32];
  if (BCryptOpenAlgorithmProvider(&handles.algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0 ||
      BCryptCreateHash(handles.algorithm, &handles.hash, nullptr, 0, nullptr, 0, 0) != 0) {
    return std::wstring();
  }
  const auto* bytes = static_cast<const unsigned char*>(data);
  // BCryptHashData takes at most 4 GB a call.
  for (size_t done = 0; done < size;) {
    const ULONG part = static_cast<ULONG>(size - done > 0x40000000 ? 0x40000000 : size - done);
    if (BCryptHashData(handles.hash, const_cast<PUCHAR>(bytes + done), part, 0) != 0) {
      return std::wstring();
    }
    done += part;
  }
  if (BCryptFinishHash(handles.hash, digest, sizeof(digest), 0) != 0) return std::wstring();
  static const wchar_t kHex[] = L"0123456789abcdef";
  std::wstring text;
  for (unsigned char byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
  }
  return text;
}
