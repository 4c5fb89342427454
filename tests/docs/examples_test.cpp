// Every ```lua block of docs/scripting.md runs as it stands inside QLMSE_OnInstall of a silent
// installation (qlm_docs_example_installer, whose payload is the demo product) into an empty
// folder, in a process of its own. A block passes when it runs to its end: its assertions
// hold, it raises no error and no script-error box appears. Message boxes that a block shows
// are answered with No, Ignore, Cancel or OK, the first that the box has, as the document says.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "docsfiles.h"
#include "stringconv.h"
#include "testsupport.h"

namespace {

const wchar_t kScriptErrorCaption[] = L":-( 杯具，脚本执行时发生错误";

struct Example {
  int line;
  std::string code;
};

std::vector<Example> LuaBlocks(const std::string& text) {
  std::vector<Example> blocks;
  const std::string open = "```lua\n";
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
    const size_t start = at + open.size();
    const size_t end = text.find("\n```", start);
    if (end == std::string::npos) break;
    int line = 1;
    for (size_t i = 0; i < start; ++i) line += text[i] == '\n';
    blocks.push_back({line, text.substr(start, end - start + 1)});
    at = end;
  }
  return blocks;
}

// Answers the boxes of the installer and its children; returns the text of a script-error box.
std::wstring AnswerBoxes(DWORD installer) {
  std::set<DWORD> processes = {installer};
  for (DWORD child : ChildProcesses(installer)) processes.insert(child);
  std::wstring scriptError;
  for (HWND box : FindDialogs([&processes](DWORD pid) { return processes.count(pid) > 0; })) {
    wchar_t caption[128] = {};
    GetWindowTextW(box, caption, 128);
    if (wcscmp(caption, kScriptErrorCaption) == 0) scriptError = DialogText(box);
    for (int button : {IDNO, IDIGNORE, IDCANCEL, IDOK}) {
      if (GetDlgItem(box, button) != nullptr) {
        AnswerDialog(box, button);
        break;
      }
    }
  }
  return scriptError;
}

// Ends every process that the installer started, and theirs. Programs that an example starts
// without waiting (and the console hosts that Wine starts for console programs) would outlive
// the run and keep the test runner's output open; they may appear a moment after the
// installer ended, so the tree is walked until it stays empty.
void EndDescendants(DWORD installer) {
  for (int pass = 0; pass < 5; ++pass) {
    Sleep(300);
    std::vector<DWORD> pending = ChildProcesses(installer);
    if (pending.empty()) return;
    while (!pending.empty()) {
      const DWORD pid = pending.back();
      pending.pop_back();
      for (DWORD child : ChildProcesses(pid)) pending.push_back(child);
      HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
      if (process != nullptr) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
      }
    }
  }
}

// Runs one block; returns "" when it ran to its end, else what went wrong.
std::string RunExample(const Example& example) {
  TempFolder folder(L"qlmdocs");
  const std::wstring installFolder = folder / L"Product";
  CreateDirectoryW(installFolder.c_str(), nullptr);
  const std::wstring script = folder / L"example.lua";
  const std::wstring record = folder / L"record.txt";
  if (!WriteFileBytes(script, example.code)) return "cannot write the example file";
  SetEnvironmentVariableW(L"QLM_DOC_EXAMPLE", script.c_str());
  SetEnvironmentVariableW(L"QLM_DOC_FOLDER", installFolder.c_str());
  SetEnvironmentVariableW(L"QLM_DOC_RECORD", record.c_str());

  PROCESS_INFORMATION info = {};
  const std::wstring command =
      L"\"" + BinFolder() + L"qlm_docs_example_installer.exe\" /InstallSlience true";
  if (!StartProcess(command, info)) return "the installer did not start";
  std::wstring scriptError;
  bool ended = false;
  for (int waited = 0; waited < 120000 && !ended; waited += 200) {
    ended = WaitForSingleObject(info.hProcess, 200) == WAIT_OBJECT_0;
    std::wstring text = AnswerBoxes(info.dwProcessId);
    if (!text.empty()) scriptError = text;
  }
  EndDescendants(info.dwProcessId);
  if (!ended) TerminateProcess(info.hProcess, 1);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  if (!scriptError.empty()) return "script error: " + WideToUtf8(scriptError);
  if (!ended) return "the installation did not end within 120 s";
  const std::string outcome = ReadFileBytes(record);
  if (outcome == "done") return std::string();
  return outcome.empty() ? "the example did not run to its end" : outcome;
}

TEST(DocsExamples, EveryLuaBlockOfTheScriptingReferenceRuns) {
  const std::string reference = SourceFile("docs/scripting.md");
  ASSERT_FALSE(reference.empty()) << "docs/scripting.md not readable (QLM_SOURCE_DIR)";
  const std::vector<Example> examples = LuaBlocks(reference);
  ASSERT_GE(examples.size(), 40u);
  for (const Example& example : examples) {
    const std::string failure = RunExample(example);
    EXPECT_TRUE(failure.empty()) << "docs/scripting.md line " << example.line << ":\n"
                                 << example.code << "\n" << failure;
  }
}

}  // namespace
