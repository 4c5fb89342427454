// The package manager's manifest (winget, ManifestVersion 1.10.0, multi-file: version,
// installer and default locale) for the installer that qlmpack has just written: its
// switches, exit codes and uninstall entry as the installer has them.
#pragma once
#include <string>
#include <vector>

struct WingetPackage {
  std::string identifier;  // Publisher.Package (--winget-id)
  std::string installerUrl;
  std::string license;
  std::string shortDescription;
  std::string executionLevel;  // of the installer's manifest: decides scope and elevation
  // The uninstall entry, from the configuration: global_product_id (the entry's key name),
  // global_product_name, global_product_version, global_publisher.
  std::string productCode, name, version, publisher;
  std::string sha256;  // of the final installer file
};

// The file names of the manifest, in the order written.
std::vector<std::string> WingetFileNames(const std::string& identifier);

// Checks the values against the manifest's rules (patterns and lengths); false with a
// one-line message naming the first that breaks one.
bool CheckWingetPackage(const WingetPackage& package, std::string& error);

// Writes the three files into `folder` (created when missing); returns their paths.
bool WriteWingetManifest(const std::string& folder, const WingetPackage& package,
                         std::vector<std::string>& written, std::string& error);
