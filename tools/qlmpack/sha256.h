// SHA-256 (FIPS 180-4), for the installer hash that a package manager checks.
#pragma once
#include <string>

// The digest of `bytes` as 64 upper-case hexadecimal digits.
std::string Sha256Hex(const std::string& bytes);
