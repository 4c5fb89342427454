/*
 * Runs one qlmpack invocation. RunQlmpack parses the options, answers --help and --version, and
 * otherwise hands the options to a Build. Build::Run reads the stub, compiles the scripts, adds
 * the skin and payload and reads the package values, each step adding to resources_ and stopping
 * at the first error. The script checks then run against a planned view of the installer. Only
 * after them are the icon and uninstaller added, the installer written and the winget manifest
 * made from the written file. Check warnings and left-out-link warnings are printed together, and
 * --strict turns any of them into a failure before anything is written.
 */
#include "qlmpack.h"

#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "7zVersion.h"
#include "chunkcompiler.h"
#include "configvalues.h"
#include "hostfs.h"
#include "icongroup.h"
#include "installerwriter.h"
#include "lua.h"
#include "manifest.h"
#include "options.h"
#include "payloadfolder.h"
#include "peimage.h"
#include "readypayload.h"
#include "scriptcheck.h"
#include "sha256.h"
#include "skinarchive.h"
#include "summary.h"
#include "wingetmanifest.h"

namespace {

// Exit codes: 0 for a built installer and for --help and --version, 1 for a failed build, 2 for
// options that do not parse.
constexpr int kBuilt = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr uint16_t kSkinId = 999;
constexpr uint16_t kIconGroupId = 128;
constexpr uint16_t kManifestId = 1;  // the manifest the system reads when it starts a program

// Prints one error line to stderr and returns the code, so callers can return it directly.
int Fail(const std::string& message, int code = kFailed) {
  std::fprintf(stderr, "qlmpack: error: %s\n", message.c_str());
  return code;
}

PackResource Manifest(const std::string& executionLevel) {
  return {ResourceId::Number(kManifestType), ResourceId::Number(kManifestId),
          ApplicationManifest(executionLevel)};
}

// Everything one build reads and makes.
class Build {
 public:
  explicit Build(const Options& options) : options_(options) {}

  int Run() {
    std::string error;
    if (!ReadWholeFile(options_.stub, stub_, error)) return Fail(error);
    if (!IsPortableExecutable(stub_)) return Fail("not a Windows program (PE): " + options_.stub);
    // The steps run in order; a failing step leaves error set and skips the rest.
    if (!CompileScripts(error) || !AddSkin(error) || !AddPayload(error) || !LearnPackage(error)) {
      return Fail(error);
    }
    // The checks run before the uninstaller is added, so they see it, and the payload, by the
    // names PlannedInstaller expects for them.
    warnings_ = CheckScripts(checked_, PlannedInstaller());
    warnings_.insert(warnings_.end(), linkWarnings_.begin(), linkWarnings_.end());
    for (const std::string& warning : warnings_) {
      std::fprintf(stderr, "qlmpack: warning: %s\n", warning.c_str());
    }
    // Strict mode stops before AddIcon and AddUninstaller, so no uninstaller copy is made and no
    // output file is written.
    if (options_.strict && !warnings_.empty()) {
      return Fail("warnings fail the build (--strict); nothing was written");
    }
    if (!AddIcon(error) || !AddUninstaller(error)) return Fail(error);
    // The summary is made here because WriteInstaller takes stub_ and resources_ by move, after
    // which their contents are unspecified.
    const std::string summary = JsonSummary(options_.output, resources_, payload_.get(), warnings_);
    if (!WriteInstaller(std::move(stub_), std::move(resources_), options_.sign, options_.output,
                        error)) {
      return Fail(error);
    }
    // The manifest comes after the installer because its hash is taken from the output file as
    // written.
    if (!WriteManifest(error)) return Fail(error);
    if (options_.json) std::fputs(summary.c_str(), stdout);
    return kBuilt;
  }

 private:
  bool AddChunk(const std::string& path, const char* name, bool install,
                const std::vector<Define>& defines, std::string& error) {
    CompiledScript script;
    if (!CompileScript(path, defines, script, error)) return false;
    // The uninstall chunk runs in the uninstaller, among its resources, not the installer's.
    const bool inInstaller = std::string(name) != "UNINSTSCRIPT.LUAC";
    checked_.push_back({path, std::move(script.uses), std::move(script.calls),
                        std::move(script.fields), install, inInstaller});
    resources_.push_back({ResourceId::Named("LUA"), ResourceId::Named(name), script.chunk});
    return true;
  }

  bool CompileScripts(std::string& error) {
    // The manifest goes in first. The chunks follow, and only the configuration chunk gets the
    // defines; the uninstall chunk is added only when an uninstall script is named.
    resources_.push_back(Manifest(options_.executionLevel));
    return AddChunk(options_.config, "GLOBAL_VAR.LUAC", false, options_.defines, error) &&
           AddChunk(options_.install, "INSTSCRIPT.LUAC", true, {}, error) &&
           (options_.uninstall.empty() ||
            AddChunk(options_.uninstall, "UNINSTSCRIPT.LUAC", false, {}, error));
  }

  // What the checks know of the installer before its payload is packed: the stub's resources,
  // those added so far, and the payload and the uninstaller that the options name.
  CheckedInstaller PlannedInstaller() const {
    CheckedInstaller installer;
    installer.skinGlobals = skinGlobals_;
    std::vector<std::pair<ResourceId, ResourceId>> names;
    // A stub whose resources cannot be listed adds no names here; Run has already checked that the
    // stub is a program.
    ListResources(stub_, names);
    for (const PackResource& resource : resources_) {
      names.emplace_back(resource.type, resource.name);
    }
    if (!options_.payload.empty() || !options_.payloadDir.empty()) {
      names.emplace_back(ResourceId::Named("_7Z"), ResourceId::Named("APP.7Z"));
    }
    if (!options_.uninstaller.empty()) {
      names.emplace_back(ResourceId::Named("EXE"), ResourceId::Named("UNINSTALL.EXE"));
    }
    for (const auto& name : names) {
      // Resources are keyed by the text of their type and name.
      installer.resources.emplace(name.first.Text(), name.second.Text());
    }
    return installer;
  }

  // The manifest's values that come from the configuration, learnt before anything is built
  // so that a configuration that cannot give them fails the build at once.
  bool LearnPackage(std::string& error) {
    if (options_.winget.empty()) return true;
    std::map<std::string, std::string> values;
    if (!ReadConfigurationValues(options_.config, options_.defines,
                                 {"global_product_id", "global_product_name",
                                  "global_product_version", "global_publisher"},
                                 values, error)) {
      return false;
    }
    package_.identifier = options_.wingetId;
    package_.installerUrl = options_.installerUrl;
    package_.executionLevel = options_.executionLevel;
    // operator[] yields an empty string for any key the configuration did not give.
    package_.productCode = values["global_product_id"];
    package_.name = values["global_product_name"];
    package_.version = values["global_product_version"];
    package_.publisher = values["global_publisher"];
    package_.license = options_.license.empty() ? "Proprietary" : options_.license;
    // Without a short description, the name and version are joined with a blank, for example "Foo
    // 1.2".
    package_.shortDescription = options_.shortDescription.empty()
                                    ? package_.name + " " + package_.version
                                    : options_.shortDescription;
    return CheckWingetPackage(package_, error);
  }

  // The manifest of the installer as written and signed.
  bool WriteManifest(std::string& error) {
    if (options_.winget.empty()) return true;
    std::string installer;
    if (!ReadWholeFile(options_.output, installer, error)) return false;
    // The hash covers the output file as it now lies on disk.
    package_.sha256 = Sha256Hex(installer);
    return WriteWingetManifest(options_.winget, package_, error);
  }

  bool AddSkin(std::string& error) {
    if (options_.skin.empty()) return true;
    PackResource skin{ResourceId::Named("PNG"), ResourceId::Number(kSkinId), std::string()};
    if (!BuildSkinArchive(options_.skin, skin.bytes, linkWarnings_, error)) return false;
    // The globals the skin archive provides are kept for the script checks.
    skinGlobals_ = SkinGlobals(skin.bytes);
    resources_.push_back(std::move(skin));
    return true;
  }

  // The payload resource holds the archive with its first two bytes exchanged.
  bool AddPayload(std::string& error) {
    if (options_.payload.empty() && options_.payloadDir.empty()) return true;
    PackResource payload{ResourceId::Named("_7Z"), ResourceId::Named("APP.7Z"), std::string()};
    payload_ = std::make_unique<PayloadSummary>();
    // When a payload folder is named it is packed, and --payload is not read. Only folder packing
    // adds link warnings.
    const bool built =
        options_.payloadDir.empty()
            ? ReadReadyPayload(options_.payload, payload.bytes, *payload_, error)
            : BuildFolderPayload(options_.payloadDir, payload.bytes, *payload_, linkWarnings_,
                                 error);
    if (!built) return false;
    std::swap(payload.bytes[0], payload.bytes[1]);
    resources_.push_back(std::move(payload));
    return true;
  }

  bool AddIcon(std::string& error) {
    return options_.icon.empty() ||
           BuildIconGroup(options_.icon, kIconGroupId, resources_, error);
  }

  // The uninstaller program with the installer's manifest, signed, as a resource.
  bool AddUninstaller(std::string& error) {
    if (options_.uninstaller.empty()) return true;
    std::string program;
    if (!ReadWholeFile(options_.uninstaller, program, error)) return false;
    if (!IsPortableExecutable(program)) {
      error = "not a Windows program (PE): " + options_.uninstaller;
      return false;
    }
    // The temporary path lies beside the output and is named after it.
    TemporaryFile signedCopy(options_.output + ".qlmpack-uninstaller");
    PackResource uninstaller{ResourceId::Named("EXE"), ResourceId::Named("UNINSTALL.EXE"),
                             std::string()};
    // The uninstaller gets only the manifest, at the installer's execution level. BuildProgram is
    // given the signing option and the temporary path, and the bytes read back from that path
    // become the resource.
    if (!BuildProgram(std::move(program), {Manifest(options_.executionLevel)}, options_.sign,
                      signedCopy.Path(), error) ||
        !ReadWholeFile(signedCopy.Path(), uninstaller.bytes, error)) {
      return false;
    }
    resources_.push_back(std::move(uninstaller));
    return true;
  }

  const Options& options_;
  std::string stub_;
  std::vector<PackResource> resources_;
  std::vector<CheckedScript> checked_;
  std::set<std::string> skinGlobals_;
  // Null when no payload is packed, and passed to JsonSummary as it stands.
  std::unique_ptr<PayloadSummary> payload_;
  std::vector<std::string> linkWarnings_;  // links that the skin and payload folders left out
  std::vector<std::string> warnings_;
  WingetPackage package_;
};

}  // namespace

int RunQlmpack(const std::vector<std::string>& arguments) {
  Options options;
  std::string error;
  if (!ParseOptions(arguments, options, error)) {
    // Unparsable options exit with the usage code and a hint to the help text.
    return Fail(error + " (qlmpack --help lists the options)", kUsage);
  }
  if (options.help) {
    std::fputs(kHelpText, stdout);
    return kBuilt;
  }
  if (options.version) {
    // The version line names the Lua release and the LZMA SDK version built in.
    std::printf("qlmpack %s (%s, LZMA SDK %s)\n", QLMPACK_VERSION, LUA_RELEASE, MY_VERSION_NUMBERS);
    return kBuilt;
  }
  return Build(options).Run();
}
