; vorlacim-setup.exe: installs the window, the console program, a sample
; settings file and the operator's guide into Program Files\Vorlacim.
; Built by the Win64 build with makensis, which passes:
;   VERSION    the program's version (x.y.z)
;   BIN_DIR    the folder holding vorlacim.exe and vorlacim-cli.exe
;   INI        the sample vorlacim.ini, already in Windows-1252
;   GUIDE_DIR  the operator's guide as HTML with its pictures (optional: left
;              out when not defined)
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

; The last page says whether the client was found (FindClient).
Var ClientFolder
Var FinishHeader
Var FinishText

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "$FinishHeader"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "$FinishText"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

Function .onInit
  SetRegView 64
  SetShellVarContext all
  StrCpy $FinishHeader "Instalação concluída"
  StrCpy $FinishText "A instalação foi completada com sucesso."
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

; The programs load fbclient.dll from their own folder first, then from
; System32. A client found only in the Firebird instance folder is copied
; beside them with the runtime files the client kit keeps next to it.
; $ClientFolder is where it was found, empty when nowhere; without a client
; the installation completes, says so on its last page and ends with status 2.
Function FindClient
  StrCpy $ClientFolder ""
  ${If} ${FileExists} "$INSTDIR\fbclient.dll"
    StrCpy $ClientFolder "$INSTDIR"
  ${ElseIf} ${FileExists} "$SYSDIR\fbclient.dll"
    StrCpy $ClientFolder "$SYSDIR"
  ${Else}
    ReadRegStr $0 HKLM "SOFTWARE\Firebird Project\Firebird Server\Instances" "DefaultInstance"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\fbclient.dll"
      StrCpy $ClientFolder "$0"
      CopyFiles /SILENT "$0\fbclient.dll" "$INSTDIR"
      CopyFiles /SILENT "$0\msvc*.dll" "$INSTDIR"
      CopyFiles /SILENT "$0\icu*.dll" "$INSTDIR"
      CopyFiles /SILENT "$0\zlib1.dll" "$INSTDIR"
      DetailPrint "fbclient.dll: $0 (copiado para $INSTDIR)"
      Return
    ${EndIf}
  ${EndIf}
  ${If} $ClientFolder != ""
    DetailPrint "fbclient.dll: $ClientFolder"
    Return
  ${EndIf}
  DetailPrint "fbclient.dll: não encontrado"
  StrCpy $FinishHeader "Instalação concluída sem o cliente do Firebird"
  StrCpy $FinishText "O Vorlacim não abre sem o fbclient.dll de 64 bits. Instale o cliente do Firebird 3 \
      de 64 bits (componente $\"client$\") ou copie o fbclient.dll e os arquivos ao lado dele para $INSTDIR."
  SetErrorLevel 2
  MessageBox MB_OK|MB_ICONEXCLAMATION "Não encontrei o cliente do Firebird (fbclient.dll, 64 bits) \
      nem em $SYSDIR nem na pasta do Firebird indicada no registro.$\r$\n$\r$\n\
      O Vorlacim foi instalado, mas não abre sem ele. Instale o cliente do Firebird 3 de 64 bits \
      (componente $\"client$\" do instalador do Firebird) ou copie fbclient.dll, com os arquivos \
      msvc*.dll e icu*.dll que o acompanham, para $INSTDIR." /SD IDOK
FunctionEnd

Section "Vorlacim"
  SetOutPath "$INSTDIR"
  File "${BIN_DIR}/vorlacim.exe"
  File "${BIN_DIR}/vorlacim-cli.exe"
  ; The technician's settings survive every reinstall.
  SetOverwrite off
  File "${INI}"
  SetOverwrite on
!ifdef GUIDE_DIR
  File /r "${GUIDE_DIR}/*"
!endif
  Call FindClient

  ; The name the guide and the Debian menu give the program. The guide
  ; opens in the browser.
  CreateDirectory "$SMPROGRAMS\Vorlacim"
  CreateShortCut "$SMPROGRAMS\Vorlacim\Restauração de Pedidos.lnk" "$INSTDIR\vorlacim.exe"
!ifdef GUIDE_DIR
  CreateShortCut "$SMPROGRAMS\Vorlacim\Guia do operador.lnk" "$INSTDIR\guia-do-operador.html"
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
  ; Where the client was found (empty: nowhere), for the technician.
  WriteRegStr HKLM "${KEY}" "ClienteFirebird" "$ClientFolder"
SectionEnd

; Everything the setup put there but vorlacim.ini, which keeps the folder.
Section "Uninstall"
  Delete "$INSTDIR\vorlacim.exe"
  Delete "$INSTDIR\vorlacim-cli.exe"
  Delete "$INSTDIR\guia-do-operador.html"
  RMDir /r "$INSTDIR\imagens"
  Delete "$INSTDIR\fbclient.dll"
  Delete "$INSTDIR\msvc*.dll"
  Delete "$INSTDIR\icu*.dll"
  Delete "$INSTDIR\zlib1.dll"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Vorlacim\Restauração de Pedidos.lnk"
  Delete "$SMPROGRAMS\Vorlacim\Guia do operador.lnk"
  RMDir "$SMPROGRAMS\Vorlacim"
  DeleteRegKey HKLM "${KEY}"
SectionEnd
