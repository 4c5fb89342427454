// Whether only administrators can have written a file or folder: its owner is SYSTEM, the
// Administrators or TrustedInstaller, and its access list lets nobody else change it. An
// elevated uninstaller uses a file that no entry of the list of installed programs vouches
// for only when this holds, so that nothing a normal user wrote runs or is obeyed with an
// administrator's rights.
#pragma once
#include <windows.h>

// Decides on the open handle (READ_CONTROL), so that the check and the use act on one object.
bool IsWritableOnlyByAdministrators(HANDLE item);

// Wine keeps no security descriptors of files (it answers with one made from the Unix
// permissions, owned by the user), so tests decide the answer. Null restores the check.
using AdminOnlyProbe = bool (*)(HANDLE item);
void SetAdminOnlyProbeForTesting(AdminOnlyProbe probe);

// The access list that an installation folder outside the program-files folders gets from an
// elevated installer: full access for SYSTEM and the Administrators, read and run for users,
// the same for everything created inside, nothing inherited.
extern const wchar_t kAdministratorsOnlyAccess[];
