/*
 * The push button's behaviour. DoEvent moves the state word through hot, pushed and captured as
 * the mouse and keys act. Activate sends the click and may select a page of a bound tab layout.
 * The paint methods read the state word to choose the background colour, images, text colour and
 * font. PaintStatusImage and PaintText first refresh the focused and disabled bits from the
 * control, and the first status paint cuts a state strip into per-state image strings.
 */
#include "uibutton.h"

#include <cwchar>

#include "uiaccessibleinfo.h"
#include "uidrawinfo.h"
#include "uimanager.h"
#include "uitablayout.h"
#include "uivalues.h"

// Text is centred on one line, both ways, until markup sets another style.
CButtonUI::CButtonUI() { textStyle_ = DT_VCENTER | DT_SINGLELINE | DT_CENTER; }

// Names other than "Button" go to the label, so a button also answers for the label's interfaces.
void* CButtonUI::GetInterface(const std::wstring& name) {
  if (name == L"Button") return static_cast<CButtonUI*>(this);
  return CLabelUI::GetInterface(name);
}

// A tab stop only when keyboard use is enabled, and the cursor flag only while enabled.
UINT CButtonUI::GetControlFlags() const {
  return (IsKeyboardEnabled() ? UIFLAG_TABSTOP : 0) | (IsEnabled() ? UIFLAG_SETCURSOR : 0);
}

// When the base activation refuses, no click is sent and no tab page changes.
bool CButtonUI::Activate(bool right) {
  if (!CControlUI::Activate(right)) return false;
  Notify(right ? kNotifyRClick : kNotifyClick);
  if (manager_ != nullptr && !bindTabLayoutName_.empty() && bindTabIndex_ >= 0) {
    CControlUI* found = manager_->FindControl(bindTabLayoutName_);
    // A control with that name that is not a tab layout gives null here, and nothing is selected.
    // Example: bindtablayoutname="pages" with bindtabindex="2" selects page 2 of "pages" after
    // each click.
    auto* tabs = found != nullptr ? static_cast<CTabLayoutUI*>(found->GetInterface(L"TabLayout"))
                                  : nullptr;
    if (tabs != nullptr) tabs->SelectItem(bindTabIndex_);
  }
  return true;
}

bool CButtonUI::HasFocusedLook() const {
  // Any focused-only setting away from its default (empty image, colour 0, font -1) counts as a
  // focused look.
  return !focusedImage_.empty() || focusedTextColor_ != 0 || focusedFont_ != -1 ||
         CLabelUI::HasFocusedLook();
}

void CButtonUI::DescribeAccessible(AccessibleInfo& info) const {
  CLabelUI::DescribeAccessible(info);
  // A button is there to be pressed, named or not.
  info.exposed = true;
  info.leaf = true;
  info.role = ROLE_SYSTEM_PUSHBUTTON;
  // Any read-only bit from the label's description is cleared.
  info.state &= ~STATE_SYSTEM_READONLY;
  if ((state_ & kButtonPushed) != 0) info.state |= STATE_SYSTEM_PRESSED;
  if ((state_ & kButtonHot) != 0) info.state |= STATE_SYSTEM_HOTTRACKED;
  info.defaultAction = L"Press";
}

void CButtonUI::SetEnabled(bool enable) {
  CControlUI::SetEnabled(enable);
  // Enabling resets the whole word to 0, dropping hot, pushed and captured. Disabling leaves only
  // the disabled bit.
  state_ = enable ? 0 : kButtonDisabled;
  Invalidate();
}

bool CButtonUI::Inside(const ControlEvent& event) const {
  return PtInRect(&item_, event.mouse) != FALSE;
}

void CButtonUI::DoEvent(ControlEvent& event) {
  // An event that ForwardMouseEvent takes goes no further here.
  if (ForwardMouseEvent(event)) return;
  switch (event.type) {
    case UIEvent::KeyDown:
      // Space or Return activates only when keyboard use is enabled and KeyboardActive is not
      // false. The key then does not reach the label.
      if (IsKeyboardEnabled() && keyboardActive_ &&
          (event.key == VK_SPACE || event.key == VK_RETURN)) {
        Activate();
        Notify(kNotifyKeyDown, event.wParam, event.lParam);
        return;
      }
      break;
    case UIEvent::MouseMove:
      // While captured, the pushed bit follows the pointer. Dragging out un-pushes and dragging
      // back pushes again. Moves never reach the label.
      if ((state_ & kButtonCaptured) != 0) {
        if (Inside(event)) {
          state_ |= kButtonPushed;
        } else {
          state_ &= ~kButtonPushed;
        }
        Invalidate();
        Notify(kNotifyMouseMove);
      }
      return;
    case UIEvent::MouseLeave:
      if (IsEnabled()) {
        state_ &= ~kButtonHot;
        Invalidate();
        Notify(kNotifyMouseLeave);
      }
      break;
    case UIEvent::MouseEnter:
      if (IsEnabled()) {
        state_ |= kButtonHot;
        Invalidate();
        Notify(kNotifyMouseEnter, event.wParam, event.lParam);
      }
      break;
    case UIEvent::ButtonDown:
    // A double-click captures like a press, so its release still activates.
    case UIEvent::DblClick:
      if (Inside(event) && IsEnabled()) {
        state_ |= kButtonPushed | kButtonCaptured;
        Invalidate();
        Notify(event.type == UIEvent::ButtonDown ? kNotifyButtonDown : kNotifyDbClick);
      }
      return;
    case UIEvent::ButtonUp:
    case UIEvent::RButtonUp:
      // The release of either button ends a capture made by either press, and the release's kind
      // picks click or right click. Releasing outside the rectangle cancels the activation.
      if ((state_ & kButtonCaptured) != 0) {
        state_ &= ~(kButtonPushed | kButtonCaptured);
        Invalidate();
        bool right = event.type == UIEvent::RButtonUp;
        Notify(right ? kNotifyRButtonUp : kNotifyButtonUp);
        if (Inside(event)) Activate(right);
      }
      return;
    case UIEvent::RButtonDown:
      if (Inside(event) && IsEnabled()) {
        state_ |= kButtonPushed | kButtonCaptured;
        Invalidate();
        Notify(kNotifyRButtonDown);
      }
      return;
    case UIEvent::ContextMenu:
      // Without IsContextMenuUsed the menu request is dropped, and it never reaches the label.
      if (IsContextMenuUsed()) Notify(kNotifyMenu, event.wParam, event.lParam);
      return;
    case UIEvent::SetFocus:
    case UIEvent::KillFocus:
      // Focus changes repaint for the focused look, then go on to the label.
      Invalidate();
      break;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CButtonUI::SetNormalImage(const std::wstring& image) {
  normalImage_ = image;
  Invalidate();
}

void CButtonUI::SetHotImage(const std::wstring& image) {
  hotImage_ = image;
  Invalidate();
}

void CButtonUI::SetPushedImage(const std::wstring& image) {
  pushedImage_ = image;
  Invalidate();
}

void CButtonUI::SetFocusedImage(const std::wstring& image) {
  focusedImage_ = image;
  Invalidate();
}

void CButtonUI::SetDisabledImage(const std::wstring& image) {
  disabledImage_ = image;
  Invalidate();
}

void CButtonUI::SetHotForeImage(const std::wstring& image) {
  hotForeImage_ = image;
  Invalidate();
}

void CButtonUI::SetPushedForeImage(const std::wstring& image) {
  pushedForeImage_ = image;
  Invalidate();
}

void CButtonUI::SetStateImage(const std::wstring& image) {
  // Emptying the normal image is what makes PaintStatusImage cut the strip. A normalimage set
  // later in the markup keeps the strip uncut.
  stateImage_ = image;
  normalImage_.clear();
  Invalidate();
}

void CButtonUI::SetStateCount(int count) {
  stateCount_ = count;
  Invalidate();
}

// Names compare case-sensitively, so "KeyboardActive" must be written exactly so. Unknown names go
// to the label.
void CButtonUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  const wchar_t* v = value.c_str();
  if (name == L"normalimage") {
    SetNormalImage(value);
  } else if (name == L"hotimage") {
    SetHotImage(value);
  } else if (name == L"pushedimage") {
    SetPushedImage(value);
  } else if (name == L"focusedimage") {
    SetFocusedImage(value);
  } else if (name == L"disabledimage") {
    SetDisabledImage(value);
  } else if (name == L"hotforeimage") {
    SetHotForeImage(value);
  } else if (name == L"pushedforeimage") {
    SetPushedForeImage(value);
  } else if (name == L"stateimage") {
    SetStateImage(value);
  } else if (name == L"statecount") {
    SetStateCount(ParseMarkupInt(v));
  } else if (name == L"bindtabindex") {
    int index = ParseMarkupInt(v);
    // A negative index is ignored and the previous one kept. The default -1 means no tab binding.
    if (index >= 0) bindTabIndex_ = index;
  } else if (name == L"bindtablayoutname") {
    bindTabLayoutName_ = value;
  } else if (name == L"hotbkcolor") {
    hotBkColor_ = ParseMarkupColor(v);
  } else if (name == L"pushedbkcolor") {
    pushedBkColor_ = ParseMarkupColor(v);
  } else if (name == L"disabledbkcolor") {
    disabledBkColor_ = ParseMarkupColor(v);
  } else if (name == L"hottextcolor") {
    hotTextColor_ = ParseMarkupColor(v);
  } else if (name == L"pushedtextcolor") {
    pushedTextColor_ = ParseMarkupColor(v);
  } else if (name == L"focusedtextcolor") {
    focusedTextColor_ = ParseMarkupColor(v);
  } else if (name == L"hotfont") {
    hotFont_ = ParseMarkupInt(v);
  } else if (name == L"pushedfont") {
    pushedFont_ = ParseMarkupInt(v);
  } else if (name == L"focuedfont") {
    focusedFont_ = ParseMarkupInt(v);
  } else if (name == L"KeyboardActive") {
    keyboardActive_ = ParseMarkupBool(v);
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

void CButtonUI::RefreshStateBits() {
  // Focus and enablement are read from the control at each paint, not tracked by events.
  SetBits(state_, kButtonFocused, IsFocused());
  SetBits(state_, kButtonDisabled, !IsEnabled());
  if (manager_ != nullptr && !IsWindowEnabled(manager_->GetPaintWindow())) {
    state_ &= kButtonDisabled;
  }
}

void CButtonUI::PaintBkColor(HDC dc) {
  // A colour of 0 means unset, and the choice does not fall further down. Example: pushed with
  // pushedbkcolor 0 and hotbkcolor set gives 0, so the control's own background is painted.
  DWORD color = !IsEnabled()                      ? disabledBkColor_
                : (state_ & kButtonPushed) != 0 ? pushedBkColor_
                : (state_ & kButtonHot) != 0    ? hotBkColor_
                                                : 0;
  if (color != 0) {
    FillBackground(dc, color, GetBorderRound());
  } else {
    CControlUI::PaintBkColor(dc);
  }
}

void CButtonUI::CutStrip(const std::wstring& strip, int count,
                         std::initializer_list<std::pair<int, std::wstring*>> targets) {
  // The strip is left uncut when there is no manager, no strip, no positive count or no loadable
  // image.
  if (manager_ == nullptr || strip.empty() || count <= 0) return;
  // The columns are cut from the image as written (100 %); each state string then finds the
  // image's variant for the current scale like any other image string.
  DrawInfo info;
  ParseDrawInfo(strip, std::wstring(), nullptr, info);
  const std::wstring& name = info.imageName;
  const std::wstring& type = info.resourceType;
  const ImageInfo* image = manager_->FindOrLoadImage(name, type.empty() ? nullptr : type.c_str());
  if (image == nullptr) return;
  // Integer division. Example: a 400-pixel strip with count 4 gives 100-pixel columns, and column
  // 2 takes source 200,0,300,height. The strip's dest is kept in each cut.
  const int width = image->width / count;
  const RECT& d = info.dest;
  for (const auto& target : targets) {
    // A target asking for a column past the count keeps its earlier string.
    if (target.first >= count) continue;
    wchar_t cut[1024];
    _snwprintf(cut, 1024, L"res='%ls' restype='%ls' dest='%ld,%ld,%ld,%ld' source='%d,%d,%d,%d'",
               name.c_str(), type.c_str(), d.left, d.top, d.right, d.bottom, target.first * width,
               0, (target.first + 1) * width, image->height);
    // A truncated _snwprintf leaves no terminator, so the last character is forced to zero.
    cut[1023] = 0;
    *target.second = cut;
  }
}

void CButtonUI::PaintStatusImage(HDC dc) {
  RefreshStateBits();
  // The cut fills normalImage_, so it runs once. With count 4: normal is column 0, hot column 1,
  // pushed column 2 (the later pair overwrites column 1), disabled column 3. With count 2: hot and
  // pushed are column 1 and disabled is untouched.
  if (!stateImage_.empty() && stateCount_ > 0 && normalImage_.empty()) {
    CutStrip(stateImage_, stateCount_,
             {{0, &normalImage_}, {1, &hotImage_}, {1, &pushedImage_}, {2, &pushedImage_},
              {3, &disabledImage_}});
  }
  // Priority is disabled, pushed, hot, then focused. An empty chosen image, or one that fails to
  // draw, falls back to the normal image.
  const std::wstring* chosen = (state_ & kButtonDisabled) != 0 ? &disabledImage_
                               : (state_ & kButtonPushed) != 0 ? &pushedImage_
                               : (state_ & kButtonHot) != 0    ? &hotImage_
                               : (state_ & kButtonFocused) != 0 ? &focusedImage_
                                                                : nullptr;
  if (chosen != nullptr && !chosen->empty() && DrawImage(dc, *chosen)) return;
  if (!normalImage_.empty()) DrawImage(dc, normalImage_);
}

void CButtonUI::PaintForeImage(HDC dc) {
  // Only pushed and hot have foreground images; otherwise the control's own foreground image is
  // drawn.
  const std::wstring* chosen = (state_ & kButtonPushed) != 0 ? &pushedForeImage_
                               : (state_ & kButtonHot) != 0  ? &hotForeImage_
                                                             : nullptr;
  if (chosen != nullptr && !chosen->empty() && DrawImage(dc, *chosen)) return;
  CControlUI::PaintForeImage(dc);
}

void CButtonUI::PaintText(HDC dc) {
  RefreshStateBits();
  ResolveColors();
  DWORD color = IsEnabled() ? textColor_ : disabledTextColor_;
  // A state's colour counts only when non-zero, and a font only when not -1. An unset one falls to
  // the next state. Example: hot and focused with hottextcolor 0 and focusedtextcolor set gives
  // the focused colour.
  if ((state_ & kButtonPushed) != 0 && pushedTextColor_ != 0) {
    color = pushedTextColor_;
  } else if ((state_ & kButtonHot) != 0 && hotTextColor_ != 0) {
    color = hotTextColor_;
  } else if ((state_ & kButtonFocused) != 0 && focusedTextColor_ != 0) {
    color = focusedTextColor_;
  }
  int font = font_;
  if ((state_ & kButtonPushed) != 0 && pushedFont_ != -1) {
    font = pushedFont_;
  } else if ((state_ & kButtonHot) != 0 && hotFont_ != -1) {
    font = hotFont_;
  } else if ((state_ & kButtonFocused) != 0 && focusedFont_ != -1) {
    font = focusedFont_;
  }
  // Shadow text is drawn as plain text with the label's font.
  if (shadowText_ && !showHtml_) font = font_;
  // A button always scales its text padding, whatever DPITextPadding says.
  PaintTextWith(dc, Scale(textPadding_), color, font);
}
