// What a screen reader is told about one control, in Active Accessibility's terms (the role
// and state constants of oleacc.h), and whether the control stands in the accessible tree
// itself or leaves its place there to its children.
#pragma once
#include <windows.h>
#include <oleacc.h>

#include <string>

struct AccessibleInfo {
  // False: the control adds nothing a listener needs (an unnamed layout, an empty label);
  // its children take its place in the tree.
  bool exposed = false;
  // True: whatever the control holds is part of it (a rich edit is a container) and is not
  // shown as children.
  bool leaf = false;
  LONG role = ROLE_SYSTEM_STATICTEXT;
  LONG state = 0;
  std::wstring name;
  std::wstring description;
  std::wstring value;
  // What accDoDefaultAction does, as a verb ("Press"); empty when there is nothing to do.
  std::wstring defaultAction;
};
