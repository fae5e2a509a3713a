; vorlacim-setup.exe: installs the window, the console program, a sample
; settings file and the operator's guide into Program Files\Vorlacim.
; Built by the Win64 build with makensis, which passes:
;   VERSION    the program's version (x.y.z)
;   BIN_DIR    the folder holding vorlacim.exe and vorlacim-cli.exe
;   INI        the sample vorlacim.ini, already in Windows-1252
;   GUIDE      the operator's guide (optional: left out when not defined)
;   OUTFILE    the setup to write

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vorlacim"

Name "Vorlacim ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Vorlacim"
RequestExecutionLevel admin
BrandingText "Vorlacim ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1046 "ProductName" "Vorlacim"
VIAddVersionKey /LANG=1046 "FileDescription" "Instalação do Vorlacim"
VIAddVersionKey /LANG=1046 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1046 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1046 "LegalCopyright" "Vorlacim"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

; The programs load fbclient.dll from their own folder first, then from
; System32. A client found only in the Firebird instance folder is copied
; beside them with the runtime files the client kit keeps next to it.
Function FindClient
  ${If} ${FileExists} "$INSTDIR\fbclient.dll"
    DetailPrint "fbclient.dll: $INSTDIR"
    Return
  ${EndIf}
  ${If} ${FileExists} "$SYSDIR\fbclient.dll"
    DetailPrint "fbclient.dll: $SYSDIR"
    Return
  ${EndIf}
  ReadRegStr $0 HKLM "SOFTWARE\Firebird Project\Firebird Server\Instances" "DefaultInstance"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\fbclient.dll"
    DetailPrint "fbclient.dll: $0 (copiado para $INSTDIR)"
    CopyFiles /SILENT "$0\fbclient.dll" "$INSTDIR"
    CopyFiles /SILENT "$0\msvc*.dll" "$INSTDIR"
    CopyFiles /SILENT "$0\icu*.dll" "$INSTDIR"
    CopyFiles /SILENT "$0\zlib1.dll" "$INSTDIR"
    Return
  ${EndIf}
  DetailPrint "fbclient.dll: não encontrado"
  MessageBox MB_OK|MB_ICONEXCLAMATION "Não encontrei o cliente do Firebird (fbclient.dll, 64 bits) \
      nem em $SYSDIR nem na pasta do Firebird indicada no registro.$\r$\n$\r$\n\
      O Vorlacim não abre sem ele. Instale o cliente do Firebird 3 de 64 bits (componente \
      $\"client$\" do instalador do Firebird) ou copie fbclient.dll, com os arquivos msvc*.dll \
      e icu*.dll que o acompanham, para $INSTDIR." /SD IDOK
FunctionEnd

Section "Vorlacim"
  SetOutPath "$INSTDIR"
  File "${BIN_DIR}/vorlacim.exe"
  File "${BIN_DIR}/vorlacim-cli.exe"
  ; The technician's settings survive every reinstall.
  SetOverwrite off
  File "${INI}"
  SetOverwrite on
!ifdef GUIDE
  File "/oname=guia-do-operador.md" "${GUIDE}"
!endif
  Call FindClient

  CreateDirectory "$SMPROGRAMS\Vorlacim"
  CreateShortCut "$SMPROGRAMS\Vorlacim\Vorlacim.lnk" "$INSTDIR\vorlacim.exe"
!ifdef GUIDE
  CreateShortCut "$SMPROGRAMS\Vorlacim\Guia do operador.lnk" "$WINDIR\notepad.exe" \
      '"$INSTDIR\guia-do-operador.md"'
!endif

  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${KEY}" "DisplayName" "Vorlacim"
  WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${KEY}" "Publisher" "Vorlacim"
  WriteRegStr HKLM "${KEY}" "DisplayIcon" "$INSTDIR\vorlacim.exe"
  WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
SectionEnd

; Everything the setup put there but vorlacim.ini, which keeps the folder.
Section "Uninstall"
  Delete "$INSTDIR\vorlacim.exe"
  Delete "$INSTDIR\vorlacim-cli.exe"
  Delete "$INSTDIR\guia-do-operador.md"
  Delete "$INSTDIR\fbclient.dll"
  Delete "$INSTDIR\msvc*.dll"
  Delete "$INSTDIR\icu*.dll"
  Delete "$INSTDIR\zlib1.dll"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Vorlacim\Vorlacim.lnk"
  Delete "$SMPROGRAMS\Vorlacim\Guia do operador.lnk"
  RMDir "$SMPROGRAMS\Vorlacim"
  DeleteRegKey HKLM "${KEY}"
SectionEnd
