// What an installation of the starter product can change on the machine, taken whole so that
// two moments can be compared: every file and folder below the given folders with the hash of
// its bytes, the shortcuts, the product's registry keys with every value's type and data, the
// journal's traces (its registry pointers and private folders) and the deletions at the next
// restart.
#pragma once
#include <map>
#include <string>
#include <vector>

struct MachineSnapshot {
  // Path (or registry path) -> content: "<folder>", a file's SHA-256, a value's type and data.
  std::map<std::wstring, std::wstring> items;

  bool operator==(const MachineSnapshot& other) const { return items == other.items; }
  // The differences, one line each ("- " only in this one, "+ " only in the other).
  std::string DifferencesTo(const MachineSnapshot& other) const;
};

struct SnapshotScope {
  std::vector<std::wstring> folders;      // taken recursively
  std::vector<std::wstring> files;        // single files (shortcuts)
  std::vector<std::wstring> machineKeys;  // below HKLM (the 32-bit view), recursively
  // Shortcut files compared by presence only (their bytes carry times of the installation).
  bool shortcutPresenceOnly = false;
  // The paths of the deletions at the next restart, each as "pending:<path>" (an uninstall
  // between two snapshots adds its own temporary copy there: such comparisons leave them out).
  bool restartDeletions = true;
};

MachineSnapshot TakeSnapshot(const SnapshotScope& scope);
