// The rich edit's input: the message filter that feeds the window's messages to the text
// services, the context menu, the services' notifications and the control events.
#include <windows.h>
#include <imm.h>

#include "hosttexts.h"
#include "scopeguard.h"
#include "uimanager.h"
#include "uirichedit.h"
#include "uitxtwinhost.h"

namespace {

// Context menu command ids.
enum : UINT {
  // These ids come back as the low word of WM_COMMAND to the paint window. MessageHandler hands
  // them to RunMenuCommand only while the box has the focus.
  kMenuUndo = 101,
  kMenuCut = 102,
  kMenuCopy = 103,
  kMenuPaste = 104,
  kMenuClear = 105,
  kMenuSelectAll = 106,
  kMenuRedo = 107,
};

// A point packed into a message's lParam (signed coordinates).
POINT PointOf(LPARAM lParam) {
  // Going through short keeps coordinates left of or above the window negative. Example: a low
  // word of 0xFFFD is 65533 as a WORD but -3 as a short.
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

// Every mouse message, the wheels included.
bool IsAnyMouseMessage(UINT message) {
  return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
}

// Moves, presses and releases: they belong to the control under the pointer.
bool IsPointerMessage(UINT message) {
  // Wheel messages go to the window with the focus, not to the control under the pointer, so they
  // skip the hit test against the control tree.
  return IsAnyMouseMessage(message) && message != WM_MOUSEWHEEL && message != WM_MOUSEHWHEEL;
}

}  // namespace

// What the message filter does with a mouse message (and WM_SETCURSOR) before the services.
CRichEditUI::MouseRoute CRichEditUI::RouteMouseMessage(UINT message, LPARAM lParam) {
  // Without the services' capture, a message must be aimed at this control and fall inside the
  // host's client rectangle. While the services hold the capture, every message passes, so a drag
  // that leaves the box keeps reaching them.
  POINT point = PointOf(lParam);
  HWND window = manager_->GetPaintWindow();
  if (!host_->IsCaptured()) {
    if (IsPointerMessage(message) && manager_->FindControl(point) != this) {
      // A release over another control still ends the first-click state, so the next click in the
      // box reaches the services.
      if (message == WM_LBUTTONUP) firstClick_ = false;
      return MouseRoute::kIgnore;
    }
    // WM_SETCURSOR's lParam holds a hit-test code, not a point, so the point is read from the
    // cursor. WM_MOUSEWHEEL carries screen coordinates.
    if (message == WM_SETCURSOR) {
      GetCursorPos(&point);
      ScreenToClient(window, &point);
    } else if (message == WM_MOUSEWHEEL) {
      ScreenToClient(window, &point);
    }
    const RECT& client = host_->GetClientRect();
    if (!PtInRect(&client, point) || manager_->IsCaptured()) return MouseRoute::kIgnore;
  }
  // With autoSelAll_, the click that brought the focus has already selected all the text. Until
  // its button is released, messages skip the services so they do not collapse the selection into
  // a caret.
  if (autoSelAll_ && firstClick_) {
    if (message == WM_LBUTTONUP) firstClick_ = false;
    return MouseRoute::kIgnore;
  }
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN) {
    if (!manager_->IsNoActivate()) ::SetFocus(window);
    // This is tested before SetFocus, which makes IsFocused true. Only a click that brings the
    // focus counts, and a double click never does.
    if (message != WM_LBUTTONDBLCLK && !IsFocused() && autoSelAll_) firstClick_ = true;
    SetFocus();
    // The selection made on taking the focus survives this click.
    if (firstClick_) return MouseRoute::kConsume;
  }
  return MouseRoute::kServices;
}

LRESULT CRichEditUI::MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  if (!IsVisible() || !IsEnabled() || host_ == nullptr || manager_ == nullptr) return 0;
  const bool mouse = IsAnyMouseMessage(message);
  if (mouse && !IsMouseEnabled()) return 0;
  // Only Ctrl+wheel goes on to the services. A plain wheel is left to the paint manager, whose
  // ScrollWheel event DoEvent turns into line scrolling.
  if (message == WM_MOUSEWHEEL && (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) == 0) return 0;
  bool counts = true;
  if (message == WM_IME_COMPOSITION) {
    // Returns without setting handled, so the composition message still gets the window's default
    // processing.
    MoveCompositionWindow();
    return 0;
  } else if (mouse || message == WM_SETCURSOR) {
    switch (RouteMouseMessage(message, lParam)) {
      case MouseRoute::kIgnore:
        return 0;
      case MouseRoute::kConsume:
        handled = true;
        return 0;
      case MouseRoute::kServices:
        break;
    }
    // The paint manager sees the moves as well, for its hover and leave tracking, unless the
    // services hold the capture.
    counts = message != WM_SETCURSOR && (message != WM_MOUSEMOVE || host_->IsCaptured());
  } else if (IsKeyMessage(message)) {
    // Key messages reach only the focused box.
    if (!IsFocused()) return 0;
  } else if (message == WM_CONTEXTMENU) {
    POINT screen = PointOf(lParam);
    POINT point = screen;
    ScreenToClient(manager_->GetPaintWindow(), &point);
    // The menu opens only when wanted and only over this box. Setting handled keeps the message
    // from anyone else.
    if (!wantMenu_ || manager_->FindControl(point) != this) return 0;
    ShowContextMenu(screen);
    handled = true;
    return 0;
  } else if (message == WM_COMMAND) {
    // Not marked handled, so other filters also see the command.
    if (IsFocused()) RunMenuCommand(LOWORD(wParam));
    return 0;
  } else if (message == WM_HELP) {
    // WM_HELP is passed to the services but never marked handled.
    counts = false;
  } else {
    return 0;
  }
  LRESULT result = 0;
  HRESULT answer = TxSendMessage(message, wParam, lParam, &result);
  // A message is marked handled when the services answer S_OK, for every key message of the
  // focused box whatever the answer, and for mouse messages while the services hold the capture. A
  // false counts overrides all three.
  if (counts && (answer == S_OK || IsKeyMessage(message) || (mouse && host_->IsCaptured()))) {
    handled = true;
  }
  return result;
}

void CRichEditUI::MoveCompositionWindow() {
  HWND window = manager_->GetPaintWindow();
  HIMC context = ImmGetContext(window);
  if (context == nullptr) return;
  // The guard releases the input context on every path out, including after
  // ImmSetCompositionWindow.
  auto release = MakeScopeGuard([window, context] { ImmReleaseContext(window, context); });
  RECT caret = host_->GetCaretRect();
  COMPOSITIONFORM form = {};
  form.dwStyle = CFS_POINT;
  form.ptCurrentPos = POINT{caret.left, caret.top};
  ImmSetCompositionWindow(context, &form);
}

void CRichEditUI::ShowContextMenu(POINT screen) {
  // The menu is built afresh on each open and destroyed by the guard once TrackPopupMenu returns.
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  auto destroy = MakeScopeGuard([menu] { DestroyMenu(menu); });
  // Cut, copy and clear need a non-empty selection. A read-only box greys cut, paste and clear.
  // Select all is always enabled.
  const bool empty = SendServicesMessage(EM_SELECTIONTYPE) == SEL_EMPTY;
  auto state = [](bool enabled) { return static_cast<UINT>(enabled ? MF_ENABLED : MF_GRAYED); };
  AppendMenuW(menu, MF_STRING | state(SendServicesMessage(EM_CANUNDO) == 1), kMenuUndo,
              HostText("edit.undo").c_str());
  AppendMenuW(menu, MF_STRING | state(SendServicesMessage(EM_CANREDO) == 1), kMenuRedo,
              HostText("edit.redo").c_str());
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | state(!IsReadOnly() && !empty), kMenuCut,
              HostText("edit.cut").c_str());
  AppendMenuW(menu, MF_STRING | state(!empty), kMenuCopy, HostText("edit.copy").c_str());
  AppendMenuW(menu, MF_STRING | state(!IsReadOnly()), kMenuPaste,
              HostText("edit.paste").c_str());
  AppendMenuW(menu, MF_STRING | state(!IsReadOnly() && !empty), kMenuClear,
              HostText("edit.clear").c_str());
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, kMenuSelectAll, HostText("edit.select_all").c_str());
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, screen.x, screen.y, 0, manager_->GetPaintWindow(),
                 nullptr);
}

void CRichEditUI::RunMenuCommand(UINT id) {
  switch (id) {
    case kMenuUndo: SendServicesMessage(EM_UNDO); break;
    case kMenuCut: SendServicesMessage(WM_CUT); break;
    case kMenuCopy: SendServicesMessage(WM_COPY); break;
    case kMenuPaste: SendServicesMessage(WM_PASTE); break;
    case kMenuClear: SendServicesMessage(WM_CLEAR); break;
    case kMenuSelectAll: SetSelAll(); break;
    case kMenuRedo: SendServicesMessage(EM_REDO); break;
    default: break;
  }
}

HRESULT CRichEditUI::TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Before initialisation there are no services: S_FALSE, and nothing is notified.
  ITextServices* services = host_ != nullptr ? host_->GetTextServices() : nullptr;
  if (services == nullptr) return S_FALSE;
  if (message == WM_KEYDOWN && manager_ != nullptr) {
    // Any key other than Enter raises "keydown" and still goes to the services. Enter is kept from
    // them when it is unwanted. Example: with wantReturn_ on and wantCtrlReturn_ off, Ctrl+Enter
    // raises "return" and returns S_OK, while plain Enter goes to the services.
    if (wParam != VK_RETURN) {
      Notify(kNotifyKeyDown, wParam, 0);
    } else if (!wantReturn_ || (GetKeyState(VK_CONTROL) < 0 && !wantCtrlReturn_)) {
      Notify(kNotifyReturn);
      return S_OK;
    }
  }
  return services->TxSendMessage(message, wParam, lParam, result);
}

bool CRichEditUI::OnTxViewChanged(bool) { return true; }

void CRichEditUI::OnTxNotify(DWORD code, void* data) {
  if (manager_ == nullptr) return;
  if (code == EN_CHANGE) {
    // The owner gets "textchanged", and accessibility clients learn that the value changed.
    Notify(kNotifyTextChanged);
    RaiseAccessibleEvent(EVENT_OBJECT_VALUECHANGE);
    return;
  }
  // The listed codes are passed on as WM_NOTIFY sent to the paint window itself, with the NMHDR
  // rewritten to name that window and its id. Other codes, and any code without data, are dropped.
  const bool forwarded = code == EN_MSGFILTER || code == EN_SELCHANGE || code == EN_DROPFILES ||
                         code == EN_PROTECTED || code == EN_STOPNOUNDO ||
                         (code >= EN_SAVECLIPBOARD && code <= EN_DRAGDROPDONE);
  if (!forwarded || data == nullptr) return;
  HWND window = manager_->GetPaintWindow();
  auto* header = static_cast<NMHDR*>(data);
  header->hwndFrom = window;
  header->idFrom = static_cast<UINT_PTR>(GetWindowLongPtrW(window, GWLP_ID));
  header->code = code;
  SendMessageW(window, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

void CRichEditUI::DoEvent(ControlEvent& event) {
  if (ForwardMouseEvent(event)) return;
  switch (event.type) {
    case UIEvent::SetCursor:
      if (IsEnabled() && host_ != nullptr && manager_ != nullptr) {
        POINT point;
        GetCursorPos(&point);
        ScreenToClient(manager_->GetPaintWindow(), &point);
        // When the host sets the cursor, the base class must not replace it.
        if (host_->DoSetCursor(point)) return;
      }
      break;
    case UIEvent::MouseEnter:
      // Hot is set only while enabled, but leaving always clears it, so a box disabled while hot
      // does not keep the hot colour.
      if (!IsEnabled()) return;
      buttonState_ |= kStateHot;
      ApplyTextColor();
      return;
    case UIEvent::MouseLeave:
      buttonState_ &= ~kStateHot;
      ApplyTextColor();
      return;
    case UIEvent::SetFocus:
      focused_ = true;
      if (host_ != nullptr) {
        // Everything is selected before the services get the focus.
        if (autoSelAll_) SetSelAll();
        host_->ActivateInPlace();
        SendServicesMessage(WM_SETFOCUS);
      }
      ApplyTextColor();
      return;
    case UIEvent::KillFocus:
      focused_ = false;
      if (host_ != nullptr) {
        host_->ActivateInPlace();
        SendServicesMessage(WM_KILLFOCUS);
      }
      ApplyTextColor();
      return;
    case UIEvent::Timer:
      if (event.wParam == kCaretTimer) {
        // The caret phase toggles only for a layered window whose paint window has the native
        // focus. Other timers are raised as "timer" and also given to the services.
        if (manager_ != nullptr && manager_->IsLayered() && focused_ &&
            GetFocus() == manager_->GetPaintWindow()) {
          caretPhase_ = !caretPhase_;
          InvalidateCaret();
        }
        return;
      }
      Notify(kNotifyTimer, event.wParam, event.lParam);
      SendServicesMessage(WM_TIMER, event.wParam, event.lParam);
      return;
    case UIEvent::ScrollWheel:
      // Ctrl+wheel already went to the services through the message filter.
      if ((event.keyState & kKeyStateControl) != 0) return;
      // This toolkit has no scroll bars: the wheel scrolls a multi-line box's text.
      if (IsMultiLine() && host_ != nullptr) {
        // A wParam of 1 scrolls one line down; any other value scrolls one line up.
        SendServicesMessage(WM_VSCROLL, event.wParam == 1 ? SB_LINEDOWN : SB_LINEUP);
        return;
      }
      break;
    case UIEvent::KeyDown:
    case UIEvent::KeyUp:
    case UIEvent::Char:
    case UIEvent::MouseMove:
    case UIEvent::ButtonDown:
    case UIEvent::ButtonUp:
    case UIEvent::DblClick:
      // The message filter already fed these to the services, so the base class does not see them.
      return;
    default:
      break;
  }
  CContainerUI::DoEvent(event);
}

void CRichEditUI::InvalidateCaret() {
  // Only a layered window draws its own caret. The caret rectangle is cut to the box and its
  // visible ancestors, so nothing is repainted when the caret lies outside them.
  if (host_ == nullptr || manager_ == nullptr || !manager_->IsLayered()) return;
  RECT caret = host_->GetCaretRect();
  if (IntersectRect(&caret, &caret, &item_) && ClipToAncestors(caret)) {
    manager_->Invalidate(caret);
  }
}
