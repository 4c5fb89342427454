// SHA-256 of bytes in memory, as lower-case hexadecimal text (the system's implementation).
#pragma once
#include <string>

// Empty when the system cannot hash.
std::wstring Sha256Hex(const void* data, size_t size);
