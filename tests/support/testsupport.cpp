/*
 * Windows helpers for test programs. RunProcess and ChildProcess start child programs through
 * StartProcess; RunProcess waits for the child, while ChildProcess keeps it running and kills it
 * on destruction. The dialog functions enumerate top-level windows: FindOwnDialog limits them to
 * this process and its children, and MessageBoxAnswerer repeats that search on its own thread,
 * records each box's text and posts a button press. TempFolder and RemoveTree create and remove
 * scratch folders, and the file helpers read, write and split their contents.
 */
#include "testsupport.h"

#include <tlhelp32.h>

#include <algorithm>
#include <fstream>
#include <sstream>

// CreateProcessW may write into its command-line argument, so the text is copied into a writable
// buffer that ends with a null character.
bool StartProcess(const std::wstring& commandLine, PROCESS_INFORMATION& info) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
  buffer.push_back(L'\0');
  return CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info) != FALSE;
}

// If the start fails, every field keeps its default. On timeout the child is terminated with code
// 1, finished stays false and exitCode stays 0, so callers must check finished before they read
// exitCode.
ProcessResult RunProcess(const std::wstring& commandLine, DWORD timeoutMs) {
  ProcessResult result;
  PROCESS_INFORMATION info = {};
  if (!StartProcess(commandLine, info)) return result;
  result.started = true;
  result.pid = info.dwProcessId;
  if (WaitForSingleObject(info.hProcess, timeoutMs) == WAIT_OBJECT_0) {
    result.finished = true;
    GetExitCodeProcess(info.hProcess, &result.exitCode);
  } else {
    TerminateProcess(info.hProcess, 1);
  }
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  return result;
}

// Keeps everything up to and including the last backslash, so "C:\t\run.exe" gives "C:\t\".
std::wstring ModuleFolder() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// The ".." is not resolved here: "C:\b\tests\" gives "C:\b\tests\..\bin\", and Windows resolves it
// when the path is used.
std::wstring BinFolder() { return ModuleFolder() + L"..\\bin\\"; }

namespace {

struct WindowSearch {
  DWORD pid;
  const wchar_t* className;
  HWND found;
};

// Enumeration callback: returning FALSE stops EnumWindows at the first window whose owning process
// and class name both match; TRUE moves on.
BOOL CALLBACK FindWindowOfProcess(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t className[256] = {};
  GetClassNameW(window, className, 256);
  if (owner != search->pid || wcscmp(className, search->className) != 0) return TRUE;
  search->found = window;
  return FALSE;
}

HWND WindowOfProcess(DWORD pid, const wchar_t* className) {
  WindowSearch search = {pid, className, nullptr};
  EnumWindows(FindWindowOfProcess, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

// When the start fails, the information is zeroed so that Started() sees a null process handle,
// and the waits and the destructor then do nothing.
ChildProcess::ChildProcess(const std::wstring& commandLine) {
  if (!StartProcess(commandLine, info_)) info_ = {};
}

ChildProcess::~ChildProcess() {
  if (!Started()) return;
  // A zero-timeout wait tells whether the child still runs. Only a running child is terminated,
  // and the destructor then waits up to 5 s for it to end before closing the handles.
  if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(info_.hProcess, 1);
    WaitForSingleObject(info_.hProcess, 5000);
  }
  CloseHandle(info_.hProcess);
  CloseHandle(info_.hThread);
}

HWND ChildProcess::WaitForWindow(const wchar_t* className, DWORD timeoutMs) const {
  const DWORD start = GetTickCount();
  // Polls every 100 ms. Unsigned subtraction of tick counts gives the elapsed time; the loop ends
  // at once if the process never started.
  while (Started() && GetTickCount() - start < timeoutMs) {
    if (HWND window = WindowOfProcess(info_.dwProcessId, className)) return window;
    Sleep(100);
  }
  return nullptr;
}

bool ChildProcess::WaitExit(DWORD timeoutMs, DWORD& exitCode) const {
  // When this returns false because the child did not start or did not end, exitCode is left
  // unchanged.
  if (!Started() || WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
  return GetExitCodeProcess(info_.hProcess, &exitCode) != FALSE;
}

ProcessResult RunScriptInChild(const std::wstring& scriptPath, DWORD timeoutMs) {
  // Both the program path and the script path are quoted, so blanks in either stay inside one
  // argument.
  return RunProcess(L"\"" + BinFolder() + L"qlm_runscript.exe\" \"" + scriptPath + L"\"",
                    timeoutMs);
}

// The name is hint_pid_counter, for example "qlmskin_4242_3". The process id keeps test programs
// apart, and the counter, shared by all instances, keeps folders within one process apart. Any
// folder already at that path is removed first, so the new one starts empty.
TempFolder::TempFolder(const std::wstring& hint) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  static std::atomic<int> counter{0};
  path_ = std::wstring(temp) + hint + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
          std::to_wstring(counter++);
  RemoveTree(path_);
  CreateDirectoryW(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() { RemoveTree(path_); }

// Depth first: each entry's attributes are reset before it is deleted or descended into, because a
// read-only attribute would stop the deletion. The emptied folder is removed last. Failures are
// not reported.
void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring child = path + L"\\" + name;
      SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryW(path.c_str());
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  // CREATE_ALWAYS creates the file or truncates an existing one. The result is true only when one
  // WriteFile call wrote every byte.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

// A missing file and an empty file both give an empty string. Reading goes in 64 KiB chunks until
// ReadFile fails or returns zero bytes, which marks the end of the file.
std::string ReadFileBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::string bytes;
  char chunk[65536];
  DWORD read = 0;
  while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0) bytes.append(chunk, read);
  CloseHandle(file);
  return bytes;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  // getline splits at LF, and a CR left at the end of a line is dropped: "a\r\nb\r\n" gives {"a",
  // "b"}, with no empty line after the last line end.
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

namespace {

// The creation time of a process as a number; 0 when it cannot be read.
ULONGLONG CreationTime(DWORD pid) {
  // Opens the process with limited-query rights only, which is enough for GetProcessTimes; the
  // FILETIME is joined into one 64-bit count so that times can be compared with "<".
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return 0;
  FILETIME created = {}, exited = {}, kernel = {}, user = {};
  const BOOL read = GetProcessTimes(process, &created, &exited, &kernel, &user);
  CloseHandle(process);
  return read ? (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime
              : 0;
}

}  // namespace

std::vector<DWORD> ChildProcesses(DWORD parent) {
  std::vector<DWORD> children;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return children;
  // A process keeps the id of its parent after that parent has ended, and process ids are
  // reused (quickly under Wine): a process older than `parent` was started by an earlier
  // owner of the id (Wine's explorer.exe, started by the first test program that showed a
  // window, is one), not by `parent`.
  const ULONGLONG parentCreated = CreationTime(parent);
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ParentProcessID != parent) continue;
    const ULONGLONG created = CreationTime(entry.th32ProcessID);
    // Only a child whose start time is known and earlier than the parent's is dropped; when either
    // time cannot be read, the child is kept.
    if (parentCreated != 0 && created != 0 && created < parentCreated) continue;
    children.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return children;
}

namespace {

struct DialogSearch {
  const std::function<bool(DWORD pid)>* owner;
  std::vector<HWND> found;
};

// The 16-character buffer is enough for "#32770"; longer class names are cut and so never match.
// Hidden dialogs are skipped, and TRUE is always returned so every window is visited.
BOOL CALLBACK CollectDialog(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<DialogSearch*>(context);
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (wcscmp(className, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if ((*search->owner)(pid)) search->found.push_back(window);
  return TRUE;
}

}  // namespace

std::vector<HWND> FindDialogs(const std::function<bool(DWORD pid)>& owner) {
  DialogSearch search{&owner, {}};
  EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindDialog(const std::wstring& caption, const std::function<bool(DWORD pid)>& owner) {
  for (HWND box : FindDialogs(owner)) {
    wchar_t title[512] = {};
    GetWindowTextW(box, title, 512);
    if (caption == title) return box;
  }
  return nullptr;
}

HWND FindOwnDialog(const std::wstring& caption) {
  const DWORD self = GetCurrentProcessId();
  // The child list is taken once, before the search, so a child started during the search is not
  // counted as one of ours.
  const std::vector<DWORD> children = ChildProcesses(self);
  return FindDialog(caption, [self, &children](DWORD pid) {
    return pid == self || std::find(children.begin(), children.end(), pid) != children.end();
  });
}

std::wstring DialogText(HWND box) {
  wchar_t text[8192] = {};
  // Reads the dialog item with id 0xFFFF into an 8192-character buffer; longer texts are cut.
  GetDlgItemTextW(box, 0xFFFF, text, 8192);
  return text;
}

void AnswerDialog(HWND box, int buttonId) {
  // Posted rather than sent, so the caller never waits on the dialog's message loop. A WM_COMMAND
  // carrying BN_CLICKED and the button id is handled by the dialog like a press of that button.
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED), 0);
}

MessageBoxAnswerer::MessageBoxAnswerer(std::wstring caption, int buttonId, int times)
    : caption_(std::move(caption)), buttonId_(buttonId), times_(times) {
  // The critical section must exist before the thread starts, because the thread takes it when it
  // records a text.
  InitializeCriticalSection(&lock_);
  thread_ = std::thread([this] {
    // Ends after times_ answers or once stop_ is set. After each answer it waits up to 200 × 25 ms
    // = 5 s for the box to close, so the same box is not answered twice.
    while (!stop_ && answered_ < times_) {
      HWND box = FindOwnDialog(caption_);
      if (box) {
        std::wstring text = DialogText(box);
        EnterCriticalSection(&lock_);
        lastText_ = std::move(text);
        LeaveCriticalSection(&lock_);
        AnswerDialog(box, buttonId_);
        // Wait for this box to go before looking for the next one.
        for (int i = 0; i < 200 && IsWindow(box); ++i) Sleep(25);
        ++answered_;
      } else {
        Sleep(50);
      }
    }
  });
}

MessageBoxAnswerer::~MessageBoxAnswerer() {
  // stop_ is set before the join so that a loop still searching for a box ends; the lock is
  // deleted only after the thread has finished.
  stop_ = true;
  thread_.join();
  DeleteCriticalSection(&lock_);
}

std::wstring MessageBoxAnswerer::LastText() const {
  EnterCriticalSection(&lock_);
  std::wstring text = lastText_;
  LeaveCriticalSection(&lock_);
  return text;
}

bool MessageBoxAnswerer::Wait(DWORD timeoutMs) const {
  DWORD start = GetTickCount();
  // Only watches the counter and does not stop the thread; it returns true at once when all
  // answers have already been given.
  while (answered_ < times_) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(50);
  }
  return true;
}
