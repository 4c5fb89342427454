#include "payloadnames.h"

#include <algorithm>
#include <map>

#include "utf16.h"

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), Upper);
  return text;
}

// CON, PRN, AUX, NUL, COM1-COM9 and LPT1-LPT9 name devices in every folder, with any extension.
bool IsDeviceName(const std::string& component) {
  const std::string stem = UpperAscii(component.substr(0, component.find('.')));
  std::string trimmed = stem;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  if (trimmed == "CON" || trimmed == "PRN" || trimmed == "AUX" || trimmed == "NUL") return true;
  return trimmed.size() == 4 && (trimmed.compare(0, 3, "COM") == 0 ||
                                 trimmed.compare(0, 3, "LPT") == 0) &&
         trimmed[3] >= '1' && trimmed[3] <= '9';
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
  size_t start = 0;
  for (;;) {
    const size_t slash = name.find('/', start);
    const std::string reason = ComponentReason(name.substr(start, slash - start));
    if (!reason.empty()) return reason;
    if (slash == std::string::npos) return std::string();
    start = slash + 1;
  }
}

std::string CaseCollision(const std::vector<std::string>& names) {
  std::map<std::string, const std::string*> seen;
  for (const std::string& name : names) {
    const auto inserted = seen.emplace(UpperAscii(name), &name);
    if (!inserted.second) return "\"" + *inserted.first->second + "\" and \"" + name + "\"";
  }
  return std::string();
}
