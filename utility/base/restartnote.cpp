#include "restartnote.h"

#include <atomic>

namespace {
// Set from the install worker as well as from the main thread.
std::atomic<bool> g_restartRequired{false};
std::atomic<bool> g_restartsRefused{false};
}  // namespace

void NoteRestartRequired() { g_restartRequired = true; }

bool RestartRequired() { return g_restartRequired; }

void RefuseRestarts() { g_restartsRefused = true; }

bool RestartsRefused() { return g_restartsRefused; }
