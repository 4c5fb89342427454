/*
 * Checks the fields of a winget package manifest and writes its three YAML files: version,
 * installer and default locale. Each file is concatenated from the shared Header, Identity and
 * Trailer, with every text value double-quoted through Yaml. CheckWingetOptions tests the
 * command-line options and CheckWingetPackage the values taken from the product globals.
 * WriteWingetManifest checks nothing itself, so the two Check functions alone keep the character
 * and length rules. Lengths are counted in UTF-8 characters, not bytes.
 */
#include "wingetmanifest.h"

#include <utility>

#include "hostfs.h"
#include "installexit.h"
#include "texttools.h"

namespace {

constexpr char kManifestVersion[] = "1.10.0";
constexpr char kLocale[] = "en-US";

// What the package manager makes of each exit code of the installer other than 0.
struct ReturnCode {
  unsigned code;
  const char* response;
};
// The installer manifest lists these in this order under ExpectedReturnCodes, each exit code
// paired with the response the package manager reports.
constexpr ReturnCode kReturnCodes[] = {
    {kInstallNotStarted, "contactSupport"},
    {kInstallCancelled, "cancelledByUser"},
    {kInstallFailedBeforeInstalling, "contactSupport"},
    {kInstallFailedInstalling, "contactSupport"},
    {kInstallAborted, "fileInUse"},
    {kInstallAnotherRunning, "installInProgress"},
    {kInstallDowngradeRefused, "downgrade"},
    {kInstallFolderRefused, "invalidParameter"},
    {kInstallCompletedRestartRequired, "rebootRequiredToFinish"},
};

// Every text goes in double quotes, so that a version such as 1.10 stays text.
std::string Yaml(const std::string& text) { return DoubleQuoted(text, "\\x%02x"); }

// Counts every byte that is not a continuation byte (10xxxxxx), so "é" (C3 A9) counts as one
// character. Well-formedness is not checked here.
size_t Characters(const std::string& text) {
  size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// True for any byte below 0x20 or any byte listed in `forbidden`. Bytes of 0x80 and above pass, so
// non-ASCII letters are allowed.
bool HasAny(const std::string& text, const char* forbidden) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20) return true;
    for (const char* f = forbidden; *f; ++f) {
      if (c == *f) return true;
    }
  }
  return false;
}

// Two to eight parts of 1 to 32 characters, separated by dots, without blanks.
bool IsPackageIdentifier(const std::string& id) {
  // The whole identifier may have at most 128 characters. Blanks, tabs and other control bytes are
  // rejected before the parts are counted.
  if (Characters(id) > 128 || HasAny(id, " \t\\/:*?\"<>|")) return false;
  size_t parts = 0;
  size_t start = 0;
  for (;;) {
    const size_t dot = id.find('.', start);
    // With npos, substr takes the rest of the text. An empty part, from "a..b" or a trailing dot,
    // has length 0 and fails.
    const size_t length =
        Characters(id.substr(start, dot == std::string::npos ? dot : dot - start));
    if (length < 1 || length > 32) return false;
    ++parts;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  // "Example.Tool" has two parts and passes; "Example" alone has one part and fails.
  return parts >= 2 && parts <= 8;
}

bool IsWebAddress(const std::string& url) {
  // Only the first eight bytes are lowercased, which is enough to match the scheme without regard
  // to case.
  const std::string lower = [&] {
    std::string text = url.substr(0, 8);
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return text;
  }();
  const size_t scheme = lower.compare(0, 8, "https://") == 0  ? 8
                        : lower.compare(0, 7, "http://") == 0 ? 7
                                                              : 0;
  return scheme != 0 && url.size() > scheme && Characters(url) <= 2048 &&
         url.find_first_of("\r\n") == std::string::npos;
}

// The first line records the qlmpack version. The second points a YAML language server at the
// schema for this manifest type and version.
std::string Header(const char* type) {
  return std::string("# Written by qlmpack ") + QLMPACK_VERSION +
         " for the installer it built.\n# yaml-language-server: "
         "$schema=https://aka.ms/winget-manifest." +
         type + "." + kManifestVersion + ".schema.json\n";
}

// Each of the three files carries the same identifier and version, which the package manager uses
// to tie them together.
std::string Identity(const WingetPackage& package) {
  return "PackageIdentifier: " + Yaml(package.identifier) +
         "\nPackageVersion: " + Yaml(package.version) + "\n";
}

std::string Trailer(const char* type) {
  return std::string("ManifestType: ") + Yaml(type) +
         "\nManifestVersion: " + Yaml(kManifestVersion) + "\n";
}

std::string VersionFile(const WingetPackage& package) {
  return Header("version") + Identity(package) + "DefaultLocale: " + Yaml(kLocale) + "\n" +
         Trailer("version");
}

std::string LocaleFile(const WingetPackage& package) {
  return Header("defaultLocale") + Identity(package) + "PackageLocale: " + Yaml(kLocale) +
         "\nPublisher: " + Yaml(package.publisher) + "\nPackageName: " + Yaml(package.name) +
         "\nLicense: " + Yaml(package.license) +
         "\nShortDescription: " + Yaml(package.shortDescription) + "\n" + Trailer("defaultLocale");
}

std::string InstallerFile(const WingetPackage& package) {
  std::string text = Header("installer") + Identity(package) + "InstallerType: \"exe\"\n";
  // An installer that asks for elevation itself installs for the machine (the uninstall
  // entry under HKLM); one that runs as its caller is left to the package manager's default.
  const bool elevates = package.executionLevel != "asInvoker";
  if (elevates) text += "Scope: \"machine\"\n";
  // The escaped quotes keep the path in /DIR= and /LOG= a single argument once the package manager
  // fills in <INSTALLPATH> or <LOGPATH>.
  text +=
      "InstallModes:\n  - \"interactive\"\n  - \"silent\"\n  - \"silentWithProgress\"\n"
      "InstallerSwitches:\n"
      "  Silent: \"/VERYSILENT /SUPPRESSMSGBOXES /NORESTART\"\n"
      "  SilentWithProgress: \"/SILENT /SUPPRESSMSGBOXES /NORESTART\"\n"
      "  InstallLocation: \"/DIR=\\\"<INSTALLPATH>\\\"\"\n"
      "  Log: \"/LOG=\\\"<LOGPATH>\\\"\"\n"
      "ExpectedReturnCodes:\n";
  for (const ReturnCode& code : kReturnCodes) {
    text += "  - InstallerReturnCode: " + std::to_string(code.code) +
            "\n    ReturnResponse: " + Yaml(code.response) + "\n";
  }
  // The product code is written twice, at the top level and in the Apps and Features entry, next
  // to the same name, publisher and version.
  text += "UpgradeBehavior: \"install\"\nProductCode: " + Yaml(package.productCode) +
          "\nAppsAndFeaturesEntries:\n  - DisplayName: " + Yaml(package.name) +
          "\n    Publisher: " + Yaml(package.publisher) +
          "\n    DisplayVersion: " + Yaml(package.version) +
          "\n    ProductCode: " + Yaml(package.productCode) + "\n";
  if (elevates) text += "ElevationRequirement: \"elevatesSelf\"\n";
  // One installer entry is written, always for the x86 architecture, with the URL and hash given
  // in `package`.
  text +=
      "Installers:\n  - Architecture: \"x86\"\n    InstallerUrl: " + Yaml(package.installerUrl) +
      "\n    InstallerSha256: " + Yaml(package.sha256) + "\n";
  return text + Trailer("installer");
}

// False with a message when `value` has fewer or more characters than the manifest allows.
bool CheckLength(const char* what, const std::string& value, size_t minimum, size_t maximum,
                 std::string& error) {
  // Length is counted in characters, so a three-letter license such as "MIT" meets the minimum of
  // 3.
  const size_t length = Characters(value);
  if (length >= minimum && length <= maximum) return true;
  error = std::string(what) + " \"" + value + "\" must have " + std::to_string(minimum) + " to " +
          std::to_string(maximum) + " characters in a package manifest";
  return false;
}

}  // namespace

bool CheckWingetOptions(const std::string& identifier, const std::string& installerUrl,
                        const std::string& license, const std::string& shortDescription,
                        std::string& error) {
  if (!IsPackageIdentifier(identifier)) {
    error = "--winget-id " + identifier +
            " is no package identifier (Publisher.Package: 2 to 8 parts of 1 to 32 characters "
            "without blanks or \\/:*?\"<>|)";
    return false;
  }
  if (!IsWebAddress(installerUrl)) {
    error = "--installer-url " + installerUrl + " is no http:// or https:// address";
    return false;
  }
  // An empty license or short description is allowed and left unchecked; otherwise each must have
  // 3 to 512 or 3 to 256 characters. The error holds the first check that fails.
  return (license.empty() || CheckLength("--license", license, 3, 512, error)) &&
         (shortDescription.empty() ||
          CheckLength("--short-description", shortDescription, 3, 256, error));
}

bool CheckWingetPackage(const WingetPackage& package, std::string& error) {
  // Path and shell characters and control bytes are rejected in the version before its length is
  // checked.
  if (HasAny(package.version, "\\/:*?\"<>|")) {
    error = "global_product_version \"" + package.version +
            "\" cannot be a package version (no \\/:*?\"<>| or control characters)";
    return false;
  }
  // && stops at the first failing check, so `error` describes exactly one field.
  return CheckLength("global_product_version", package.version, 1, 128, error) &&
         CheckLength("global_product_name", package.name, 2, 256, error) &&
         CheckLength("global_publisher", package.publisher, 2, 256, error) &&
         CheckLength("global_product_id", package.productCode, 1, 255, error);
}

bool WriteWingetManifest(const std::string& folder, const WingetPackage& package,
                         std::string& error) {
  if (!MakeFolder(folder, error)) return false;
  // The files are named after the identifier: Example.Tool.yaml, Example.Tool.installer.yaml and
  // Example.Tool.locale.en-US.yaml, all in `folder`.
  const std::pair<std::string, std::string> files[] = {
      {".yaml", VersionFile(package)},
      {".installer.yaml", InstallerFile(package)},
      {std::string(".locale.") + kLocale + ".yaml", LocaleFile(package)}};
  for (const auto& file : files) {
    // Writing stops at the first failure, and any file written before it stays on disk.
    if (!WriteWholeFile(folder + "/" + package.identifier + file.first, file.second, error)) {
      return false;
    }
  }
  return true;
}
