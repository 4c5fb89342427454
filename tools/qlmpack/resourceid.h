// Identifiers of the resources in a Windows program, and the resources qlmpack adds.
#pragma once
#include <cstdint>
#include <string>

// A resource type or name: a number, or a name. Names are kept in upper case, as the system
// upper-cases a name before it looks it up.
struct ResourceId {
  uint16_t number = 0;
  std::u16string name;  // empty: the number identifies the resource

  static ResourceId Number(uint16_t number);
  // `name` is ASCII; lower-case letters become upper case.
  static ResourceId Named(const char* name);
  // The name, or "#" and the number: the form resource tools print.
  std::string Text() const;
  // The order of a resource directory: names first, by UTF-16 code units, then numbers.
  bool operator<(const ResourceId& other) const;
  bool operator==(const ResourceId& other) const {
    return number == other.number && name == other.name;
  }
};

constexpr uint16_t kIconType = 3;           // RT_ICON
constexpr uint16_t kIconGroupType = 14;     // RT_GROUP_ICON
constexpr uint16_t kManifestType = 24;      // RT_MANIFEST
constexpr uint16_t kNeutralLanguage = 0;    // LANG_NEUTRAL, SUBLANG_NEUTRAL

struct PackResource {
  ResourceId type;
  ResourceId name;
  std::string bytes;
};
