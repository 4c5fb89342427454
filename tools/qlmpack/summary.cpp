/*
 * Builds the --json summary as hand-written text. Each resource and each warning goes on its own
 * line, and the payload is one object, or null when no payload pointer is given. An empty array
 * closes on the same line, as in "resources": [].
 */
#include "summary.h"

#include "texttools.h"

namespace {

std::string JsonString(const std::string& text) { return DoubleQuoted(text, "\\u%04x"); }

}  // namespace

std::string JsonSummary(const std::string& output, const std::vector<PackResource>& resources,
                        const PayloadSummary* payload, const std::vector<std::string>& warnings) {
  std::string json = "{\n  \"output\": " + JsonString(output) + ",\n  \"resources\": [";
  for (size_t i = 0; i < resources.size(); ++i) {
    // The first element starts a new line; every later element puts a comma before its line break,
    // so no comma trails the last one.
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
