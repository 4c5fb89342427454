// Whole-file reads and writes over the machine's C streams.
#include "hostfs.h"

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  bytes.clear();
  StdioFile file = OpenStdioFile(path, "rb");
  if (!file) {
    error = "cannot read " + path;
    return false;
  }
  char buffer[1 << 16];
  size_t count;
  // Reads 64 KiB at a time until fread returns 0; ferror then tells a read error from the end of
  // the file.
  while ((count = std::fread(buffer, 1, sizeof(buffer), file.Get())) > 0) {
    bytes.append(buffer, count);
  }
  if (std::ferror(file.Get())) {
    error = "cannot read " + path;
    return false;
  }
  return true;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error) {
  StdioFile file = OpenStdioFile(path, "wb");
  // fclose's result is checked because buffered data may first be written there; a short write or
  // a failed close both give the error.
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.Get()) != bytes.size() ||
      !file.Close()) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

std::string LeftOutLinkWarning(const std::string& what, const std::string& name) {
  return "the " + what + " leaves out the link \"" + name +
         "\": what it leads to is packed at its own place (an installer makes no links)";
}
