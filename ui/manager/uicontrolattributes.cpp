// The control base's markup attributes: styles and attribute lists with the skin's texts
// that their values name by key, and the table of attribute names.
#include "uicontrol.h"

#include <cwchar>

#include "stringconv.h"
#include "uidrawinfo.h"
#include "uimanager.h"
#include "uivalues.h"

namespace {

// "%[key]" in a value stands for a text of the skin's string files, in the chosen language.
std::wstring SkinValue(CPaintManagerUI* manager, const std::wstring& value) {
  // Without a manager there are no string files to look in, so the value is kept exactly as
  // written.
  return manager != nullptr ? manager->ResolveSkinTexts(value) : value;
}

}  // namespace

// The whole value is first looked up as a style name. If it names one, that style's attribute list
// is applied in place of this single attribute, and `name` is ignored. For example, bkcolor="btn"
// applies every pair of the style "btn".
void CControlUI::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (manager_ != nullptr) {
    const std::wstring* style = manager_->GetStyle(value);
    if (style != nullptr) {
      ApplyAttributeList(*style);
      return;
    }
  }
  // Only a value that names no style reaches SetAttribute, and its skin text keys are resolved on
  // the way.
  SetAttribute(name, SkinValue(manager_, value));
}

void CControlUI::ApplyAttributeList(const std::wstring& list) {
  if (manager_ != nullptr) {
    // The whole list is checked as a style name too, so a list can be nothing more than the name
    // of a style, and a style whose list is itself a style name is followed on.
    const std::wstring* style = manager_->GetStyle(list);
    if (style != nullptr) {
      ApplyAttributeList(*style);
      return;
    }
  }
  std::wstring text = list;
  // Quotes written as &quot; are turned back into real quotes before the pairs are split.
  ReplaceAll(text, L"&quot;", L"\"");
  for (const auto& pair : ParseImageAttributes(text)) {
    // Unlike ApplyAttribute, each value here is not checked as a style name. It is only run
    // through the skin texts.
    SetAttribute(pair.first, SkinValue(manager_, pair.second));
  }
}

namespace {

// The search is a plain case-sensitive scan. An unknown or empty name answers 0, and that 0 is
// stored as the cursor.
WORD CursorByName(const std::wstring& name) {
  static const struct {
    const wchar_t* name;
    WORD id;
  } kCursors[] = {
      {L"arrow", 32512},    {L"ibeam", 32513},    {L"wait", 32514},   {L"cross", 32515},
      {L"uparrow", 32516},  {L"size", 32640},     {L"icon", 32641},   {L"sizenwse", 32642},
      {L"sizenesw", 32643}, {L"sizewe", 32644},   {L"sizens", 32645}, {L"sizeall", 32646},
      {L"no", 32648},       {L"hand", 32649},
  };
  for (const auto& cursor : kCursors) {
    if (name == cursor.name) return cursor.id;
  }
  return 0;
}

// "0.2,0.3,0.8,0.9": four decimal fractions separated by single characters.
FloatPercent ParseFloatPercent(const wchar_t* text) {
  FloatPercent percent;
  double* fields[] = {&percent.left, &percent.top, &percent.right, &percent.bottom};
  // wcstod skips leading white space, so a separator such as ", " also works. The single character
  // skipped is the comma.
  wchar_t* end = const_cast<wchar_t*>(text);
  for (double* field : fields) {
    *field = wcstod(end, &end);
    // Parsing stops at the end of the text, and fields not reached stay 0. For example, "0.2,0.3"
    // gives left 0.2, top 0.3, right 0 and bottom 0.
    if (*end == 0) break;
    ++end;
  }
  return percent;
}

}  // namespace

void CControlUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  const wchar_t* v = value.c_str();
  if (name == L"pos") {
    RECT pos = ParseMarkupRect(v);
    // A negative left takes the right edge as x, and the same holds for top and bottom. For
    // "-60,0,-10,30", x is -10 and the width is -10 - (-60) = 50. For "10,20,110,60", the position
    // is (10,20) and the size is 100 by 40.
    SetFixedXY(SIZE{pos.left >= 0 ? pos.left : pos.right, pos.top >= 0 ? pos.top : pos.bottom});
    SetFixedWidth(pos.right - pos.left);
    SetFixedHeight(pos.bottom - pos.top);
  } else if (name == L"float") {
    // A value with no comma is read as a bool. Four fractions both set the float percentages and
    // switch floating on.
    if (value.find(L',') == std::wstring::npos) {
      SetFloat(ParseMarkupBool(v));
    } else {
      SetFloatPercent(ParseFloatPercent(v));
      SetFloat(true);
    }
  } else if (name == L"innerstyle") {
    ApplyAttributeList(value);
  } else if (name == L"floatalign") {
    // Starting from the current alignment, each word changes only its own horizontal or vertical
    // part. For "right,bottom" the result is 0x2|0x8 = 0xA, and "nullptr" clears both parts.
    UINT align = floatAlign_;
    size_t start = 0;
    // The last word ends at value.size(), and start then becomes size+1, which ends the loop.
    // Empty words, such as the one between ',' and ' ' in ", ", match nothing.
    while (start <= value.size()) {
      size_t end = value.find_first_of(L", ", start);
      if (end == std::wstring::npos) end = value.size();
      std::wstring word = value.substr(start, end - start);
      if (word == L"nullptr") align = 0;
      else if (word == L"left") align &= ~kFloatAlignHorizontal;
      else if (word == L"center") align = (align & ~kFloatAlignHorizontal) | kFloatAlignCenter;
      else if (word == L"right") align = (align & ~kFloatAlignHorizontal) | kFloatAlignRight;
      else if (word == L"top") align &= ~kFloatAlignVertical;
      else if (word == L"vcenter") align = (align & ~kFloatAlignVertical) | kFloatAlignVCenter;
      else if (word == L"bottom") align = (align & ~kFloatAlignVertical) | kFloatAlignBottom;
      start = end + 1;
    }
    SetFloatAlign(align);
  } else if (name == L"padding") {
    SetPadding(ParseMarkupRect(v));
  } else if (name == L"gradient") {
    // The gradient is only stored here, and the Invalidate repaints the control with it.
    gradient_ = value;
    Invalidate();
  } else if (name == L"bkcolor" || name == L"bkcolor1") {
    SetBkColor(ParseMarkupColor(v));
  } else if (name == L"bkcolorround") {
    SetBkRound(ParseMarkupSize(v));
  } else if (name == L"bkcolor2") {
    SetBkColor2(ParseMarkupColor(v));
  } else if (name == L"bkcolor3") {
    SetBkColor3(ParseMarkupColor(v));
  } else if (name == L"forecolor") {
    SetForeColor(ParseMarkupColor(v));
  } else if (name == L"bordercolor") {
    SetBorderColor(ParseMarkupColor(v));
  } else if (name == L"focusbordercolor") {
    SetFocusBorderColor(ParseMarkupColor(v));
  } else if (name == L"colorhsl") {
    colorHsl_ = ParseMarkupBool(v);
    Invalidate();
  } else if (name == L"bordersize") {
    // A value with commas sets each side separately, while a single number sets one size for all
    // sides.
    if (value.find(L',') == std::wstring::npos) {
      SetBorderSize(ParseMarkupInt(v));
    } else {
      SetBorderRect(ParseMarkupRect(v));
    }
  } else if (name == L"leftbordersize") {
    // The stored member is read instead of GetBorderRect, which answers scaled widths. Using the
    // getter would store a scaled value as if it were at 100 % and scale it a second time.
    RECT sizes = borderRect_;
    sizes.left = ParseMarkupInt(v);
    SetBorderRect(sizes);
  } else if (name == L"topbordersize") {
    RECT sizes = borderRect_;
    sizes.top = ParseMarkupInt(v);
    SetBorderRect(sizes);
  } else if (name == L"rightbordersize") {
    RECT sizes = borderRect_;
    sizes.right = ParseMarkupInt(v);
    SetBorderRect(sizes);
  } else if (name == L"bottombordersize") {
    RECT sizes = borderRect_;
    sizes.bottom = ParseMarkupInt(v);
    SetBorderRect(sizes);
  } else if (name == L"borderstyle") {
    borderStyle_ = ParseMarkupInt(v);
    Invalidate();
  } else if (name == L"borderround") {
    SetBorderRound(ParseMarkupSize(v));
  } else if (name == L"bkimage") {
    SetBkImage(value);
  } else if (name == L"foreimage") {
    SetForeImage(value);
  } else if (name == L"width") {
    SetFixedWidth(ParseMarkupInt(v));
  } else if (name == L"height") {
    SetFixedHeight(ParseMarkupInt(v));
  } else if (name == L"minwidth") {
    SetMinWidth(ParseMarkupInt(v));
  } else if (name == L"minheight") {
    SetMinHeight(ParseMarkupInt(v));
  } else if (name == L"maxwidth") {
    SetMaxWidth(ParseMarkupInt(v));
  } else if (name == L"maxheight") {
    SetMaxHeight(ParseMarkupInt(v));
  } else if (name == L"name") {
    SetName(value);
  } else if (name == L"drag") {
    SetDragEnabled(ParseMarkupBool(v));
  } else if (name == L"drop") {
    SetDropEnabled(ParseMarkupBool(v));
  } else if (name == L"dragmove") {
    dragMove_ = ParseMarkupBool(v);
  } else if (name == L"resourcetext") {
    SetResourceText(ParseMarkupBool(v));
  } else if (name == L"text") {
    SetText(value);
  } else if (name == L"tooltip") {
    SetToolTip(value);
  } else if (name == L"userdata") {
    SetUserData(value);
  } else if (name == L"enabled") {
    SetEnabled(ParseMarkupBool(v));
  } else if (name == L"mouse") {
    SetMouseEnabled(ParseMarkupBool(v));
  } else if (name == L"keyboard") {
    SetKeyboardEnabled(ParseMarkupBool(v));
  } else if (name == L"visible") {
    SetVisible(ParseMarkupBool(v));
  } else if (name == L"shortcut") {
    // Only the first character is kept, and an empty value clears the shortcut to 0.
    SetShortcut(value.empty() ? 0 : value[0]);
  } else if (name == L"menu") {
    SetContextMenuUsed(ParseMarkupBool(v));
  } else if (name == L"cursor") {
    SetCursor(CursorByName(value));
  } else if (name == L"virtualwnd") {
    SetVirtualWnd(value);
  } else if (name == L"isdynamic") {
    SetDynamic(ParseMarkupBool(v));
  } else if (name == L"horzpaddingcenter") {
    // Only the exact text "true" turns these on. Other forms that ParseMarkupBool might accept
    // leave them off.
    horzPaddingCenter_ = value == L"true";
  } else if (name == L"vertpaddingcenter") {
    vertPaddingCenter_ = value == L"true";
  } else if (name == L"BkImageSwitchRes" || name == L"ForeImageSwitchRes" ||
             name == L"TextColorSwitchRes" || name == L"BkColorSwitchRes") {
    // Switchable-resource keys of a resource manager that this toolkit does not have.
  } else if (name == L"TabSuppot") {
    tabSupport_ = ParseMarkupBool(v);
  } else if (name == L"Tag") {
    SetTag(static_cast<UINT_PTR>(ParseMarkupInt(v)));
  } else if (name == L"DPIPadding") {
    SetDPIPadding(ParseMarkupBool(v));
  } else if (name == L"DPITextPadding") {
    SetDPITextPadding(ParseMarkupBool(v));
  } else if (name == L"ReponseMouseEnterLeave") {
    SetResponseMouseEnterLeave(ParseMarkupBool(v));
  } else {
    // Any name not recognised above is kept as text. A later value for the same name replaces the
    // earlier one.
    customAttributes_[name] = value;
  }
}

std::wstring CControlUI::GetCustomAttribute(const std::wstring& name) const {
  auto found = customAttributes_.find(name);
  // A missing name answers an empty string, which cannot be told apart from a stored empty value.
  return found != customAttributes_.end() ? found->second : std::wstring();
}
