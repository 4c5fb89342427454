/*
 * Implements the static-text control on top of the base control. Attribute parsing maps markup
 * words onto DrawText style bits, colours, font and padding. Painting first fills in default
 * colours from the manager, then draws the text inside the padding. EstimateSize measures the text
 * only when automatic width or height is on, and caches its result against the last available
 * size. Setters that change what gets measured (text, font, padding, the auto flags) set
 * needEstimate_ so that the next estimate is recomputed instead of served from the cache.
 */
#include "uilabel.h"

#include "uiaccessibleinfo.h"
#include "uimanager.h"
#include "uirendertext.h"
#include "uivalues.h"

void* CLabelUI::GetInterface(const std::wstring& name) {
  if (name == L"Label") return static_cast<CLabelUI*>(this);
  return CControlUI::GetInterface(name);
}

// The old text is copied before the base call so that an unchanged text causes no relayout. Only
// an auto-sizing label asks its parent to lay out again, because only its estimated size can
// follow the text.
void CLabelUI::SetText(const std::wstring& text) {
  std::wstring before = text_;
  CControlUI::SetText(text);
  if (text_ == before) return;
  if (autoWidth_ || autoHeight_) {
    needEstimate_ = true;
    NeedParentUpdate();
  }
}

// The label is exposed as a leaf with the static-text role, and it is always marked read-only.
void CLabelUI::DescribeAccessible(AccessibleInfo& info) const {
  CControlUI::DescribeAccessible(info);
  info.leaf = true;
  info.role = ROLE_SYSTEM_STATICTEXT;
  info.state |= STATE_SYSTEM_READONLY;
}

void CLabelUI::SetTextStyle(UINT style) {
  textStyle_ = style;
  Invalidate();
}

void CLabelUI::SetTextColor(DWORD color) {
  textColor_ = color;
  Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD color) {
  disabledTextColor_ = color;
  Invalidate();
}

// A new font changes the measured size, so the cached estimate is dropped as well as the picture.
void CLabelUI::SetFont(int font) {
  font_ = font;
  needEstimate_ = true;
  Invalidate();
}

RECT CLabelUI::GetTextPadding() const {
  return dpiTextPadding_ ? Scale(textPadding_) : textPadding_;
}

void CLabelUI::SetTextPadding(const RECT& padding) {
  textPadding_ = padding;
  needEstimate_ = true;
  Invalidate();
}

// Only marks the estimate stale; neither a repaint nor a parent update is requested here.
void CLabelUI::SetAutoCalcWidth(bool on) {
  autoWidth_ = on;
  needEstimate_ = true;
}

void CLabelUI::SetAutoCalcHeight(bool on) {
  autoHeight_ = on;
  needEstimate_ = true;
}

// DT_CALCRECT makes RenderText write the text's extent into measured instead of drawing. Because
// measured starts as rect, its width is the wrap limit. The manager must be set; EstimateSize
// checks this before calling.
RECT CLabelUI::MeasureText(const RECT& rect, UINT style, int font) {
  RECT measured = rect;
  RenderText(manager_->GetPaintDC(), manager_, measured, GetText(), 0, font, style | DT_CALCRECT);
  return measured;
}

SIZE CLabelUI::EstimateSize(SIZE available) {
  // With both fixed dimensions set, no text is measured and the cache is left untouched.
  if (fixedSize_.cx > 0 && fixedSize_.cy > 0) return SIZE{GetFixedWidth(), GetFixedHeight()};
  // Cache hit: the same available size and nothing marked stale since the last estimate.
  if (available.cx == lastAvailable_.cx && available.cy == lastAvailable_.cy && !needEstimate_) {
    return lastEstimate_;
  }
  lastAvailable_ = available;
  needEstimate_ = false;
  // A fixed dimension of 0 is the one free to be measured.
  SIZE size = {GetFixedWidth(), GetFixedHeight()};
  // Without a manager there are no fonts to measure with, so the fixed sizes are cached as they
  // are.
  if (manager_ == nullptr) return lastEstimate_ = size;
  const RECT padding = GetTextPadding();
  const int measureFont = MeasureFont();
  if ((textStyle_ & DT_SINGLELINE) == 0) {
    // Multi-line text is measured left-aligned, whatever the label's own alignment.
    const UINT style = textStyle_ & ~(DT_CENTER | DT_RIGHT);
    if (size.cx == 0 && autoWidth_) {
      // The width is measured with the available width as the wrap limit; 9999 is an unbounded
      // height. Example: text 150 px wide and padding 4 and 4 gives size.cx 158.
      RECT measured = MeasureText(RECT{0, 0, available.cx, 9999}, style, measureFont);
      // Html text is drawn as plain text here; its measured edge keeps the html margin.
      if (showHtml_) measured.right += 4;
      size.cx = measured.right - measured.left + padding.left + padding.right;
    }
    // Height needs a known width (fixed or just measured) because wrapping depends on it; with
    // width 0 and no auto width, cy stays 0.
    if (size.cy == 0 && autoHeight_ && size.cx > 0) {
      RECT measured = MeasureText(RECT{0, 0, size.cx, 9999}, style, measureFont);
      size.cy = measured.bottom - measured.top + padding.top + padding.bottom;
    }
  } else if ((size.cy == 0 && autoHeight_) || (size.cx == 0 && autoWidth_)) {
    const FontInfo* font = manager_->GetFontInfo(measureFont);
    // Single-line text: one measurement gives both dimensions, in a box one font height plus 8
    // tall. Without font info the box is 8 px tall.
    LONG fontHeight = font != nullptr ? font->metrics.tmHeight : 0;
    RECT measured = MeasureText(RECT{0, 0, 9999, fontHeight + 8}, textStyle_, measureFont);
    if (size.cy == 0 && autoHeight_) {
      size.cy = measured.bottom - measured.top + padding.top + padding.bottom;
    }
    if (size.cx == 0 && autoWidth_) {
      size.cx = measured.right - measured.left + padding.left + padding.right;
    }
  }
  lastEstimate_ = size;
  return size;
}

// Focus events only toggle focused_ and are not passed on to the base control.
void CLabelUI::DoEvent(ControlEvent& event) {
  if (event.type == UIEvent::SetFocus) {
    focused_ = true;
    return;
  }
  if (event.type == UIEvent::KillFocus) {
    focused_ = false;
    return;
  }
  CControlUI::DoEvent(event);
}

void CLabelUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  const wchar_t* v = value.c_str();
  if (name == L"align") {
    // Tested in this order, so a later word wins.
    if (value.find(L"left") != std::wstring::npos) textStyle_ &= ~(DT_CENTER | DT_RIGHT);
    // Example: "left center" ends centred, because center is tested after left.
    if (value.find(L"center") != std::wstring::npos) {
      textStyle_ = (textStyle_ & ~DT_RIGHT) | DT_CENTER;
    }
    if (value.find(L"right") != std::wstring::npos) {
      textStyle_ = (textStyle_ & ~DT_CENTER) | DT_RIGHT;
    }
  } else if (name == L"valign") {
    // Every valign word also forces single-line and clears word break, so a valign written after
    // wordbreak turns wrapping off again.
    if (value.find(L"top") != std::wstring::npos) {
      textStyle_ = (textStyle_ & ~(DT_VCENTER | DT_BOTTOM | DT_WORDBREAK)) | DT_SINGLELINE;
    }
    if (value.find(L"vcenter") != std::wstring::npos) {
      textStyle_ = (textStyle_ & ~(DT_BOTTOM | DT_WORDBREAK)) | DT_VCENTER | DT_SINGLELINE;
    }
    if (value.find(L"bottom") != std::wstring::npos) {
      textStyle_ = (textStyle_ & ~(DT_VCENTER | DT_WORDBREAK)) | DT_BOTTOM | DT_SINGLELINE;
    }
  } else if (name == L"endellipsis") {
    SetBits(textStyle_, DT_END_ELLIPSIS, ParseMarkupBool(v));
  } else if (name == L"midellipsis") {
    SetBits(textStyle_, kTextMiddleEllipsis, ParseMarkupBool(v));
  } else if (name == L"wordbreak") {
    if (ParseMarkupBool(v)) {
      // Clearing DT_SINGLELINE sends EstimateSize down its multi-line path.
      textStyle_ = (textStyle_ & ~DT_SINGLELINE) | DT_WORDBREAK | DT_EDITCONTROL;
    } else {
      textStyle_ = (textStyle_ & ~(DT_WORDBREAK | DT_EDITCONTROL)) | DT_SINGLELINE;
    }
  } else if (name == L"noprefix") {
    SetBits(textStyle_, DT_NOPREFIX, ParseMarkupBool(v));
  } else if (name == L"font") {
    SetFont(ParseMarkupInt(v));
  } else if (name == L"textcolor") {
    SetTextColor(ParseMarkupColor(v));
  } else if (name == L"disabledtextcolor") {
    SetDisabledTextColor(ParseMarkupColor(v));
  } else if (name == L"textpadding") {
    SetTextPadding(ParseMarkupRect(v));
  } else if (name == L"showhtml") {
    // Html text is drawn as plain text.
    showHtml_ = ParseMarkupBool(v);
  } else if (name == L"autocalcwidth") {
    SetAutoCalcWidth(ParseMarkupBool(v));
  } else if (name == L"autocalcheight") {
    SetAutoCalcHeight(ParseMarkupBool(v));
  } else if (name == L"shdowtext") {
    // Shadow text is drawn as plain text in the text colour; its colour, radii and offset
    // (shdowtextcolor, shdowtextr, shdowtextr2, shdowtextoffset) have no effect.
    shadowText_ = ParseMarkupBool(v);
  } else if (name == L"shdowtextcolor" || name == L"shdowtextr" || name == L"shdowtextr2" ||
             name == L"shdowtextoffset") {
    // See shdowtext.
  } else if (name == L"RichText" || name == L"RichTextLineLimit") {
    // Rich text is drawn as plain text.
  } else if (name.size() > 9 && name.compare(name.size() - 9, 9, L"SwitchRes") == 0) {
    // Switchable-resource keys of a resource manager that this toolkit does not have.
  } else {
    // Any name not handled above, including one matched by none of the ignored groups, goes to the
    // base control.
    CControlUI::SetAttribute(name, value);
  }
}

void CLabelUI::ResolveColors() {
  if (manager_ == nullptr) return;
  // Runs at every paint; only colours still at 0 are replaced.
  if (textColor_ == 0) textColor_ = manager_->GetDefaultFontColor();
  if (disabledTextColor_ == 0) disabledTextColor_ = manager_->GetDefaultDisabledColor();
}

void CLabelUI::PaintTextWith(HDC dc, const RECT& padding, DWORD color, int font) {
  // Example: item 0,0,100,20 with padding 4,2,4,2 draws in 4,2,96,18.
  RECT rect = {item_.left + padding.left, item_.top + padding.top, item_.right - padding.right,
               item_.bottom - padding.bottom};
  RenderText(dc, manager_, rect, GetText(), color, font, textStyle_);
}

void CLabelUI::PaintText(HDC dc) {
  ResolveColors();
  DWORD color = IsEnabled() ? textColor_ : disabledTextColor_;
  // Shadow text that is not html draws in the text colour even while the label is disabled.
  if (shadowText_ && !showHtml_) color = textColor_;
  PaintTextWith(dc, GetTextPadding(), color, font_);
}
