#include "summary.h"

#include <cstdio>

namespace {

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof(escape), "\\u%04x", u);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

std::string JsonSummary(const std::string& output, const std::vector<PackResource>& resources,
                        const PayloadSummary* payload, const std::vector<std::string>& warnings) {
  std::string json = "{\n  \"output\": " + JsonString(output) + ",\n  \"resources\": [";
  for (size_t i = 0; i < resources.size(); ++i) {
    json += (i ? ",\n    " : "\n    ") + std::string("{\"type\": ") +
            JsonString(resources[i].type.Text()) + ", \"name\": " +
            JsonString(resources[i].name.Text()) +
            ", \"size\": " + std::to_string(resources[i].bytes.size()) + "}";
  }
  json += resources.empty() ? "],\n" : "\n  ],\n";
  json += "  \"payload\": ";
  json += payload ? "{\"files\": " + std::to_string(payload->files) + ", \"packed\": " +
                        std::to_string(payload->packed) + ", \"unpacked\": " +
                        std::to_string(payload->unpacked) + "}"
                  : std::string("null");
  json += ",\n  \"warnings\": [";
  for (size_t i = 0; i < warnings.size(); ++i) {
    json += (i ? ",\n    " : "\n    ") + JsonString(warnings[i]);
  }
  json += warnings.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return json;
}
