#include "restartnote.h"

#include <atomic>

namespace {
// Set from the install worker as well as from the main thread.
std::atomic<bool> g_restartRequired{false};
}  // namespace

void NoteRestartRequired() { g_restartRequired = true; }

bool RestartRequired() { return g_restartRequired; }
