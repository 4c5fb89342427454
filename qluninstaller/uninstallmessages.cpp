#include "uninstallmessages.h"

#include "debugoutput.h"
#include "hosttexts.h"
#include "messagebox.h"

UninstallMessages::UninstallMessages(bool silent, const std::wstring& productName)
    : silent_(silent),
      product_(productName.empty() ? HostText("uninstall.unnamed_product") : productName),
      caption_(productName.empty() ? HostText("uninstall.caption.unnamed")
                                   : HostText("uninstall.caption", {{L"product", productName}})) {}

// A silent run shows no box (messagebox.h): the text goes to the debugger output and the
// answer is the box's default.
int UninstallMessages::Show(const std::wstring& text, UINT flags) const {
  return ShowMessageBox(nullptr, text, caption_, flags | MB_SETFOREGROUND);
}

bool UninstallMessages::ConfirmRemoval() const {
  return silent_ || Show(HostText("uninstall.confirm", {{L"product", product_}}),
                         MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void UninstallMessages::RefuseDamagedChunk(const std::wstring& file) const {
  Show(HostText("uninstall.damaged", {{L"product", product_}, {L"file", file}}),
       MB_OK | MB_ICONERROR);
}

void UninstallMessages::RefuseUntrustedFile(const std::wstring& file) const {
  Show(HostText("uninstall.untrusted", {{L"product", product_}, {L"file", file}}),
       MB_OK | MB_ICONERROR);
}

void UninstallMessages::RefuseSecondUninstaller() const {
  Show(HostText("uninstall.running", {{L"product", product_}}), MB_OK | MB_ICONWARNING);
}

void UninstallMessages::RefuseTemporaryCopy(DWORD error) const {
  Show(HostText("uninstall.temporary_copy",
                {{L"product", product_}, {L"error", std::to_wstring(error)}}),
       MB_OK | MB_ICONERROR);
}

void UninstallMessages::Removed() const {
  Show(HostText("uninstall.removed", {{L"product", product_}}), MB_OK | MB_ICONINFORMATION);
}

void UninstallMessages::Failed(unsigned exitCode) const {
  Show(HostText("uninstall.failed", {{L"product", product_}, {L"code", std::to_wstring(exitCode)}}),
       MB_OK | MB_ICONERROR);
}
