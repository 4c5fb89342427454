#include "sha256.h"

#include <windows.h>
#include <bcrypt.h>

#include "procaddress.h"
#include "safelibrary.h"

namespace {

// bcrypt is no known library of the system: it is loaded from the system folder by name, so
// that a copy planted beside the program (a download folder, an installation folder) is never
// the one that hashes what an elevated program is about to trust.
struct Bcrypt {
  using OpenProvider = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE*, LPCWSTR, LPCWSTR, ULONG);
  using CloseProvider = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, ULONG);
  using CreateHash = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, BCRYPT_HASH_HANDLE*, PUCHAR, ULONG,
                                       PUCHAR, ULONG, ULONG);
  using HashData = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG);
  using FinishHash = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG);
  using DestroyHash = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE);

  Bcrypt() : module(LoadSystemLibrary(L"bcrypt.dll")) {}
  bool Loaded() const {
    return openProvider && closeProvider && createHash && hashData && finishHash && destroyHash;
  }

  HMODULE module;
  OpenProvider openProvider = LookUpFunction<OpenProvider>(module, "BCryptOpenAlgorithmProvider");
  CloseProvider closeProvider =
      LookUpFunction<CloseProvider>(module, "BCryptCloseAlgorithmProvider");
  CreateHash createHash = LookUpFunction<CreateHash>(module, "BCryptCreateHash");
  HashData hashData = LookUpFunction<HashData>(module, "BCryptHashData");
  FinishHash finishHash = LookUpFunction<FinishHash>(module, "BCryptFinishHash");
  DestroyHash destroyHash = LookUpFunction<DestroyHash>(module, "BCryptDestroyHash");
};

// Closes the algorithm provider and the hash object on every path.
struct HashHandles {
  explicit HashHandles(const Bcrypt& bcrypt) : calls(bcrypt) {}
  ~HashHandles() {
    if (hash) calls.destroyHash(hash);
    if (algorithm) calls.closeProvider(algorithm, 0);
  }
  const Bcrypt& calls;
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
};

}  // namespace

std::wstring Sha256Hex(const void* data, size_t size) {
  static const Bcrypt bcrypt;
  if (!bcrypt.Loaded()) return std::wstring();
  HashHandles handles(bcrypt);
  unsigned char digest[32];
  if (bcrypt.openProvider(&handles.algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0 ||
      bcrypt.createHash(handles.algorithm, &handles.hash, nullptr, 0, nullptr, 0, 0) != 0) {
    return std::wstring();
  }
  const auto* bytes = static_cast<const unsigned char*>(data);
  // One call hashes at most 4 GB.
  for (size_t done = 0; done < size;) {
    const ULONG part = static_cast<ULONG>(size - done > 0x40000000 ? 0x40000000 : size - done);
    if (bcrypt.hashData(handles.hash, const_cast<PUCHAR>(bytes + done), part, 0) != 0) {
      return std::wstring();
    }
    done += part;
  }
  if (bcrypt.finishHash(handles.hash, digest, sizeof(digest), 0) != 0) return std::wstring();
  static const wchar_t kHex[] = L"0123456789abcdef";
  std::wstring text;
  for (unsigned char byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
  }
  return text;
}
