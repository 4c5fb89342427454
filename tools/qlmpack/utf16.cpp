/*
 * Converts between UTF-8 and UTF-16. Utf8ToUtf16 is strict and returns false at the first
 * malformed sequence, so such a name is rejected rather than altered. Utf16ToUtf8 never fails: a
 * surrogate without its partner is written as U+FFFD.
 */
#include "utf16.h"

#include <cstdint>

bool Utf8ToUtf16(std::string_view text, std::u16string& out) {
  // On a false result, `out` keeps whatever was converted before the bad sequence.
  out.clear();
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra;
    uint32_t code;
    uint32_t minimum;
    if (lead < 0x80) {
      // The lead byte sets how many continuation bytes follow and supplies the top bits of the
      // code. `minimum` is the smallest code that needs this many bytes, and it is used to reject
      // overlong forms.
      extra = 0, code = lead, minimum = 0;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, code = lead & 0x07, minimum = 0x10000;
    } else {
      // A continuation byte (10xxxxxx) or a byte of F8 or above cannot start a character.
      return false;
    }
    // Checks that the whole sequence fits before reading it; a lone E2 at the end of the text
    // returns false.
    if (text.size() - i < static_cast<size_t>(1 + extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits. For E2 82 AC the code goes 0x2, then 0x82, then
      // 0x20AC.
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    // Codes above U+FFFF become a surrogate pair. U+1F600 less 0x10000 is 0xF600, which gives
    // 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += 1 + extra;
  }
  return true;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t code = text[i];
    // A high surrogate is combined only with a low surrogate that follows it, and the ++i consumes
    // that second unit.
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      // Only joined pairs reach this branch, so the code is at most 0x10FFFF and four bytes always
      // suffice.
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}
