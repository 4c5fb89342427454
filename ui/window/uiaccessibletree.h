// The control tree as a screen reader sees it: hidden controls are left out, and a control
// that is not exposed (an unnamed layout) gives its place to its children.
#pragma once
#include <windows.h>

#include <vector>

class CControlUI;
struct AccessibleInfo;

AccessibleInfo DescribeControl(const CControlUI* control);
// The controls shown as the children of `control`, in tree order; the root's are those of
// the window's client object.
std::vector<CControlUI*> ExposedChildren(CControlUI* control);
// The control of the tree with the accessible id, or null.
CControlUI* FindAccessible(CControlUI* root, LONG id);
// The nearest exposed ancestor of the control below the root; null stands for the client.
CControlUI* ExposedParent(const CControlUI* control, const CControlUI* root);
// The control when it is exposed, else ExposedParent.
CControlUI* ExposedSelfOrParent(CControlUI* control, const CControlUI* root);
