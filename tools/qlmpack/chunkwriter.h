// Precompiled chunks for the installer's 32-bit interpreter, written from the compiled
// function itself: the bytes that luac.exe writes, on a build machine of any word size.
#pragma once
#include <string>

struct Proto;

// The chunk of `main` in Lua 5.2's format for a little-endian interpreter with 4-byte int,
// size_t and instruction and 8-byte double numbers, with its debug information. False when a
// string or count does not fit that format.
bool WriteChunk32(const Proto* main, std::string& chunk);
