/*
 * Checks item names against the rules Windows puts on file names. UnsafeNameReason first converts
 * the whole name to UTF-16 to measure its length, then splits it at each '/' and passes every
 * component to ComponentReason, whose last test is the device-name test. CaseCollision folds each
 * name to upper case one UTF-16 unit at a time and looks the folded form up among the names seen
 * so far.
 */
#include "payloadnames.h"

#include <algorithm>
#include <map>

#include "namecase.h"
#include "utf16.h"

namespace {

// Only ASCII a to z change, whatever the locale, so the device test gives the same answer
// everywhere.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), Upper);
  return text;
}

// CON, PRN, AUX, NUL, CONIN$ and CONOUT$ name devices in every folder, with any extension, and
// so do COM and LPT followed by a digit or by a superscript one, "¹", "²" or "³", which
// Windows reads as the digit.
bool IsDeviceName(const std::string& component) {
  // Without a dot, find gives npos and the whole component is the stem. "lpt1.txt" gives stem
  // "LPT1" and port "1". "CON .txt" becomes "CON" once the trailing blanks are dropped.
  std::string stem = UpperAscii(component.substr(0, component.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (stem == device) return true;
  }
  if (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0) return false;
  const std::string port = stem.substr(3);
  return (port.size() == 1 && port[0] >= '0' && port[0] <= '9') || port == "\xC2\xB9" ||
         port == "\xC2\xB2" || port == "\xC2\xB3";
}

std::string ComponentReason(const std::string& component) {
  if (component.empty()) return "empty folder name";
  if (component == "." || component == "..") return "'" + component + "' step";
  for (char c : component) {
    const auto u = static_cast<unsigned char>(c);
    if (c == ':') return "colon: a drive or stream";
    if (u < 0x20) return "control character";
    if (std::string("<>\"|?*\\").find(c) != std::string::npos) {
      return std::string("character '") + c + "' that Windows does not allow in names";
    }
  }
  if (component.back() == '.' || component.back() == ' ') {
    return "ends with a dot or blank, which Windows drops";
  }
  if (IsDeviceName(component)) return "device name";
  return std::string();
}

}  // namespace

std::string UnsafeNameReason(const std::string& name) {
  std::u16string utf16;
  if (!Utf8ToUtf16(name, utf16)) return "not UTF-8";
  if (utf16.size() > kMaxInstalledName) {
    return "longer than " + std::to_string(kMaxInstalledName) +
           " characters, too long for Windows programs (259) below an installation folder "
           "such as C:\\Program Files (x86)\\<product>";
  }
  size_t start = 0;
  for (;;) {
    const size_t slash = name.find('/', start);
    // When no slash is left, npos minus start takes the rest of the name. "a//b" therefore yields
    // an empty middle component and fails as an empty folder name.
    const std::string reason = ComponentReason(name.substr(start, slash - start));
    if (!reason.empty()) return reason;
    if (slash == std::string::npos) return std::string();
    start = slash + 1;
  }
}

std::string CaseCollision(const std::vector<std::string>& names) {
  std::map<std::u16string, const std::string*> seen;
  for (const std::string& name : names) {
    std::u16string folded;
    Utf8ToUtf16(name, folded);
    for (char16_t& unit : folded) unit = UpperCaseUnit(unit);
    const auto inserted = seen.emplace(folded, &name);
    // The search ends at the first duplicate in input order, and the message names the earlier
    // name first.
    if (!inserted.second) return "\"" + *inserted.first->second + "\" and \"" + name + "\"";
  }
  return std::string();
}
