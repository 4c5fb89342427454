// Whether the process runs with an administrator's full rights. Only then do the installer
// and the uninstaller guard against what a normal user could have prepared for them: a
// process without those rights can harm no more than its own user could anyway.
#pragma once

// True when the process's token is elevated (or, where the system has no elevation, belongs
// to the Administrators).
bool ProcessIsElevated();
