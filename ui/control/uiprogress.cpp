/*
 * Implements the progress bar on top of the label: the value range and orientation, the percentage
 * text, and two foreground paints that size their rectangle from the value. Both paints first
 * repair the range, so the divisor is at least 1 and the value lies inside it. The colour paint
 * shrinks item_ directly. The image paint expresses its rectangle as a modify string in 100 %
 * units and keeps that string for GetForeModify.
 */
#include "uiprogress.h"

#include <algorithm>
#include <cwchar>

#include "uiaccessibleinfo.h"
#include "uidraw.h"
#include "uimanager.h"
#include "uivalues.h"

CProgressUI::CProgressUI() {
  // Percentage text is centred on one line; the default height is 12.
  textStyle_ = DT_SINGLELINE | DT_CENTER;
  fixedSize_.cy = 12;
}

void* CProgressUI::GetInterface(const std::wstring& name) {
  if (name == L"Progress") return static_cast<CProgressUI*>(this);
  return CLabelUI::GetInterface(name);
}

void CProgressUI::SetHorizontal(bool horizontal) {
  if (horizontal_ == horizontal) return;
  horizontal_ = horizontal;
  Invalidate();
}

void CProgressUI::SetStretchForeImage(bool stretch) {
  if (stretchFore_ == stretch) return;
  stretchFore_ = stretch;
  Invalidate();
}

void CProgressUI::SetMinValue(int value) {
  min_ = value;
  Invalidate();
}

void CProgressUI::SetMaxValue(int value) {
  max_ = value;
  Invalidate();
}

void CProgressUI::SetValue(int value) {
  // Example: with range 0..100, SetValue(150) is ignored, so the range has to be widened first.
  if (value == value_ || value < min_ || value > max_) return;
  value_ = value;
  Invalidate();
  UpdateText();
  RaiseAccessibleEvent(EVENT_OBJECT_VALUECHANGE);
}

std::wstring CProgressUI::PercentText() const {
  wchar_t text[32];
  // Example: 30 in 0..200 gives 15, printed as "15%". An empty range prints "0%".
  double percent = max_ != min_ ? (value_ - min_) * 100.0 / (max_ - min_) : 0.0;
  _snwprintf(text, 32, L"%.0f%%", percent);
  text[31] = 0;
  return text;
}

void CProgressUI::UpdateText() {
  if (showText_) SetText(PercentText());
}

void CProgressUI::DescribeAccessible(AccessibleInfo& info) const {
  CLabelUI::DescribeAccessible(info);
  info.exposed = true;
  info.role = ROLE_SYSTEM_PROGRESSBAR;
  info.value = PercentText();
}

void CProgressUI::Normalise() {
  // Example: min 10 and max 10 make max 11.
  if (min_ >= max_) max_ = min_ + 1;
  value_ = std::clamp(value_, min_, max_);
}

void CProgressUI::PaintForeColor(HDC dc) {
  if (foreColor_ == 0) return;
  Normalise();
  // The arithmetic is done in 64 bits, so the pixel size times the value offset cannot overflow
  // int.
  const long long range = static_cast<long long>(max_) - min_;
  RECT fill = item_;
  if (horizontal_) {
    // Example: 200 px wide, range 0..100, value 25 gives right = left + 50.
    fill.right = item_.left + static_cast<LONG>((item_.right - item_.left) *
                                                (static_cast<long long>(value_) - min_) / range);
  } else {
    // Vertically the bottom edge follows max minus value: value 25 of 0..100 in 100 px gives
    // bottom = top + 75.
    fill.bottom = item_.top + static_cast<LONG>((item_.bottom - item_.top) *
                                                (static_cast<long long>(max_) - value_) / range);
  }
  DrawColor(dc, fill, foreColor_);
}

void CProgressUI::PaintForeImage(HDC dc) {
  if (foreImage_.empty()) return;
  Normalise();
  const long long range = static_cast<long long>(max_) - min_;
  const LONG width = item_.right - item_.left;
  const LONG height = item_.bottom - item_.top;
  LONG top = 0;
  LONG right = width;
  LONG fillHeight = height;
  if (horizontal_) {
    right = static_cast<LONG>(width * (static_cast<long long>(value_) - min_) / range);
  } else {
    // Vertically the image rectangle starts at the same offset and takes the remaining height:
    // value 25 of 0..100 in 100 px gives top 75 and height 25.
    top = static_cast<LONG>(height * (static_cast<long long>(max_) - value_) / range);
    fillHeight = height - top;
  }
  // Image strings are written at 100 %: the numbers go back to that scale.
  const int scale = manager_ != nullptr ? manager_->GetDPIObj()->GetScale() : 100;
  const int l = 0;
  // Example: at scale 150, a right edge of 150 px becomes 100.
  const int t = MulDiv(top, 100, scale);
  const int r = MulDiv(right, 100, scale);
  const int b = t + MulDiv(fillHeight, 100, scale);
  wchar_t modify[128];
  // Stretched, only dest is given, so the whole image is squeezed into the filled part; otherwise
  // the same rectangle is used as source, so the image is clipped.
  if (stretchFore_) {
    _snwprintf(modify, 128, L"dest='%d,%d,%d,%d'", l, t, r, b);
  } else {
    _snwprintf(modify, 128, L"dest='%d,%d,%d,%d' source='%d,%d,%d,%d'", l, t, r, b, l, t, r, b);
  }
  modify[127] = 0;
  foreModify_ = modify;
  DrawImage(dc, foreImage_, foreModify_);
}

void CProgressUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  const wchar_t* v = value.c_str();
  if (name == L"hor") {
    SetHorizontal(ParseMarkupBool(v));
  } else if (name == L"min") {
    // Markup order matters: SetValue rejects values outside the range, so a value above 100
    // written before max is dropped.
    SetMinValue(ParseMarkupInt(v));
  } else if (name == L"max") {
    SetMaxValue(ParseMarkupInt(v));
  } else if (name == L"value") {
    SetValue(ParseMarkupInt(v));
  } else if (name == L"isstretchfore") {
    SetStretchForeImage(ParseMarkupBool(v));
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}
