// The package manager's manifest (winget, ManifestVersion 1.10.0, multi-file: version,
// installer and default locale) for the installer that qlmpack has just written: its
// switches, exit codes and uninstall entry as the installer has them.
#pragma once
#include <string>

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

// The manifest's rules (patterns and lengths) for the values that the command line gives (a
// licence and description only when given) and for those of the configuration; false with a
// one-line message naming the first value that breaks one.
bool CheckWingetOptions(const std::string& identifier, const std::string& installerUrl,
                        const std::string& license, const std::string& shortDescription,
                        std::string& error);
bool CheckWingetPackage(const WingetPackage& package, std::string& error);

// Writes the three files into `folder` (created when missing): <identifier>.yaml,
// <identifier>.installer.yaml and <identifier>.locale.en-US.yaml.
bool WriteWingetManifest(const std::string& folder, const WingetPackage& package,
                         std::string& error);
