// Whether anybody can see the process's windows. A deployment tool often runs an installer as
// SYSTEM in a window station that no desktop shows: a message box there waits forever.
#pragma once

// True when the process's window station is visible to a user (WSF_VISIBLE). When the system
// cannot tell, the station counts as interactive, as every desktop session is.
bool IsInteractiveWindowStation();

// Replaces the system's answer, for tests: Wine's window station is always interactive. Null
// restores the system's answer.
using WindowStationCheck = bool (*)();
void SetWindowStationCheck(WindowStationCheck check);
