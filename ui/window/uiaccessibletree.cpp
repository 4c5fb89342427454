/*
 * Maps the control tree onto the tree that clients see. Only visible controls whose description
 * says exposed appear. A container that is not exposed and not a leaf is flattened, so its exposed
 * descendants become children of its nearest exposed ancestor. Controls are found by id through a
 * tree search at every call, never by a kept pointer.
 */
#include "uiaccessibletree.h"

#include "uiaccessibleinfo.h"
#include "uicontainer.h"

namespace {

void CollectExposed(CControlUI* control, std::vector<CControlUI*>& exposed) {
  auto* container = static_cast<IContainerUI*>(control->GetInterface(L"IContainer"));
  // A control that is not a container has no children.
  if (container == nullptr) return;
  for (int i = 0; i < container->GetCount(); ++i) {
    CControlUI* child = container->GetItemAt(i);
    if (!child->IsVisible()) continue;
    AccessibleInfo info = DescribeControl(child);
    if (info.exposed) {
      exposed.push_back(child);
    } else if (!info.leaf) {
      CollectExposed(child, exposed);
    }
  }
}

CControlUI* MatchId(CControlUI* control, void* data) {
  return control->GetAccessibleId() == *static_cast<LONG*>(data) ? control : nullptr;
}

}  // namespace

AccessibleInfo DescribeControl(const CControlUI* control) {
  AccessibleInfo info;
  control->DescribeAccessible(info);
  return info;
}

std::vector<CControlUI*> ExposedChildren(CControlUI* control) {
  std::vector<CControlUI*> exposed;
  CollectExposed(control, exposed);
  return exposed;
}

CControlUI* FindAccessible(CControlUI* root, LONG id) {
  return root != nullptr ? root->FindControl(MatchId, &id, UIFIND_ALL) : nullptr;
}

CControlUI* ExposedParent(const CControlUI* control, const CControlUI* root) {
  // The walk stops before the root, so the root is never returned; null means the nearest exposed
  // ancestor is the client object.
  for (CControlUI* parent = control->GetParent(); parent != nullptr && parent != root;
       parent = parent->GetParent()) {
    if (DescribeControl(parent).exposed) return parent;
  }
  return nullptr;
}

CControlUI* ExposedSelfOrParent(CControlUI* control, const CControlUI* root) {
  // The root itself is never treated as an exposed control.
  if (control != root && DescribeControl(control).exposed) return control;
  return ExposedParent(control, root);
}
