; The size report's reference: an NSIS installer with an uninstaller and an empty payload,
; solid LZMA, as small as NSIS makes one.
;   makensis -DOUTFILE=<installer> size.nsi
Unicode true
SetCompressor /SOLID lzma
Name "QLM size reference"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
InstallDir "$PROGRAMFILES\QLM size reference"

Section
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
