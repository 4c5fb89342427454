/*
 * Shows message boxes, or answers them without showing anything. The flag g_suppressed and the
 * window station check together decide whether a box may appear. When it may not, ShowMessageBox
 * derives the answer from the type's default button, then writes the text to the debugger and the
 * caption and text to the log.
 */
#include "messagebox.h"

#include <atomic>

#include "debugoutput.h"
#include "rykbaselog.h"
#include "stringconv.h"
#include "windowstation.h"

namespace {

// Atomic, so that any thread may read it while it is set.
std::atomic<bool> g_suppressed{false};

}  // namespace

bool MayShowBoxes() { return !g_suppressed && IsInteractiveWindowStation(); }

void SuppressMessageBoxes(bool suppress) { g_suppressed = suppress; }

int DefaultButton(UINT type) {
  static const int kButtons[][3] = {
      {IDOK, 0, 0},                       // MB_OK
      {IDOK, IDCANCEL, 0},                // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE},       // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},            // MB_YESNOCANCEL
      {IDYES, IDNO, 0},                   // MB_YESNO
      {IDRETRY, IDCANCEL, 0},             // MB_RETRYCANCEL
      {IDCANCEL, IDTRYAGAIN, IDCONTINUE}  // MB_CANCELTRYCONTINUE
  };
  const UINT set = type & MB_TYPEMASK;
  // Button sets beyond MB_CANCELTRYCONTINUE, which is index 6, have no row in the table and answer
  // IDOK.
  if (set >= sizeof(kButtons) / sizeof(kButtons[0])) return IDOK;
  // MB_DEFBUTTON2 is 0x100, which gives position 1. For example, MB_YESNO | MB_DEFBUTTON2 gives
  // row 4, position 1, which is IDNO.
  const UINT position = (type & MB_DEFMASK) >> 8;
  const int button = position < 3 ? kButtons[set][position] : 0;
  // A zero entry means the set has no button at that position. For example, MB_OK | MB_DEFBUTTON3
  // has 0 at position 2, and MB_DEFBUTTON4 gives position 3, which is off the table. Both fall
  // back to the first button.
  return button != 0 ? button : kButtons[set][0];
}

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
  if (MayShowBoxes()) return MessageBoxW(owner, text.c_str(), caption.c_str(), type);
  // Without a box, nobody can answer, so the caller proceeds as if the default button had been
  // pressed.
  const int answer = DefaultButton(type);
  DebugLine(L"%s\r\n", text.c_str());
  LogText(__FILE__, __func__, __LINE__,
          WideToUtf8(L"no box shown, answered " + std::to_wstring(answer) + L": " + caption +
                     L": " + text));
  return answer;
}
