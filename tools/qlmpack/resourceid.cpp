/*
 * Named upper-cases ASCII letters only, and Text prints numbers as "#" plus the number. operator<
 * places every named id before every numbered one, so "ICON" sorts before "#3".
 */
#include "resourceid.h"

#include "utf16.h"

ResourceId ResourceId::Number(uint16_t number) {
  ResourceId id;
  id.number = number;
  return id;
}

ResourceId ResourceId::Named(const char* name) {
  ResourceId id;
  for (const char* p = name; *p; ++p) {
    id.name.push_back(static_cast<char16_t>(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p));
  }
  return id;
}

std::string ResourceId::Text() const {
  return name.empty() ? "#" + std::to_string(number) : Utf16ToUtf8(name);
}

bool ResourceId::operator<(const ResourceId& other) const {
  if (name.empty() != other.name.empty()) return !name.empty();
  return name.empty() ? number < other.number : name < other.name;
}
