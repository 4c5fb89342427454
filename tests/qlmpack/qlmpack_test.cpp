// qlmpack.exe: an installer it writes carries every resource with the right bytes, bad input
// gets one error line, its exit code and leaves an existing output untouched, equal inputs give
// equal bytes, defines reach the configuration, and the installers are large-address-aware.
// Every installer and its uninstaller carry one application manifest with the execution level
// chosen at pack time.
#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <imagehlp.h>
#include <msxml2.h>

#include <cstring>
#include <vector>

#include "scopeguard.h"
#include "stringconv.h"
#include "testsupport.h"

namespace {

// Every pack uses the edge archive beside the test program as its payload.
std::wstring PayloadArchive() { return ModuleFolder() + L"payload-data\\edge.7z"; }

struct PackRun {
  // This value stays when the process cannot be started, so every exit-code expectation (0, 1 or
  // 2) fails.
  DWORD exitCode = 0xFFFFFFFF;
  std::string errors;
};

// Runs qlmpack with `arguments` and collects its error stream.
PackRun RunPack(const std::wstring& arguments) {
  PackRun run;
  // The pipe handles are created inheritable so the child can receive the write end.
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
  // Only the write end may be inherited. A child holding the read end too would keep the pipe
  // open.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  // Standard output and standard error share one pipe, so `errors` holds both streams in the order
  // they were written.
  startup.hStdError = writeEnd;
  startup.hStdOutput = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION info = {};
  // CreateProcessW may modify the command line, so it gets the string's writable buffer.
  std::wstring commandLine = L"\"" + BinFolder() + L"qlmpack.exe\" " + arguments;
  BOOL started = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                nullptr, nullptr, &startup, &info);
  // The parent's copy of the write end must be closed before reading. Otherwise ReadFile never
  // sees end-of-file after the child exits, and the loop blocks.
  CloseHandle(writeEnd);
  if (started) {
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(readEnd, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
      run.errors.append(buffer, read);
    }
    // The wait lasts at most two minutes. If it times out, GetExitCodeProcess reports
    // STILL_ACTIVE, which fails the exit-code checks.
    WaitForSingleObject(info.hProcess, 120000);
    GetExitCodeProcess(info.hProcess, &run.exitCode);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
  }
  CloseHandle(readEnd);
  return run;
}

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

// A 16x16 icon with one image of fake bitmap bytes.
std::string IconFile(const std::string& image) {
  // The icon header: reserved 0, type 1 and one image, as little-endian words.
  std::string icon("\0\0\1\0\1\0", 6);
  // Width 16, height 16, no palette, one plane and 32 bits. Bytes 8 to 11 get the image size and
  // bytes 12 to 15 its offset.
  unsigned char entry[16] = {16, 16, 0, 0, 1, 0, 32, 0};
  DWORD size = static_cast<DWORD>(image.size());
  // The image follows right after the 6-byte header and the 16-byte entry, so its offset is 22.
  DWORD offset = 6 + 16;
  std::memcpy(entry + 8, &size, 4);
  std::memcpy(entry + 12, &offset, 4);
  icon.append(reinterpret_cast<const char*>(entry), 16);
  return icon + image;
}

std::string ResourceBytes(HMODULE module, const wchar_t* type, const wchar_t* name) {
  HRSRC info = FindResourceW(module, name, type);
  // A missing resource and an empty one both give an empty string.
  if (info == nullptr) return std::string();
  HGLOBAL loaded = LoadResource(module, info);
  const char* data = static_cast<const char*>(LockResource(loaded));
  return data ? std::string(data, SizeofResource(module, info)) : std::string();
}

bool IsLargeAddressAware(const std::wstring& path) {
  std::string image = ReadFileBytes(path);
  // At least a DOS header is needed, because the PE header's offset is read at 0x3C.
  if (image.size() < 0x40) return false;
  DWORD pe = 0;
  std::memcpy(&pe, &image[0x3C], 4);
  WORD characteristics = 0;
  // pe + 4 skips the "PE\0\0" signature. The 18 bytes after it (Machine 2, NumberOfSections 2,
  // TimeDateStamp 4, PointerToSymbolTable 4, NumberOfSymbols 4, SizeOfOptionalHeader 2) reach the
  // Characteristics word.
  std::memcpy(&characteristics, &image[pe + 4 + 18], 2);
  return (characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE) != 0;
}

class QlmpackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(dir_ / L"config.lua", "global_product_name = 'Packed'\n");
    WriteFileBytes(dir_ / L"install.lua",
                   "packed_install = 42\nfunction QLMSE_OnInstall() end\n");
    WriteFileBytes(dir_ / L"uninstall.lua", "packed_uninstall = true\n");
    WriteFileBytes(dir_ / L"bad.lua", "local x = 1\nx = = 2\n");
    MakeSkin(dir_ / L"skin");
    // An empty zip: only the 22-byte end-of-central-directory record.
    WriteFileBytes(dir_ / L"skin.zip", std::string("PK\5\6", 4) + std::string(18, '\0'));
    WriteFileBytes(dir_ / L"icon.ico", IconFile(kIconImage));
  }
  static void MakeSkin(const std::wstring& folder) {
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\Layout").c_str(), nullptr);
    CreateDirectoryW((folder + L"\\Image").c_str(), nullptr);
    WriteFileBytes(folder + L"\\Layout\\Layout.xml", "<Window size=\"400,300\"/>");
    WriteFileBytes(folder + L"\\font.xml", "<Fonts/>");
    WriteFileBytes(folder + L"\\Image\\bg.png", std::string("\x89PNG\r\n\x1a\n", 8));
  }
  // Builds the full command line. The bad-input cases edit this text, so the pieces they look for
  // (install.lua, " -o ", asInvoker, QLMInstaller.exe and others) must stay in it.
  std::wstring Arguments(const std::wstring& output, const std::wstring& skin) const {
    return L"--stub " + Quoted(BinFolder() + L"QLMInstaller.exe") + L" --config " +
           Quoted(dir_ / L"config.lua") + L" --install " + Quoted(dir_ / L"install.lua") +
           L" --uninstall " + Quoted(dir_ / L"uninstall.lua") + L" --skin " + Quoted(skin) +
           L" --payload " + Quoted(PayloadArchive()) + L" --icon " + Quoted(dir_ / L"icon.ico") +
           L" --uninstaller " + Quoted(BinFolder() + L"QLMUninstaller.exe") +
           L" --execution-level asInvoker -o " + Quoted(output);
  }

  static constexpr const char* kIconImage = "fake icon image bytes";
  TempFolder dir_{L"qlmpack"};
};

TEST_F(QlmpackTest, InstallerCarriesEveryResource) {
  std::wstring output = dir_ / L"Setup.exe";
  PackRun run = RunPack(Arguments(output, dir_ / L"skin.zip"));
  ASSERT_EQ(0u, run.exitCode) << run.errors;
  EXPECT_TRUE(IsLargeAddressAware(output));

  HMODULE module = LoadLibraryExW(output.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(nullptr, module);
  std::string payload = ResourceBytes(module, L"_7Z", L"App.7z");
  std::string archive = ReadFileBytes(PayloadArchive());
  // The payload resource is the archive with its first two bytes exchanged.
  std::swap(archive[0], archive[1]);
  EXPECT_EQ(archive, payload);
  EXPECT_EQ(ReadFileBytes(dir_ / L"skin.zip"),
            ResourceBytes(module, L"PNG", MAKEINTRESOURCEW(999)));
  EXPECT_EQ(kIconImage, ResourceBytes(module, RT_ICON, MAKEINTRESOURCEW(1)));
  std::string group = ResourceBytes(module, RT_GROUP_ICON, MAKEINTRESOURCEW(128));
  // The group is a 6-byte header plus one 14-byte entry. The entry's icon number sits 12 bytes
  // into it, at offset 18.
  ASSERT_EQ(6u + 14u, group.size());
  EXPECT_EQ(1, group[12 + 6]);  // the entry names icon 1

  // The chunks are 32-bit precompiled chunks that run in this interpreter.
  struct {
    const wchar_t* name;
    const char* global;
  } chunks[] = {{L"GLOBAL_VAR.LUAC", "global_product_name"},
                {L"INSTSCRIPT.LUAC", "packed_install"},
                {L"UNINSTSCRIPT.LUAC", "packed_uninstall"}};
  // sizeof(header) - 1 leaves out the literal's terminating NUL from the comparison.
  const char header[] = "\x1bLua\x52\x00\x01\x04\x04\x04\x08\x00\x19\x93\r\n\x1a\n";
  for (const auto& chunk : chunks) {
    std::string bytes = ResourceBytes(module, L"LUA", chunk.name);
    ASSERT_GE(bytes.size(), sizeof(header) - 1);
    EXPECT_EQ(0, std::memcmp(bytes.data(), header, sizeof(header) - 1));
    // Each chunk runs in a fresh state with no libraries opened, and must leave its global truthy
    // (for example packed_install = 42).
    lua_State* L = luaL_newstate();
    EXPECT_EQ(LUA_OK, luaL_loadbuffer(L, bytes.data(), bytes.size(), "chunk"));
    EXPECT_EQ(LUA_OK, lua_pcall(L, 0, 0, 0));
    lua_getglobal(L, chunk.global);
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_close(L);
  }
  FreeLibrary(module);
}

// An argument as the C runtime splits command lines: quoted, a quote inside escaped and the
// backslashes before a quote (or the closing quote) doubled.
std::wstring QuotedArgument(const std::wstring& argument) {
  // Example: x\"y becomes "x\\\"y". The one backslash before the quote is doubled, plus one more
  // to escape the quote itself.
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // A run of n backslashes becomes 2n+1 before a quote; before any other character it stays n.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    quoted += c;
    backslashes = 0;
  }
  // A trailing run is doubled because the closing quote follows it.
  return quoted.append(backslashes * 2, L'\\') + L"\"";
}

struct DefineCase {
  const wchar_t* define;  // NAME=VALUE as given on the command line
  const char* check;      // a Lua condition on the global, `v`, that the value must meet
};

// What the checks demand of values: numeric text (hex, surrounding spaces, a sign, 1e999 as
// infinity) becomes a Lua number, and exactly true or false becomes a boolean. Anything else stays
// a string taken verbatim, quotes and code included, so none of it runs.
const DefineCase kDefines[] = {
    {L"NUMBER=2.5", "type(v) == 'number' and v == 2.5"},
    {L"HEX=0x10", "v == 16"},
    {L"SPACED= 7 ", "v == 7"},
    {L"NEGATIVE=-3", "v == -3"},
    {L"HUGE=1e999", "v == math.huge"},
    {L"YES=true", "v == true"},
    {L"NO=false", "v == false"},
    {L"CASE=True", "v == 'True'"},
    {L"DOTTED=1.2.3", "v == '1.2.3'"},
    {L"EMPTY=", "v == ''"},
    {L"EQUALS=a=b", "v == 'a=b'"},
    {L"QUOTED=say \"hi\" \\ back\\", "v == 'say \"hi\" \\\\ back\\\\'"},
    {L"INJECTION=\"; os.exit(3) --", "v == '\"; os.exit(3) --'"},
    {L"CONTROL=a\tb\nc\x01", "v == 'a\\tb\\nc\\1'"},
    {L"UNICODE=\u6570\u636e", "v == '\xe6\x95\xb0\xe6\x8d\xae'"},
};

TEST_F(QlmpackTest, DefinesReachTheConfigurationBeforeItsOwnCode) {
  WriteFileBytes(dir_ / L"defined.lua",
                 "global_product_name = 'Defined'\n"
                 "global_product_version = NUMBER\n"
                 "\n"
                 "function defined_on_line_4() end\n");
  std::wstring arguments = L"--stub " + Quoted(BinFolder() + L"QLMInstaller.exe") +
                           L" --config " + Quoted(dir_ / L"defined.lua") + L" --install " +
                           Quoted(dir_ / L"install.lua") + L" -o " + Quoted(dir_ / L"Setup.exe");
  // The three spellings: -D NAME=VALUE, --define NAME=VALUE and -DNAME=VALUE.
  const wchar_t* const forms[] = {L" -D ", L" --define ", L" -D"};
  // i % 3 cycles through the three spellings, so each of them carries five of the fifteen defines.
  for (size_t i = 0; i < sizeof(kDefines) / sizeof(kDefines[0]); ++i) {
    const std::wstring form = forms[i % 3];
    // With the joined spelling, -D is quoted together with the define as one argument.
    arguments += form == L" -D" ? L" " + QuotedArgument(L"-D" + std::wstring(kDefines[i].define))
                                : form + QuotedArgument(kDefines[i].define);
  }
  const PackRun run = RunPack(arguments);
  ASSERT_EQ(0u, run.exitCode) << run.errors;

  HMODULE module = LoadLibraryExW((dir_ / L"Setup.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(nullptr, module);
  const std::string chunk = ResourceBytes(module, L"LUA", L"GLOBAL_VAR.LUAC");
  FreeLibrary(module);
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  ASSERT_EQ(LUA_OK, luaL_loadbuffer(L, chunk.data(), chunk.size(), "chunk"));
  // On failure, the error message on the stack is printed.
  ASSERT_EQ(LUA_OK, lua_pcall(L, 0, 0, 0)) << lua_tostring(L, -1);
  for (const DefineCase& c : kDefines) {
    const std::wstring define = c.define;
    const std::string name = WideToUtf8(define.substr(0, define.find(L'=')));
    // Each check runs in the same state and reads the global into `v`.
    const std::string test = "local v = " + name + " return " + c.check;
    ASSERT_EQ(LUA_OK, luaL_dostring(L, test.c_str())) << test << ": " << lua_tostring(L, -1);
    EXPECT_TRUE(lua_toboolean(L, -1)) << name;
    // The result is popped so the stack stays balanced across the checks.
    lua_pop(L, 1);
  }
  const char* configuration =
      "return global_product_version == 2.5 and "
      "debug.getinfo(defined_on_line_4).linedefined == 4";
  ASSERT_EQ(LUA_OK, luaL_dostring(L, configuration));
  EXPECT_TRUE(lua_toboolean(L, -1)) << "the configuration reads the define on its own lines";
  lua_close(L);
}

TEST_F(QlmpackTest, SkinFolderIsZippedAndEqualInputsGiveEqualBytes) {
  // A second copy of the skin with other file times zips to the same bytes.
  Sleep(1100);
  MakeSkin(dir_ / L"skin2");
  PackRun first = RunPack(Arguments(dir_ / L"one.exe", dir_ / L"skin"));
  PackRun second = RunPack(Arguments(dir_ / L"two.exe", dir_ / L"skin2"));
  ASSERT_EQ(0u, first.exitCode) << first.errors;
  ASSERT_EQ(0u, second.exitCode) << second.errors;
  std::string one = ReadFileBytes(dir_ / L"one.exe");
  EXPECT_FALSE(one.empty());
  // The outputs differ only in their names and in the skin files' times, so neither may enter the
  // bytes.
  EXPECT_TRUE(one == ReadFileBytes(dir_ / L"two.exe"));

  HMODULE module = LoadLibraryExW((dir_ / L"one.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(nullptr, module);
  std::string skin = ResourceBytes(module, L"PNG", MAKEINTRESOURCEW(999));
  FreeLibrary(module);
  // A zip begins with a local file header, and the entries are named with forward slashes.
  EXPECT_EQ(0, skin.compare(0, 4, "PK\3\4"));
  for (const char* name : {"Layout/Layout.xml", "font.xml", "Image/bg.png"}) {
    EXPECT_NE(std::string::npos, skin.find(name)) << name;
  }
}

TEST(QlmpackStub, InstallerProgramIsLargeAddressAware) {
  EXPECT_TRUE(IsLargeAddressAware(BinFolder() + L"QLMInstaller.exe"));
}

struct BadInput {
  const char* label;
  const wchar_t* replace;  // the argument text to replace
  const wchar_t* with;     // its replacement (file names are relative to the test folder)
  const char* message;     // part of the one error line
  // The expected exit code differs by kind: 1 for unreadable or invalid input and failed builds, 2
  // for command-line usage errors.
  DWORD exitCode;          // 1 for input and build errors, 2 for usage errors
};

// Each case replaces the first occurrence of its text in the Arguments line. The missing-output
// case turns -o into a second --icon, and the bad define is inserted before -o.
const BadInput kBadInputs[] = {
    {"missing install script", L"install.lua", L"missing.lua", "cannot read", 1},
    {"Lua syntax error", L"install.lua", L"bad.lua", "bad.lua:2: unexpected symbol near '='", 1},
    {"payload that is not a 7z archive", L"payload-data\\edge.7z",
     L"payload-data\\edge-payload.bin", "not a 7z archive", 1},
    {"stub that is not a program", L"QLMInstaller.exe", L"..\\tests\\payload-data\\chunk.bin",
     "not a Windows program", 1},
    {"unwritable output", L"Out.exe", L"no\\such\\folder\\Out.exe", "cannot write", 1},
    {"missing output option", L" -o ", L" --icon ", "missing option -o", 2},
    {"unknown execution level", L"asInvoker", L"admin", "unknown execution level admin", 2},
    {"uninstaller that is not a program", L"QLMUninstaller.exe",
     L"..\\tests\\payload-data\\chunk.bin", "not a Windows program", 1},
    {"unknown option", L" --execution-level ", L" --execution-levle ",
     "unknown option --execution-levle", 2},
    {"bad define", L" -o ", L" -D 2x=1 -o ", "a define is NAME=VALUE with a Lua name: 2x=1", 2},
};

class QlmpackBadInputTest : public QlmpackTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(QlmpackBadInputTest, OneErrorLineAndTheOldOutputStays) {
  const BadInput& c = GetParam();
  std::wstring output = dir_ / L"Out.exe";
  ASSERT_TRUE(WriteFileBytes(output, "previous installer"));
  std::wstring arguments = Arguments(output, dir_ / L"skin");
  // The first occurrence is taken. For "install.lua" that is the --install path, because it comes
  // before uninstall.lua.
  size_t at = arguments.find(c.replace);
  ASSERT_NE(std::wstring::npos, at) << c.label;
  arguments.replace(at, wcslen(c.replace), c.with);

  PackRun run = RunPack(arguments);
  EXPECT_EQ(c.exitCode, run.exitCode) << c.label;
  // The prefix must start at offset 0.
  EXPECT_EQ(0u, run.errors.find("qlmpack: error: ")) << run.errors;
  EXPECT_NE(std::string::npos, run.errors.find(c.message)) << run.errors;
  // The only newline must be the last character. Output without a newline returns npos and fails.
  EXPECT_EQ(run.errors.size() - 1, run.errors.find('\n')) << "one line: " << run.errors;
  EXPECT_EQ("previous installer", ReadFileBytes(output)) << c.label;
  // The temporary files made beside the output must be gone after a failure.
  for (const wchar_t* temporary : {L".qlmpack-part", L".qlmpack-uninstaller"}) {
    EXPECT_FALSE(FileExists(output + temporary)) << "temporary left: " << c.label;
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, QlmpackBadInputTest, ::testing::ValuesIn(kBadInputs));

// ---------------------------------------------------------------------------------------
// The application manifest.

BOOL CALLBACK AddManifest(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language,
                         LONG_PTR found) {
  // Called for each language of a manifest name. The LONG_PTR carries the result vector through
  // the enumeration.
  HRSRC info = FindResourceExW(module, type, name, language);
  const char* data = static_cast<const char*>(LockResource(LoadResource(module, info)));
  reinterpret_cast<std::vector<std::string>*>(found)->emplace_back(data,
                                                                   SizeofResource(module, info));
  return TRUE;
}

// Returning TRUE continues the name enumeration after this name's languages are collected.
BOOL CALLBACK AddManifestLanguages(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR found) {
  EnumResourceLanguagesW(module, type, name, AddManifest, found);
  return TRUE;
}

// Every manifest of the program, in every language.
std::vector<std::string> Manifests(const std::wstring& program) {
  std::vector<std::string> manifests;
  // The guard frees the module on every return.
  LibraryGuard module(LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  // A program that cannot be loaded yields no manifests, so the count checks fail.
  if (module.Get() == nullptr) return manifests;
  EnumResourceNamesW(module.Get(), RT_MANIFEST, AddManifestLanguages,
                     reinterpret_cast<LONG_PTR>(&manifests));
  return manifests;
}

// What a manifest declares, read with the system's XML parser from the manifest's bytes.
struct ManifestFacts {
  bool parsed = false;
  std::wstring level;
  // The supportedOS identifiers in document order.
  std::vector<std::wstring> systems;
  std::wstring commonControls;  // the version of the dependency
};

// IXMLDOMDocument2; the import libraries lack its identifier.
const IID kIidXmlDocument2 = {
    0x2933BF95, 0x7B36, 0x11d2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

std::wstring NodeText(IXMLDOMNode* node) {
  BSTR text = nullptr;
  // get_text may give a null BSTR, which is read as empty.
  if (node == nullptr || FAILED(node->get_text(&text))) return std::wstring();
  std::wstring value = text ? text : L"";
  SysFreeString(text);
  return value;
}

std::wstring SelectText(IXMLDOMDocument2* document, const wchar_t* path) {
  ComRef<IXMLDOMNode> node;
  // With no match the node stays null, so a missing element or attribute reads as an empty string.
  BSTR query = SysAllocString(path);
  document->selectSingleNode(query, node.Out());
  SysFreeString(query);
  return NodeText(node.Get());
}

void SetProperty(IXMLDOMDocument2* document, const wchar_t* name, const wchar_t* value) {
  BSTR property = SysAllocString(name);
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(value);
  document->setProperty(property, text);
  VariantClear(&text);
  SysFreeString(property);
}

ManifestFacts ReadManifest(const std::string& bytes, const std::wstring& scratchFile) {
  ManifestFacts facts;
  // The manifest is parsed from this scratch file, which each call overwrites.
  WriteFileBytes(scratchFile, bytes);
  // `document` is declared after this guard, so it is released before CoUninitialize runs.
  ComInitGuard com(CoInitialize(nullptr), CoUninitialize);
  CLSID documentClass;
  ComRef<IXMLDOMDocument2> document;
  // On failure, `parsed` stays false and every field stays empty.
  if (FAILED(CLSIDFromProgID(L"Msxml2.DOMDocument.3.0", &documentClass)) ||
      FAILED(CoCreateInstance(documentClass, nullptr, CLSCTX_INPROC_SERVER, kIidXmlDocument2,
                              document.OutVoid()))) {
    return facts;
  }
  // A synchronous load returns only after parsing ends.
  document->put_async(VARIANT_FALSE);
  VARIANT source;
  VariantInit(&source);
  source.vt = VT_BSTR;
  source.bstrVal = SysAllocString(scratchFile.c_str());
  VARIANT_BOOL loaded = VARIANT_FALSE;
  facts.parsed = SUCCEEDED(document->load(source, &loaded)) && loaded == VARIANT_TRUE;
  VariantClear(&source);
  // XPath with the prefixes a, s and c bound to the manifest's namespaces; the queries below only
  // match through these prefixes.
  SetProperty(document.Get(), L"SelectionLanguage", L"XPath");
  SetProperty(document.Get(), L"SelectionNamespaces",
              L"xmlns:a='urn:schemas-microsoft-com:asm.v1' "
              L"xmlns:s='urn:schemas-microsoft-com:asm.v3' "
              L"xmlns:c='urn:schemas-microsoft-com:compatibility.v1'");
  facts.level = SelectText(document.Get(),
                           L"/a:assembly/s:trustInfo/s:security/s:requestedPrivileges/"
                           L"s:requestedExecutionLevel/@level");
  facts.commonControls =
      SelectText(document.Get(),
                 L"/a:assembly/a:dependency/a:dependentAssembly/"
                 L"a:assemblyIdentity[@name='Microsoft.Windows.Common-Controls']/@version");
  ComRef<IXMLDOMNodeList> systems;
  BSTR query = SysAllocString(L"/a:assembly/c:compatibility/c:application/c:supportedOS/@Id");
  if (SUCCEEDED(document->selectNodes(query, systems.Out())) && systems) {
    // nextNode ends with S_FALSE and a null node. Reset releases each node before Out takes the
    // next.
    for (ComRef<IXMLDOMNode> node; systems->nextNode(node.Out()) == S_OK && node; node.Reset()) {
      facts.systems.push_back(NodeText(node.Get()));
    }
  }
  SysFreeString(query);
  return facts;
}

struct LevelCase {
  const char* name;
  // When the option is left out, the expected level is requireAdministrator (see the Default
  // case).
  const wchar_t* option;  // the --execution-level value; nullptr: the option is left out
  const wchar_t* level;
};

class QlmpackManifestTest : public QlmpackTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(QlmpackManifestTest, InstallerAndUninstallerCarryOneManifestAndTheInstallerRuns) {
  const LevelCase& c = GetParam();
  const std::wstring mark = dir_ / L"ran.txt";
  // The install script writes "ran" to the file named by QLM_TEST_MARK when installation
  // completes, which shows the packed installer actually ran.
  WriteFileBytes(dir_ / L"marking.lua",
                 "function QLMSE_AfterComplete()\n"
                 "  local f = assert(io.open(os.getenv('QLM_TEST_MARK'), 'w')) f:write('ran')"
                 " f:close()\nend\n");
  const std::wstring output = dir_ / L"Setup.exe";
  // No skin, payload or icon: the smallest set of arguments that packs.
  std::wstring arguments = L"--stub " + Quoted(BinFolder() + L"QLMInstaller.exe") + L" --config " +
                           Quoted(dir_ / L"config.lua") + L" --install " +
                           Quoted(dir_ / L"marking.lua") + L" --uninstaller " +
                           Quoted(BinFolder() + L"QLMUninstaller.exe") + L" -o " + Quoted(output);
  if (c.option) arguments += std::wstring(L" --execution-level ") + c.option;
  const PackRun run = RunPack(arguments);
  ASSERT_EQ(0u, run.exitCode) << run.errors;

  const std::vector<std::string> manifests = Manifests(output);
  // Exactly one manifest, counting every name and language.
  ASSERT_EQ(manifests.size(), 1u);
  const ManifestFacts facts = ReadManifest(manifests[0], dir_ / L"manifest.xml");
  EXPECT_TRUE(facts.parsed);
  EXPECT_EQ(facts.level, c.level);
  EXPECT_EQ(facts.systems, (std::vector<std::wstring>{L"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
                                                      L"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                                                      L"{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                                                      L"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}))
      << "Windows 7, 8, 8.1, 10 and 11";
  EXPECT_EQ(facts.commonControls, L"6.0.0.0");

  // The embedded uninstaller carries the same manifest.
  HMODULE module = LoadLibraryExW(output.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  const std::string uninstaller = ResourceBytes(module, L"EXE", L"UNINSTALL.EXE");
  FreeLibrary(module);
  // The embedded uninstaller must at least begin with the "MZ" header before it is written out.
  ASSERT_EQ(0, uninstaller.compare(0, 2, "MZ"));
  ASSERT_TRUE(WriteFileBytes(dir_ / L"Uninstall.exe", uninstaller));
  // The uninstaller is written to a file so its manifests can be enumerated; they must equal the
  // installer's byte for byte.
  EXPECT_EQ(Manifests(dir_ / L"Uninstall.exe"), manifests);

  // The child process inherits the variable, so the script finds the mark path.
  SetEnvironmentVariableW(L"QLM_TEST_MARK", mark.c_str());
  const ProcessResult installed = RunProcess(Quoted(output) + L" /InstallSlience true", 120000);
  EXPECT_TRUE(installed.finished);
  EXPECT_EQ("ran", ReadFileBytes(mark)) << "the installer runs with its manifest";
}

// The case's name becomes the test name's suffix.
INSTANTIATE_TEST_SUITE_P(
    Levels, QlmpackManifestTest,
    ::testing::Values(LevelCase{"Default", nullptr, L"requireAdministrator"},
                      LevelCase{"RequireAdministrator", L"requireAdministrator",
                                L"requireAdministrator"},
                      LevelCase{"HighestAvailable", L"highestAvailable", L"highestAvailable"},
                      LevelCase{"AsInvoker", L"asInvoker", L"asInvoker"}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return info.param.name; });

// The first output becomes the stub of the second pack. The second pack's new execution level must
// replace the old manifest rather than add one.
TEST_F(QlmpackTest, ManifestOfAPackedStubIsReplaced) {
  const std::wstring first = dir_ / L"first.exe";
  const std::wstring second = dir_ / L"second.exe";
  ASSERT_EQ(0u, RunPack(Arguments(first, dir_ / L"skin")).exitCode);
  std::wstring arguments = Arguments(second, dir_ / L"skin");
  // 9 is the length of "asInvoker".
  arguments.replace(arguments.find(L"asInvoker"), 9, L"highestAvailable");
  arguments.replace(arguments.find(BinFolder() + L"QLMInstaller.exe"),
                    (BinFolder() + L"QLMInstaller.exe").size(), first);
  const PackRun run = RunPack(arguments);
  ASSERT_EQ(0u, run.exitCode) << run.errors;
  const std::vector<std::string> manifests = Manifests(second);
  ASSERT_EQ(manifests.size(), 1u);
  EXPECT_EQ(ReadManifest(manifests[0], dir_ / L"manifest.xml").level, L"highestAvailable");
}


// Whether the image checksum in the program's header is the one its bytes give.
bool ChecksumHolds(const std::wstring& program) {
  DWORD stored = 0;
  DWORD computed = 0;
  return MapFileAndCheckSumW(program.c_str(), &stored, &computed) == CHECKSUM_SUCCESS &&
         stored == computed;
}

TEST_F(QlmpackTest, ResourcesOfTheStubStayBesideTheNewOnes) {
  const std::wstring first = dir_ / L"first.exe";
  ASSERT_EQ(0u, RunPack(Arguments(first, dir_ / L"skin")).exitCode);
  // Packed again without icon or skin: the stub's own resource section (its last section) is
  // rewritten with the icon and skin it had.
  const std::wstring second = dir_ / L"second.exe";
  const std::wstring scripts = L" --config " + Quoted(dir_ / L"config.lua") + L" --install " +
                               Quoted(dir_ / L"install.lua");
  // Packed with `first` as the stub and neither icon nor skin given, so what `first` carried must
  // survive.
  PackRun run = RunPack(L"--stub " + Quoted(first) + scripts + L" -o " + Quoted(second));
  ASSERT_EQ(0u, run.exitCode) << run.errors;
  // A program whose resource section lies before another section gets a new one at its end.
  const std::wstring third = dir_ / L"third.exe";
  // This stub's resource section is not its last section.
  run = RunPack(L"--stub " + Quoted(ModuleFolder() + L"qlm_planting_control.exe") + scripts +
                L" -o " + Quoted(third));
  ASSERT_EQ(0u, run.exitCode) << run.errors;

  // All three programs need a matching header checksum and exactly one manifest.
  for (const std::wstring& program : {first, second, third}) {
    EXPECT_TRUE(ChecksumHolds(program)) << WideToUtf8(program);
    EXPECT_EQ(1u, Manifests(program).size()) << WideToUtf8(program);
  }
  HMODULE module = LoadLibraryExW(second.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(nullptr, module);
  EXPECT_EQ(kIconImage, ResourceBytes(module, RT_ICON, MAKEINTRESOURCEW(1)));
  EXPECT_FALSE(ResourceBytes(module, L"PNG", MAKEINTRESOURCEW(999)).empty());
  EXPECT_FALSE(ResourceBytes(module, L"LUA", L"INSTSCRIPT.LUAC").empty());
  FreeLibrary(module);
  module = LoadLibraryExW(third.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(nullptr, module);
  EXPECT_FALSE(ResourceBytes(module, L"LUA", L"GLOBAL_VAR.LUAC").empty());
  FreeLibrary(module);
  // The third program must still run to its end within a minute.
  const ProcessResult ran = RunProcess(Quoted(third), 60000);
  EXPECT_TRUE(ran.finished) << "the control program still runs";
}

}  // namespace
