// Message boxes of the programs, and whether the run may show one at all. A box waits for its
// answer, so where nobody can give one it must not appear: when the command line asked for
// none (/SUPPRESSMSGBOXES, a silent uninstallation) or when the window station is not visible
// to a user (windowstation.h). Every box of the programs asks MayShowBoxes, most of them
// through ShowMessageBox.
#pragma once
#include <windows.h>

#include <string>

bool MayShowBoxes();

// Set at start-up, before the first box could be shown.
void SuppressMessageBoxes(bool suppress);

// The button that a box of `type` (MB_* flags) presses by default: the one MB_DEFBUTTON1 to
// MB_DEFBUTTON4 picks among its buttons, the first when the type picks one it does not have.
int DefaultButton(UINT type);

// MessageBoxW when MayShowBoxes(); otherwise the text goes to the debugger output ("vd " and
// the text) and the caption and text to the log, and the answer is the default button.
int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);
