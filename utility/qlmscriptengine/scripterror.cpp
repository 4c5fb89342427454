/*
 * Reports a script run-time error and ends the run. ScriptErrorHandler serves as the message
 * handler of protected calls. It builds its text from the error object and the interpreter's call
 * stack, writes it to debug output and the log, and shows it in a box when boxes are allowed. It
 * then ends the process through EndRunEarly with the end exit code. The end and abort exit codes
 * are held in atomics set by the installer's steps, and the abort code falls back to the end code
 * until one is set.
 */
#include "scripterror.h"

#include <windows.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "debugoutput.h"
#include "hosttexts.h"
#include "messagebox.h"
#include "runend.h"
#include "rykbaselog.h"
#include "stringconv.h"

namespace {

// All bits set marks the abort code as unset, so setting that value is the same as never setting
// one.
constexpr unsigned kNoAbortExitCode = ~0u;

// The end code changes with the installer's hook steps, which run on two threads.
std::atomic<unsigned> g_endExitCode{0};
std::atomic<unsigned> g_abortExitCode{kNoAbortExitCode};

std::string Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The first call, with a null buffer, only measures the length; the copy is needed because a
  // va_list can be consumed only once.
  int size = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
  // size + 1 lets vsnprintf write its terminating null into the slot std::string keeps after its
  // last character.
  if (size > 0) vsnprintf(&text[0], text.size() + 1, format, args);
  va_end(args);
  return text;
}

}  // namespace

std::string ComposeCallStack(lua_State* L) {
  std::string text;
  lua_Debug record;
  // Level 0 is the function running when the handler is called; lua_getstack returns 0 once past
  // the outermost level.
  for (int level = 0; lua_getstack(L, level, &record); ++level) {
    lua_getinfo(L, "nSlu", &record);
    const char* prefix = "--  | ";
    if (level == 0) {
      text += "      <call stack>\n";
      prefix = "-> | ";
    }
    const char* source = record.source ? record.source : "(null)";
    if (record.name) {
      text += Printf("%s%s() : line %d [%s : line %d]\n", prefix, record.name,
                     record.currentline, source, record.linedefined);
    } else {
      text += Printf("%sunknown : line %d [%s : line %d]\n", prefix, record.currentline, source,
                     record.linedefined);
    }
  }
  return text;
}

std::wstring ComposeScriptErrorText(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  // A non-string error object, such as a table or nil, gives a null pointer and the text "(null)".
  std::string text = message ? message : "(null)";
  text += "\n";
  text += ComposeCallStack(L);
  // The message and call stack are converted as ANSI text, not UTF-8.
  std::wstring wide = AnsiToWide(text.c_str(), text.size());
  wide += HostText("script_error.feedback");
  return wide;
}

std::wstring ScriptErrorCaption() { return HostText("script_error.caption"); }

void SetScriptEndExitCode(unsigned code) { g_endExitCode = code; }

unsigned ScriptEndExitCode() { return g_endExitCode; }

void SetDeletionAbortExitCode(unsigned code) { g_abortExitCode = code; }

unsigned DeletionAbortExitCode() {
  const unsigned code = g_abortExitCode;
  // Until an abort code is set, Abort ends the process with the same code as a script error.
  return code != kNoAbortExitCode ? code : ScriptEndExitCode();
}

int ScriptErrorHandler(lua_State* L) {
  std::wstring text = ComposeScriptErrorText(L);
  const std::wstring caption = ScriptErrorCaption();
  // Written first, so that a debug-output monitor shows why the run failed even while the
  // box waits for its answer.
  DebugLine(L"%s\r\n", caption.c_str());
  DebugLine(L"%s\r\n", text.c_str());
  LogText(__FILE__, __func__, __LINE__, WideToUtf8(caption + L"\n" + text));
  if (MayShowBoxes()) {
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_ICONERROR | MB_OK);
  }
  // EndRunEarly rolls the installation back and exits the process, so the handler never returns to
  // lua_pcall.
  EndRunEarly(g_endExitCode);
}
