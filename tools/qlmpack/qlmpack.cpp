#include "qlmpack.h"

#include <cstdio>
#include <memory>
#include <set>

#include "7zVersion.h"
#include "chunkcompiler.h"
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
#include "skinarchive.h"
#include "summary.h"

namespace {

constexpr int kBuilt = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr uint16_t kSkinId = 999;
constexpr uint16_t kIconGroupId = 128;
constexpr uint16_t kManifestId = 1;  // the manifest the system reads when it starts a program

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
    if (!CompileScripts(error) || !AddSkin(error) || !AddPayload(error)) return Fail(error);
    warnings_ = CheckScripts(checked_, skinGlobals_);
    warnings_.insert(warnings_.end(), linkWarnings_.begin(), linkWarnings_.end());
    for (const std::string& warning : warnings_) {
      std::fprintf(stderr, "qlmpack: warning: %s\n", warning.c_str());
    }
    if (options_.strict && !warnings_.empty()) {
      return Fail("warnings fail the build (--strict); nothing was written");
    }
    if (!AddIcon(error) || !AddUninstaller(error)) return Fail(error);
    const std::string summary = JsonSummary(options_.output, resources_, payload_.get(), warnings_);
    if (!WriteInstaller(std::move(stub_), std::move(resources_), options_.sign, options_.output,
                        error)) {
      return Fail(error);
    }
    if (options_.json) std::fputs(summary.c_str(), stdout);
    return kBuilt;
  }

 private:
  bool AddChunk(const std::string& path, const char* name, bool install,
                const std::vector<Define>& defines, std::string& error) {
    CompiledScript script;
    if (!CompileScript(path, defines, script, error)) return false;
    checked_.push_back({path, std::move(script.uses), install});
    resources_.push_back({ResourceId::Named("LUA"), ResourceId::Named(name), script.chunk});
    return true;
  }

  bool CompileScripts(std::string& error) {
    resources_.push_back(Manifest(options_.executionLevel));
    return AddChunk(options_.config, "GLOBAL_VAR.LUAC", false, options_.defines, error) &&
           AddChunk(options_.install, "INSTSCRIPT.LUAC", true, {}, error) &&
           (options_.uninstall.empty() ||
            AddChunk(options_.uninstall, "UNINSTSCRIPT.LUAC", false, {}, error));
  }

  bool AddSkin(std::string& error) {
    if (options_.skin.empty()) return true;
    PackResource skin{ResourceId::Named("PNG"), ResourceId::Number(kSkinId), std::string()};
    if (!BuildSkinArchive(options_.skin, skin.bytes, linkWarnings_, error)) return false;
    skinGlobals_ = SkinGlobals(skin.bytes);
    resources_.push_back(std::move(skin));
    return true;
  }

  // The payload resource holds the archive with its first two bytes exchanged.
  bool AddPayload(std::string& error) {
    if (options_.payload.empty() && options_.payloadDir.empty()) return true;
    PackResource payload{ResourceId::Named("_7Z"), ResourceId::Named("APP.7Z"), std::string()};
    payload_ = std::make_unique<PayloadSummary>();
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
    TemporaryFile signedCopy(options_.output + ".qlmpack-uninstaller");
    PackResource uninstaller{ResourceId::Named("EXE"), ResourceId::Named("UNINSTALL.EXE"),
                             std::string()};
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
  std::unique_ptr<PayloadSummary> payload_;
  std::vector<std::string> linkWarnings_;  // links that the skin and payload folders left out
  std::vector<std::string> warnings_;
};

}  // namespace

int RunQlmpack(const std::vector<std::string>& arguments) {
  Options options;
  std::string error;
  if (!ParseOptions(arguments, options, error)) {
    return Fail(error + " (qlmpack --help lists the options)", kUsage);
  }
  if (options.help) {
    std::fputs(kHelpText, stdout);
    return kBuilt;
  }
  if (options.version) {
    std::printf("qlmpack %s (%s, LZMA SDK %s)\n", QLMPACK_VERSION, LUA_RELEASE, MY_VERSION_NUMBERS);
    return kBuilt;
  }
  return Build(options).Run();
}
