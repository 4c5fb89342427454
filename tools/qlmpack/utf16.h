// UTF-8 to UTF-16, for the names that archives and resource sections store as UTF-16.
#pragma once
#include <string>
#include <string_view>

// False when `text` is not well-formed UTF-8 (the name cannot be stored then).
bool Utf8ToUtf16(std::string_view text, std::u16string& out);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
