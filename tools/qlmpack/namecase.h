// Upper case of UTF-16 code units, as Windows compares file names without regard to case.
#pragma once

// The simple upper-case mapping of one code unit of the Basic Multilingual Plane (Unicode 14):
// "ä" gives "Ä", "ß" stays (its upper case is two letters). Surrogates stay as they are: the
// file system maps each code unit on its own, so no character beyond the plane changes.
char16_t UpperCaseUnit(char16_t unit);
