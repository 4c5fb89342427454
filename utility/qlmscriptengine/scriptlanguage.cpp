/*
 * Picks the host-text language from the switch tag or the configuration global, applies it, and
 * stores the resolved tag in a global for the scripts.
 */
#include "scriptlanguage.h"

#include "debugoutput.h"
#include "hosttexts.h"
#include "qlmscriptengine.h"

const char kLanguageGlobal[] = "global_language";
const char kChosenLanguageGlobal[] = "global_chosen_language";

std::wstring ChooseScriptLanguage(const std::wstring& switchTag) {
  QLMScriptEngine& engine = QLMScriptEngine::Instance();
  // An empty switch tag falls back to the configuration global.
  const std::wstring requested =
      !switchTag.empty() ? switchTag : engine.GetGlobalString(kLanguageGlobal);
  const std::wstring chosen = ResolveHostLanguage(requested);
  SetHostLanguage(chosen);
  // SetHostLanguage is called even with an empty tag; only a non-empty tag is logged and stored.
  if (!chosen.empty()) {
    DebugLine(L"language %s (asked for %s)\r\n", chosen.c_str(), requested.c_str());
    engine.SetGlobalString(kChosenLanguageGlobal, chosen);
  }
  return chosen;
}
