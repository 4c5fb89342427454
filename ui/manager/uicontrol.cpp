/*
 * Implements the base control: its geometry and DPI-scaled size limits, its visibility, enabled
 * and focus state, the routing of input events into notifications, and painting. Setters of layout
 * values call NeedParentUpdate so that the parent lays out again, and setters of the look call
 * Invalidate, which clips the control's rectangle to every ancestor before asking the manager to
 * repaint. Event passes an event through the OnEvent callbacks and then to DoEvent, which turns it
 * into a notification and may hand it to the parent. DoPaint draws the layers in a fixed order and
 * then the focus cue, and state changes raise Active Accessibility events under a per-control
 * negative id.
 */
#include "uicontrol.h"

#include <algorithm>
#include <atomic>
#include <cwchar>

#include "stringconv.h"
#include "uiaccessibleinfo.h"
#include "uidraw.h"
#include "uidrawinfo.h"
#include "uimanager.h"
#include "uirender.h"
#include "uivalues.h"

// Stops at the first callback that returns false and returns false; an empty list returns true.
bool CEventSource::operator()(void* param) const {
  // A callback may add callbacks; iterate over the list as it was.
  std::vector<Callback> callbacks = callbacks_;
  for (const Callback& callback : callbacks) {
    if (!callback(param)) return false;
  }
  return true;
}

namespace {

// Each control gets a distinct negative child id for NotifyWinEvent: -1, then -2, and so on. The
// counter is atomic, so controls built on different threads still get different ids.
LONG NextAccessibleId() {
  static std::atomic<LONG> last{0};
  return -++last;
}

}  // namespace

CControlUI::CControlUI() : accessibleId_(NextAccessibleId()) {}

// The OnDestroy callbacks run first, while the control is still whole; then the manager drops what
// it still holds for it.
CControlUI::~CControlUI() {
  OnDestroy(this);
  if (manager_ != nullptr) manager_->ReapObjects(this);
}

void* CControlUI::GetInterface(const std::wstring& name) {
  return name == L"Control" ? this : nullptr;
}

bool CControlUI::Activate(bool) { return IsVisible() && IsEnabled(); }

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  manager_ = manager;
  parent_ = parent;
  // Init runs only when asked and with a parent, so a control given no parent is not initialised
  // here.
  if (init && parent_ != nullptr) Init();
}

std::wstring CControlUI::GetText() const { return text_; }

void CControlUI::SetText(const std::wstring& text) {
  if (text_ == text) return;
  text_ = text;
  // "{\n}" in markup texts stands for a line break.
  ReplaceAll(text_, L"{\\n}", L"\r\n");
  Invalidate();
  RaiseAccessibleEvent(EVENT_OBJECT_NAMECHANGE);
}

void CControlUI::Move(SIZE offset, bool invalidate) {
  item_.left += offset.cx;
  item_.right += offset.cx;
  item_.top += offset.cy;
  item_.bottom += offset.cy;
  if (invalidate) Invalidate();
}

void CControlUI::SetPos(RECT rect, bool invalidate) {
  // A reversed rectangle is collapsed to zero width or height at its left or top edge.
  if (rect.right < rect.left) rect.right = rect.left;
  if (rect.bottom < rect.top) rect.bottom = rect.top;
  RECT old = item_;
  // On a first placement the old rectangle is empty, so only the new one is repainted.
  if (IsRectEmpty(&old)) old = rect;
  item_ = rect;
  if (manager_ == nullptr) return;

  // Centring in the parent's whole rectangle, after the parent's layout gave the size.
  if (!float_ && parent_ != nullptr) {
    const RECT& outer = parent_->GetPos();
    // Example: for a parent 0..100 wide and a control 30 wide, left = 0 + 50 - 15 = 35 and right =
    // 65; integer division rounds both halves down.
    if (horzPaddingCenter_) {
      int width = item_.right - item_.left;
      item_.left = outer.left + (outer.right - outer.left) / 2 - width / 2;
      item_.right = item_.left + width;
    }
    if (vertPaddingCenter_) {
      int height = item_.bottom - item_.top;
      item_.top = outer.top + (outer.bottom - outer.top) / 2 - height / 2;
      item_.bottom = item_.top + height;
    }
  }

  // Keeps an OnSize handler that calls SetPos on this control from recursing.
  if (!inOnSize_) {
    inOnSize_ = true;
    OnSize(this);
    inOnSize_ = false;
  }
  updateNeeded_ = false;

  if (invalidate && IsVisible()) {
    RECT area;
    // Both the old and the new place are repainted, so the vacated area is cleared.
    UnionRect(&area, &old, &item_);
    if (ClipToAncestors(area)) manager_->Invalidate(area);
  }
}

int CControlUI::Scale(int value) const {
  // Without a manager there is no DPI object, so values come back unscaled.
  return manager_ != nullptr ? manager_->GetDPIObj()->Scale(value) : value;
}

RECT CControlUI::Scale(const RECT& rect) const {
  if (manager_ == nullptr) return rect;
  const CDPI* dpi = manager_->GetDPIObj();
  return RECT{dpi->Scale(rect.left), dpi->Scale(rect.top), dpi->Scale(rect.right),
              dpi->Scale(rect.bottom)};
}

SIZE CControlUI::Scale(SIZE size) const {
  return manager_ != nullptr ? manager_->GetDPIObj()->Scale(size) : size;
}

// Padding is scaled only when dpiPadding_ is set; fixed sizes and size limits are always scaled.
RECT CControlUI::GetPadding() const { return dpiPadding_ ? Scale(padding_) : padding_; }

void CControlUI::SetPadding(const RECT& padding) {
  padding_ = padding;
  NeedParentUpdate();
}

SIZE CControlUI::GetFixedXY() const { return Scale(fixedXY_); }

void CControlUI::SetFixedXY(SIZE xy) {
  fixedXY_ = xy;
  NeedParentUpdate();
}

int CControlUI::GetFixedWidth() const { return Scale(fixedSize_.cx); }

void CControlUI::SetFixedWidth(int width) {
  if (width < 0) return;
  fixedSize_.cx = width;
  NeedParentUpdate();
}

int CControlUI::GetFixedHeight() const { return Scale(fixedSize_.cy); }

void CControlUI::SetFixedHeight(int height) {
  if (height < 0) return;
  fixedSize_.cy = height;
  NeedParentUpdate();
}

int CControlUI::GetMinWidth() const { return Scale(minSize_.cx); }

void CControlUI::SetMinWidth(int width) {
  // An unchanged or negative value returns without a relayout.
  if (minSize_.cx == width || width < 0) return;
  minSize_.cx = width;
  NeedParentUpdate();
}

int CControlUI::GetMaxWidth() const { return Scale(maxSize_.cx); }

void CControlUI::SetMaxWidth(int width) {
  if (maxSize_.cx == width || width < 0) return;
  maxSize_.cx = width;
  NeedParentUpdate();
}

int CControlUI::GetMinHeight() const { return Scale(minSize_.cy); }

void CControlUI::SetMinHeight(int height) {
  if (minSize_.cy == height || height < 0) return;
  minSize_.cy = height;
  NeedParentUpdate();
}

int CControlUI::GetMaxHeight() const { return Scale(maxSize_.cy); }

void CControlUI::SetMaxHeight(int height) {
  if (maxSize_.cy == height || height < 0) return;
  maxSize_.cy = height;
  NeedParentUpdate();
}

void CControlUI::SetFloatPercent(const FloatPercent& percent) {
  floatPercent_ = percent;
  NeedParentUpdate();
}

void CControlUI::SetFloatAlign(UINT align) {
  floatAlign_ = align;
  NeedParentUpdate();
}

void CControlUI::SetDPIPadding(bool scale) {
  dpiPadding_ = scale;
  NeedParentUpdate();
}

void CControlUI::SetDPITextPadding(bool scale) {
  dpiTextPadding_ = scale;
  NeedParentUpdate();
}

std::wstring CControlUI::GetToolTip() const { return tooltip_; }

void CControlUI::SetToolTip(const std::wstring& text) {
  tooltip_ = text;
  // "<n>" in a tooltip stands for a line break.
  ReplaceAll(tooltip_, L"<n>", L"\r\n");
  // The tooltip names a control without text and describes one with text.
  RaiseAccessibleEvent(text_.empty() ? EVENT_OBJECT_NAMECHANGE : EVENT_OBJECT_DESCRIPTIONCHANGE);
}

int CControlUI::GetToolTipWidth() const { return Scale(tooltipWidth_); }

void CControlUI::SetVisible(bool visible) {
  if (visible_ == visible) return;
  bool wasVisible = IsVisible();
  visible_ = visible;
  // Any change of visible_ drops the focused look, and hiding gives up the manager's focus.
  if (focused_) focused_ = false;
  if (!visible && manager_ != nullptr && manager_->GetFocus() == this) {
    manager_->SetFocus(nullptr);
  }
  // Layout and the show or hide event follow only when the visibility that IsVisible reports
  // changes.
  if (IsVisible() == wasVisible) return;
  NeedParentUpdate();
  RaiseAccessibleEvent(IsVisible() ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE);
}

void CControlUI::SetInternVisible(bool visible) {
  internVisible_ = visible;
  if (!visible && manager_ != nullptr && manager_->GetFocus() == this) {
    manager_->SetFocus(nullptr);
  }
}

void CControlUI::SetEnabled(bool enable) {
  if (enabled_ == enable) return;
  enabled_ = enable;
  // A disabled control keeps no keyboard focus.
  if (!enable && manager_ != nullptr && manager_->GetFocus() == this) manager_->SetFocus(nullptr);
  Invalidate();
  RaiseAccessibleEvent(EVENT_OBJECT_STATECHANGE);
}

void CControlUI::SetFocus() {
  if (manager_ != nullptr) manager_->SetFocus(this);
}

void CControlUI::SetFloat(bool isFloat) {
  if (float_ == isFloat) return;
  float_ = isFloat;
  NeedParentUpdate();
}

const std::wstring& CControlUI::GetVirtualWnd() const {
  // An empty own name inherits the nearest ancestor's; the root's own value is returned even when
  // it is empty.
  if (!virtualWnd_.empty() || parent_ == nullptr) return virtualWnd_;
  return parent_->GetVirtualWnd();
}

CControlUI* CControlUI::FindControl(FindControlProc proc, void* data, UINT flags) {
  if ((flags & UIFIND_VISIBLE) != 0 && !IsVisible()) return nullptr;
  if ((flags & UIFIND_ENABLED) != 0 && !IsEnabled()) return nullptr;
  // With UIFIND_HITTEST, data must point to a POINT in the same coordinates as item_; a control
  // that ignores the mouse is never hit.
  if ((flags & UIFIND_HITTEST) != 0 &&
      (!mouseEnabled_ || !PtInRect(&item_, *static_cast<POINT*>(data)))) {
    return nullptr;
  }
  return proc(this, data);
}

void CControlUI::Init() {
  DoInit();
  OnInit(this);
}

void CControlUI::DoInit() {
  // A control with tab support enters the manager's tab order here.
  if (tabSupport_ && manager_ != nullptr) manager_->AddTabControl(this);
}

void CControlUI::Event(ControlEvent& event) {
  // An OnEvent callback that returns false keeps DoEvent from running.
  if (OnEvent(&event)) DoEvent(event);
  // Screen readers follow the focus from control to control (the system only sees the
  // window's own focus).
  if (event.type == UIEvent::SetFocus && manager_ != nullptr && manager_->GetFocus() == this) {
    RaiseAccessibleEvent(EVENT_OBJECT_FOCUS);
  }
}

void CControlUI::RaiseAccessibleEvent(DWORD event) const {
  if (manager_ == nullptr || manager_->GetPaintWindow() == nullptr) return;
  // Only with a paint window: the event names the window's client object and this control's child
  // id.
  NotifyWinEvent(event, manager_->GetPaintWindow(), OBJID_CLIENT, accessibleId_);
}

bool CControlUI::IsFocusable() const {
  return tabSupport_ || (GetControlFlags() & UIFLAG_TABSTOP) != 0;
}

void CControlUI::DescribeAccessible(AccessibleInfo& info) const {
  std::wstring text = GetText();
  std::wstring tooltip = GetToolTip();
  // The text becomes the name and the tooltip the description; without text the tooltip is the
  // name. A control with no name at all is not exposed.
  if (!text.empty()) {
    info.name = text;
    info.description = tooltip;
  } else {
    info.name = tooltip;
  }
  info.exposed = !info.name.empty();
  if (!IsVisible()) info.state |= STATE_SYSTEM_INVISIBLE;
  if (!IsEnabled()) info.state |= STATE_SYSTEM_UNAVAILABLE;
  // Focusable only while enabled.
  if (IsEnabled() && IsFocusable()) info.state |= STATE_SYSTEM_FOCUSABLE;
  if (manager_ != nullptr && manager_->GetFocus() == this) info.state |= STATE_SYSTEM_FOCUSED;
}

void CControlUI::Notify(const wchar_t* type, WPARAM wParam, LPARAM lParam) {
  if (manager_ != nullptr) manager_->SendNotify(this, type, wParam, lParam);
}

bool CControlUI::ForwardMouseEvent(ControlEvent& event) {
  // Returns false, leaving the event to the control, when it takes mouse input or the event is not
  // a mouse event; otherwise the parent's DoEvent gets the event, or the base handler when there
  // is no parent, and true is returned.
  if (IsMouseEnabled() || !IsMouseEvent(event.type)) return false;
  if (parent_ != nullptr) {
    parent_->DoEvent(event);
  } else {
    CControlUI::DoEvent(event);
  }
  return true;
}

void CControlUI::DoEvent(ControlEvent& event) {
  switch (event.type) {
    case UIEvent::SetCursor:
      ::SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(cursor_ != 0 ? cursor_ : 32512)));
      return;
    case UIEvent::SetFocus:
      focused_ = true;
      Invalidate();
      return;
    case UIEvent::KillFocus:
      focused_ = false;
      Invalidate();
      return;
    case UIEvent::Timer:
      Notify(kNotifyTimer, event.wParam, event.lParam);
      return;
    case UIEvent::ContextMenu:
      // Without a context menu in use, the event falls through to the parent.
      if (contextMenuUsed_ && manager_ != nullptr) {
        Notify(kNotifyMenu, event.wParam, event.lParam);
        return;
      }
      break;
    case UIEvent::MouseEnter:
    case UIEvent::MouseLeave:
      // Enter and leave do not bubble; a disabled control, or one not set to respond to them,
      // ignores them.
      if (IsEnabled() && responseMouseEnterLeave_) {
        Invalidate();
        Notify(event.type == UIEvent::MouseEnter ? kNotifyMouseEnter : kNotifyMouseLeave,
               event.wParam, event.lParam);
      }
      return;
    case UIEvent::KeyDown:
      Notify(kNotifyKeyDown, event.wParam, event.lParam);
      return;
    case UIEvent::Char:
      Notify(kNotifyChar, event.wParam, event.lParam);
      return;
    case UIEvent::MouseHover:
    case UIEvent::MouseMove:
    case UIEvent::ScrollWheel: {
      const wchar_t* type = event.type == UIEvent::MouseHover  ? kNotifyMouseHover
                            : event.type == UIEvent::MouseMove ? kNotifyMouseMove
                                                               : kNotifyMouseWheel;
      Notify(type, event.wParam, event.lParam);
      // Unlike the other notified events, hover, move and wheel also go on to the parent after the
      // notification.
      break;
    }
    case UIEvent::BeginDrag:
    case UIEvent::DragMoveBegin:
    case UIEvent::DragMoving:
    case UIEvent::DragMoveEnd: {
      const wchar_t* type = event.type == UIEvent::BeginDrag       ? kNotifyBeginDrag
                            : event.type == UIEvent::DragMoveBegin ? kNotifyDragMoveBegin
                            : event.type == UIEvent::DragMoving    ? kNotifyDragMoving
                                                                   : kNotifyDragMoveEnd;
      Notify(type, event.wParam, event.lParam);
      return;
    }
    default:
      break;
  }
  // Events that reach the end bubble to the parent's DoEvent; at the root they are dropped.
  if (parent_ != nullptr) parent_->DoEvent(event);
}

// The available size is ignored; the base control asks only for its scaled fixed size.
SIZE CControlUI::EstimateSize(SIZE) { return SIZE{GetFixedWidth(), GetFixedHeight()}; }

bool CControlUI::Paint(HDC dc, const RECT& paint, CControlUI* stop) {
  // Reaching stop returns false so that the caller can end painting.
  if (stop == this) return false;
  return DoPaint(dc, paint, stop);
}

bool CControlUI::DoPaint(HDC dc, const RECT& paint, CControlUI*) {
  // paintRect_ becomes the overlap with the dirty area; with no overlap nothing is drawn, and true
  // lets painting go on.
  if (!IntersectRect(&paintRect_, &paint, &item_)) return true;
  auto paintAll = [&]() {
    PaintBkColor(dc);
    PaintBkImage(dc);
    PaintStatusImage(dc);
    PaintForeColor(dc);
    PaintForeImage(dc);
    PaintText(dc);
    PaintBorder(dc);
  };
  SIZE round = GetBorderRound();
  if (round.cx > 0 || round.cy > 0) {
    // The rounded clip lasts only for the layers; the focus cue is drawn after the clip is
    // restored, so it is not cut.
    CRenderClip clip(dc, paintRect_, item_, round.cx, round.cy);
    paintAll();
  } else {
    paintAll();
  }
  PaintFocusCue(dc);
  return true;
}

bool CControlUI::HasFocusedLook() const {
  // A focus border colour with any border means that PaintBorder already shows the focus, so no
  // cue is drawn.
  return focusBorderColor_ != 0 && (borderSize_ > 0 || borderRect_.left > 0 ||
                                    borderRect_.top > 0 || borderRect_.right > 0 ||
                                    borderRect_.bottom > 0);
}

RECT CControlUI::FocusCueRect() const {
  // A tall control (a button) has the cue inside its edge, where a rounded image is opaque; a
  // low one (a check box row) keeps its whole height for the text.
  RECT cue = item_;
  // The threshold and the inset both scale: at 150% a control at least 36 px high gets a cue 3 px
  // inside each edge.
  if (GetHeight() >= Scale(24)) InflateRect(&cue, -Scale(2), -Scale(2));
  return cue;
}

void CControlUI::PaintFocusCue(HDC dc) {
  if (!focused_ || manager_ == nullptr || !manager_->IsFocusCueShown() || !IsFocusable() ||
      HasFocusedLook()) {
    return;
  }
  // A dark line with a light one inside it shows on light and dark backgrounds alike.
  constexpr DWORD kOuter = 0xFF1A1A1A;
  constexpr DWORD kInner = 0xFFFFFFFF;
  const int line = Scale(1);
  RECT cue = FocusCueRect();
  // The cue follows a rounded border, its corners tighter by as much as it lies inside it.
  SIZE round = GetBorderRound();
  // How far the cue lies inside the item: 0 or Scale(2).
  const LONG inset = cue.top - item_.top;
  // Example: round 8 × 8 with inset 2 gives 4 × 4 for the outer line, and with a 1 px line the
  // inner line gets 2 × 2; negative results become 0, which draws square corners.
  round = SIZE{std::max<LONG>(0, round.cx - 2 * inset), std::max<LONG>(0, round.cy - 2 * inset)};
  for (DWORD color : {kOuter, kInner}) {
    if (round.cx > 0 || round.cy > 0) {
      DrawRoundFrame(dc, cue, round.cx, round.cy, line, color);
    } else {
      DrawRect(dc, cue, line, color);
    }
    InflateRect(&cue, -line, -line);
    round = SIZE{std::max<LONG>(0, round.cx - 2 * line), std::max<LONG>(0, round.cy - 2 * line)};
  }
}

void CControlUI::PaintBkColor(HDC dc) {
  // A zero first colour paints no background at all, even with a second or third colour set.
  if (bkColor_ == 0) return;
  // Only "hor", in any case, gives left to right; any other value, the empty one included, is
  // vertical.
  bool vertical = _wcsicmp(gradient_.c_str(), L"hor") != 0;
  if (bkColor2_ != 0) {
    if (bkColor3_ != 0) {
      RECT first = item_;
      RECT second = item_;
      if (vertical) {
        // Three colours split the item at its middle: for top 0 and bottom 101 the halves are
        // 0..50 and 50..101.
        first.bottom = second.top = (item_.top + item_.bottom) / 2;
      } else {
        first.right = second.left = (item_.left + item_.right) / 2;
      }
      DrawGradient(dc, first, bkColor_, bkColor2_, vertical);
      DrawGradient(dc, second, bkColor2_, bkColor3_, vertical);
    } else {
      DrawGradient(dc, item_, bkColor_, bkColor2_, vertical);
    }
    return;
  }
  FillBackground(dc, bkColor_, GetBkRound());
}

void CControlUI::FillBackground(HDC dc, DWORD color, SIZE round) {
  // A rounded fill covers the whole item and relies on the DC's clip; a square one fills only
  // paintRect_.
  if (round.cx > 0 || round.cy > 0) {
    FillRoundRect(dc, item_, round.cx, round.cy, color);
  } else {
    DrawColor(dc, paintRect_, color);
  }
}

SIZE CControlUI::ClampToLimits(SIZE size) const {
  // The maximum is applied last and wins over the minimum: min 50, max 40 and width 10 give 40.
  return SIZE{std::min<LONG>(std::max<LONG>(size.cx, GetMinWidth()), GetMaxWidth()),
              std::min<LONG>(std::max<LONG>(size.cy, GetMinHeight()), GetMaxHeight())};
}

void CControlUI::PaintBkImage(HDC dc) {
  if (!bkImage_.empty()) DrawImage(dc, bkImage_);
}

void CControlUI::PaintStatusImage(HDC) {}

// Always called; a colour whose alpha is 0 draws nothing.
void CControlUI::PaintForeColor(HDC dc) { DrawColor(dc, item_, foreColor_); }

void CControlUI::PaintForeImage(HDC dc) {
  if (!foreImage_.empty()) DrawImage(dc, foreImage_);
}

void CControlUI::PaintText(HDC) {}

void CControlUI::PaintBorder(HDC dc) {
  // The focus border colour replaces the normal one while focused; a resulting 0 draws no border.
  DWORD color = focused_ && focusBorderColor_ != 0 ? focusBorderColor_ : borderColor_;
  if (color == 0) return;
  SIZE round = GetBorderRound();
  RECT sides = GetBorderRect();
  int size = GetBorderSize();
  // Rounded corners need a uniform size; otherwise per-side widths win over size. The side strips
  // overlap at the corners and are filled with the same colour.
  if ((round.cx > 0 || round.cy > 0) && size > 0) {
    DrawRoundRect(dc, item_, round.cx, round.cy, size, color, borderStyle_);
  } else if (sides.left > 0 || sides.top > 0 || sides.right > 0 || sides.bottom > 0) {
    if (sides.left > 0) {
      DrawColor(dc, RECT{item_.left, item_.top, item_.left + sides.left, item_.bottom}, color);
    }
    if (sides.top > 0) {
      DrawColor(dc, RECT{item_.left, item_.top, item_.right, item_.top + sides.top}, color);
    }
    if (sides.right > 0) {
      DrawColor(dc, RECT{item_.right - sides.right, item_.top, item_.right, item_.bottom}, color);
    }
    if (sides.bottom > 0) {
      DrawColor(dc, RECT{item_.left, item_.bottom - sides.bottom, item_.right, item_.bottom},
                color);
    }
  } else if (size > 0) {
    DrawRect(dc, item_, size, color, borderStyle_);
  }
}

void CControlUI::DoPostPaint(HDC, const RECT&) {}

void CControlUI::Invalidate() {
  // Hidden controls and controls without a manager request no repaint.
  if (!IsVisible() || manager_ == nullptr) return;
  RECT area = item_;
  if (ClipToAncestors(area)) manager_->Invalidate(area);
}

bool CControlUI::ClipToAncestors(RECT& area) const {
  for (CControlUI* ancestor = parent_; ancestor != nullptr; ancestor = ancestor->GetParent()) {
    // Each ancestor narrows the area; a hidden ancestor or an empty overlap means nothing of the
    // control shows, so false is returned.
    if (!ancestor->IsVisible() || !IntersectRect(&area, &area, &ancestor->GetPos())) return false;
  }
  return true;
}

void CControlUI::NeedUpdate() {
  // A hidden control is neither marked nor repainted.
  if (!IsVisible()) return;
  updateNeeded_ = true;
  Invalidate();
  if (manager_ != nullptr) manager_->NeedUpdate();
}

void CControlUI::NeedParentUpdate() {
  if (parent_ != nullptr) {
    parent_->NeedUpdate();
  } else {
    NeedUpdate();
  }
  // The manager is told in both branches, so the next update pass runs even when the parent is
  // hidden and returned early.
  if (manager_ != nullptr) manager_->NeedUpdate();
}

void CControlUI::SetBkColor(DWORD color) {
  if (bkColor_ == color) return;
  bkColor_ = color;
  Invalidate();
}

void CControlUI::SetBkColor2(DWORD color) {
  if (bkColor2_ == color) return;
  bkColor2_ = color;
  Invalidate();
}

void CControlUI::SetBkColor3(DWORD color) {
  if (bkColor3_ == color) return;
  bkColor3_ = color;
  Invalidate();
}

void CControlUI::SetForeColor(DWORD color) {
  // Unlike the other colour setters, this one repaints even when the colour is unchanged.
  foreColor_ = color;
  Invalidate();
}

void CControlUI::SetBkImage(const std::wstring& image) {
  if (bkImage_ == image) return;
  bkImage_ = image;
  Invalidate();
}

void CControlUI::SetForeImage(const std::wstring& image) {
  if (foreImage_ == image) return;
  foreImage_ = image;
  Invalidate();
}

void CControlUI::SetBorderColor(DWORD color) {
  if (borderColor_ == color) return;
  borderColor_ = color;
  Invalidate();
}

void CControlUI::SetFocusBorderColor(DWORD color) {
  if (focusBorderColor_ == color) return;
  focusBorderColor_ = color;
  Invalidate();
}

int CControlUI::GetBorderSize() const { return Scale(borderSize_); }

void CControlUI::SetBorderSize(int size) {
  borderSize_ = size;
  Invalidate();
}

RECT CControlUI::GetBorderRect() const { return Scale(borderRect_); }

void CControlUI::SetBorderRect(const RECT& sizes) {
  borderRect_ = sizes;
  Invalidate();
}

SIZE CControlUI::GetBorderRound() const { return Scale(borderRound_); }

void CControlUI::SetBorderRound(SIZE round) {
  borderRound_ = round;
  Invalidate();
}

SIZE CControlUI::GetBkRound() const { return Scale(bkRound_); }

void CControlUI::SetBkRound(SIZE round) {
  bkRound_ = round;
  Invalidate();
}

bool CControlUI::DrawImage(HDC dc, const std::wstring& image, const std::wstring& modify) {
  // The image is placed against item_ and clipped to the paintRect_ of the current DoPaint.
  return DrawImageString(dc, manager_, item_, paintRect_, image, modify);
}
