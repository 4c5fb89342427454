// The language of the host's texts (hosttexts.h) for a run of the installer or the
// uninstaller: the command line's /LANG=<tag> when given, else the configuration's
// global_language ("en-US", "zh-CN", "auto"), else nothing (the programs' own texts).
#pragma once
#include <string>

// The configuration global that asks for a language.
extern const char kLanguageGlobal[];        // "global_language"
// The global in which the scripts find the chosen tag; not set when nothing is chosen.
extern const char kChosenLanguageGlobal[];  // "global_chosen_language"

// Chooses the language from the switch's tag and the configuration chunk's global (run
// before), sets it for the host's texts and tells the scripts; returns the chosen tag.
std::wstring ChooseScriptLanguage(const std::wstring& switchTag);
