/*
 * Implements the check box / radio option on top of the button. The selection is mirrored into the
 * button state bits. Group membership is registered by name with the paint manager, and while the
 * option is selected, painting substitutes the selected images, background, text colour and font.
 * All selection changes go through Selected, which clears the other members of the manager's group
 * before notifying; Activate drives it from clicks. Registration needs a manager: SetManager
 * registers on an init attach, and SetGroup moves the registration from one name to another once a
 * manager is set.
 */
#include "uioption.h"

#include <algorithm>

#include "stringconv.h"
#include "uiaccessibleinfo.h"
#include "uimanager.h"
#include "uivalues.h"

void* COptionUI::GetInterface(const std::wstring& name) {
  if (name == L"Option") return static_cast<COptionUI*>(this);
  return CButtonUI::GetInterface(name);
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  CButtonUI::SetManager(manager, parent, init);
  // The option is registered only when init is requested and a group name is set.
  if (init && manager != nullptr && !group_.empty()) manager->AddOptionGroup(group_, this);
}

void COptionUI::SetGroup(const std::wstring& group) {
  // The same name is a no-op, so the registration is not removed and re-added.
  if (group == group_) return;
  if (!group_.empty() && manager_ != nullptr) manager_->RemoveOptionGroup(group_, this);
  group_ = group;
  if (!group_.empty() && manager_ != nullptr) manager_->AddOptionGroup(group_, this);
}

void COptionUI::Selected(bool selected, bool notify) {
  // Unselecting a mate calls Selected(false) on it; that call never reaches the group loop, which
  // runs only when selecting, so the calls do not recurse further.
  if (selected_ == selected) return;
  selected_ = selected;
  SetBits(state_, kButtonSelected, selected_);
  if (manager_ != nullptr) {
    if (!group_.empty() && selected_) {
      const std::vector<CControlUI*>* members = manager_->GetOptionGroup(group_);
      if (members != nullptr) {
        // The loop runs over a copy of the member list, so group changes made by the nested calls
        // cannot disturb the iteration.
        for (CControlUI* member : std::vector<CControlUI*>(*members)) {
          // Members are reached through GetInterface, so a member that is not an option gives null
          // and is skipped.
          auto* option = static_cast<COptionUI*>(member->GetInterface(L"Option"));
          if (option != nullptr && option != this) option->Selected(false, notify);
        }
      }
    }
    // Without a manager the state still changes and repaints, but no notification is sent.
    if (notify) Notify(kNotifySelectChanged);
  }
  Invalidate();
  RaiseAccessibleEvent(EVENT_OBJECT_STATECHANGE);
}

bool COptionUI::Activate(bool right) {
  // Selection follows only when the base activation returns true.
  if (!CButtonUI::Activate(right)) return false;
  Selected(group_.empty() ? !selected_ : true);
  return true;
}

void COptionUI::DoEvent(ControlEvent& event) {
  // A double click inside a selected option sends a double-click notification and stops there; any
  // other double click goes to the button.
  if (event.type == UIEvent::DblClick && selected_ && Inside(event)) {
    Notify(kNotifyDbClick);
    return;
  }
  CButtonUI::DoEvent(event);
}

bool COptionUI::HasFocusedLook() const {
  // Selected, the option paints with its selected images and colours, not the focused ones.
  return selected_ ? CControlUI::HasFocusedLook() : CButtonUI::HasFocusedLook();
}

void COptionUI::DescribeAccessible(AccessibleInfo& info) const {
  CButtonUI::DescribeAccessible(info);
  info.role = group_.empty() ? ROLE_SYSTEM_CHECKBUTTON : ROLE_SYSTEM_RADIOBUTTON;
  if (selected_) info.state |= STATE_SYSTEM_CHECKED;
  // A click on a selected group member keeps it selected.
  info.defaultAction = selected_ && group_.empty() ? L"Uncheck" : L"Check";
}

RECT COptionUI::FocusCueRect() const {
  // The box is drawn in the left text padding: the cue frames the text beside it, as the
  // system's check boxes do.
  RECT cue = CButtonUI::FocusCueRect();
  // Example: left padding 20 at 100 % moves the cue's left edge in by 17. max keeps the shift
  // non-negative for padding under 3, and min keeps left from passing right.
  cue.left = std::min(cue.right, cue.left + std::max<LONG>(0, GetTextPadding().left - Scale(3)));
  return cue;
}

void COptionUI::SetSelectedToolTip(const std::wstring& text) {
  selectedTooltip_ = text;
  ReplaceAll(selectedTooltip_, L"<n>", L"\r\n");
}

std::wstring COptionUI::GetToolTip() const {
  // An empty selected tooltip falls back to the button's tooltip.
  if (selected_ && !selectedTooltip_.empty()) return selectedTooltip_;
  return CButtonUI::GetToolTip();
}

void COptionUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  const wchar_t* v = value.c_str();
  if (name == L"group") {
    SetGroup(value);
  } else if (name == L"selected") {
    Selected(ParseMarkupBool(v));
  } else if (name == L"selectedimage") {
    selectedImage_ = value;
  } else if (name == L"selectedhotimage") {
    selectedHotImage_ = value;
  } else if (name == L"selectedpushedimage") {
    selectedPushedImage_ = value;
  } else if (name == L"selecteddisabledimage") {
    selectedDisabledImage_ = value;
  } else if (name == L"selectedforeimage") {
    selectedForeImage_ = value;
  } else if (name == L"selectedstateimage") {
    selectedStateImage_ = value;
    // Emptying the normal selected image makes the next paint cut the new strip.
    selectedImage_.clear();
  } else if (name == L"selectedstatecount") {
    selectedStateCount_ = ParseMarkupInt(v);
  } else if (name == L"selectedbkcolor") {
    selectedBkColor_ = ParseMarkupColor(v);
  } else if (name == L"selectedtextcolor") {
    selectedTextColor_ = ParseMarkupColor(v);
  } else if (name == L"selectedfont") {
    selectedFont_ = ParseMarkupInt(v);
    // The selected font is the measuring font, so the cached estimate goes stale.
    needEstimate_ = true;
  } else if (name == L"selectedtooltip") {
    SetSelectedToolTip(value);
  } else {
    CButtonUI::SetAttribute(name, value);
  }
  // Runs for every attribute, including those the button handles.
  Invalidate();
}

void COptionUI::PaintBkColor(HDC dc) {
  if (!selected_) {
    CButtonUI::PaintBkColor(dc);
    return;
  }
  // Selected with a background colour of 0 paints no background colour at all, not the normal one.
  if (selectedBkColor_ != 0) FillBackground(dc, selectedBkColor_, GetBorderRound());
}

void COptionUI::PaintStatusImage(HDC dc) {
  if (!selected_) {
    CButtonUI::PaintStatusImage(dc);
    return;
  }
  RefreshStateBits();
  // Cutting happens only while the selected normal image is empty and a frame count is given.
  if (!selectedStateImage_.empty() && selectedStateCount_ > 0 && selectedImage_.empty()) {
    CutStrip(selectedStateImage_, selectedStateCount_,
             {{0, &selectedImage_}, {1, &selectedHotImage_}, {1, &selectedPushedImage_},
              {2, &selectedPushedImage_}, {3, &selectedDisabledImage_}});
  }
  // Pushed wins over hot, and hot over disabled; with none of these bits set, only the normal
  // selected image is drawn.
  const std::wstring* chosen = (state_ & kButtonPushed) != 0     ? &selectedPushedImage_
                               : (state_ & kButtonHot) != 0      ? &selectedHotImage_
                               : (state_ & kButtonDisabled) != 0 ? &selectedDisabledImage_
                                                                 : nullptr;
  // A missing image or a failed draw falls back to the normal selected image.
  if (chosen != nullptr && !chosen->empty() && DrawImage(dc, *chosen)) return;
  if (!selectedImage_.empty()) DrawImage(dc, selectedImage_);
}

void COptionUI::PaintForeImage(HDC dc) {
  if (selected_ && !selectedForeImage_.empty() && DrawImage(dc, selectedForeImage_)) return;
  CButtonUI::PaintForeImage(dc);
}

void COptionUI::PaintText(HDC dc) {
  if (!selected_) {
    CButtonUI::PaintText(dc);
    return;
  }
  RefreshStateBits();
  ResolveColors();
  // Disabled overrides the selected text colour; a selected colour of 0 falls back to the normal
  // text colour.
  DWORD color = !IsEnabled() ? disabledTextColor_
                : selectedTextColor_ != 0 ? selectedTextColor_
                                          : textColor_;
  PaintTextWith(dc, GetTextPadding(), color, selectedFont_ != -1 ? selectedFont_ : font_);
}
