; vorlacim-setup.exe: installs the window, the console program, a sample
; settings file and the operator's guide into Program Files\Vorlacim.
; Built by the Win64 build with makensis, which passes:
;   VERSION    the program's version (x.y.z)
;   BIN_DIR    the folder holding vorlacim.exe and vorlacim-cli.exe (64 bits)
;   BIN32_DIR  the same programs built for 32 bits (optional)
;   INI        the sample vorlacim.ini, already in Windows-1252
;   GUIDE_DIR  the operator's guide as HTML with its pictures (optional: left
;              out when not defined)
;   OUTFILE    the setup to write

; A 32-bit setup, so that it also starts on the 32-bit Windows a pharmacy's
; old client may have come with; on 64-bit Windows it sees the 64-bit
; registry and, while it looks for the client, the 64-bit System32.
Unicode true
Target x86-unicode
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
Var ClientFile
Var ClientBits
Var ProgramBits
Var SystemFolders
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
  ${If} ${RunningX64}
    SetRegView 64
  ${Else}
!ifndef BIN32_DIR
    MessageBox MB_OK|MB_ICONSTOP "Este instalador traz só os programas de 64 bits, e este Windows é de 32 bits." /SD IDOK
    SetErrorLevel 2
    Abort
!endif
  ${EndIf}
  SetShellVarContext all
  StrCpy $FinishHeader "Instalação concluída"
  StrCpy $FinishText "A instalação foi completada com sucesso."
FunctionEnd

Function un.onInit
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
  SetShellVarContext all
FunctionEnd

; 32 or 64 from a DLL's PE header (its machine field), 0 for anything else.
; In: $0 the file. Out: $1.
Function DllBits
  Push $2
  Push $3
  Push $4
  StrCpy $1 0
  FileOpen $2 "$0" r
  ${If} $2 != ""
    FileSeek $2 0x3C SET
    StrCpy $3 0
    FileReadByte $2 $4
    IntOp $3 $3 + $4
    FileReadByte $2 $4
    IntOp $4 $4 << 8
    IntOp $3 $3 + $4
    FileReadByte $2 $4
    IntOp $4 $4 << 16
    IntOp $3 $3 + $4
    IntOp $3 $3 + 4
    FileSeek $2 $3 SET
    FileReadByte $2 $4
    FileReadByte $2 $3
    IntOp $3 $3 << 8
    IntOp $3 $3 + $4
    FileClose $2
    ${If} $3 == 332  ; IMAGE_FILE_MACHINE_I386
      StrCpy $1 32
    ${ElseIf} $3 == 34404  ; IMAGE_FILE_MACHINE_AMD64
      StrCpy $1 64
    ${EndIf}
  ${EndIf}
  Pop $4
  Pop $3
  Pop $2
FunctionEnd

; The client in one folder under one name, unless one was found before:
; sets $ClientFolder, $ClientFile and $ClientBits.
!macro TryClient folder name
  ${If} $ClientFolder == ""
  ${AndIf} ${FileExists} "${folder}\${name}"
    StrCpy $ClientFolder "${folder}"
    StrCpy $ClientFile "${name}"
    Push $0
    Push $1
    StrCpy $0 "$ClientFolder\$ClientFile"
    Call DllBits
    StrCpy $ClientBits $1
    Pop $1
    Pop $0
  ${EndIf}
!macroend

; The client the programs will load, as they look for it: fbclient.dll, then
; gds32.dll, in the program's folder, in System32 (64 bits on 64-bit Windows)
; and SysWOW64 (32 bits), then in the Firebird folder the registry names (a
; 32-bit Firebird on 64-bit Windows names it in the 32-bit registry). Its
; bitness chooses the programs. $ClientFolder is empty when nowhere; without a
; client the installation completes, says so on its last page and ends with
; status 2. The caller turns the System32 redirection off around it.
Function FindClient
  StrCpy $ClientFolder ""
  StrCpy $ClientBits 0
  ReadRegStr $0 HKLM "SOFTWARE\Firebird Project\Firebird Server\Instances" "DefaultInstance"
  ${If} $0 == ""
  ${AndIf} ${RunningX64}
    SetRegView 32
    ReadRegStr $0 HKLM "SOFTWARE\Firebird Project\Firebird Server\Instances" "DefaultInstance"
    SetRegView 64
  ${EndIf}
  StrCpy $1 $0 "" -1  ; the key's value ends with a backslash
  ${If} $1 == "\"
    StrCpy $0 $0 -1
  ${EndIf}
  !insertmacro TryClient "$INSTDIR" fbclient.dll
  !insertmacro TryClient "$INSTDIR" gds32.dll
  !insertmacro TryClient "$SYSDIR" fbclient.dll
  !insertmacro TryClient "$SYSDIR" gds32.dll
  StrCpy $SystemFolders "$SYSDIR"
  ${If} ${RunningX64}
    !insertmacro TryClient "$WINDIR\SysWOW64" fbclient.dll
    !insertmacro TryClient "$WINDIR\SysWOW64" gds32.dll
    StrCpy $SystemFolders "$SYSDIR, nem em $WINDIR\SysWOW64"
  ${EndIf}
  ${If} $0 != ""
    !insertmacro TryClient "$0" fbclient.dll
    !insertmacro TryClient "$0" gds32.dll
  ${EndIf}
FunctionEnd

; Windows does not look in the Firebird folder when it loads the programs: a
; client found only there is copied beside them, with the runtime files the
; client kit keeps next to it.
Function PlaceClient
  ${If} $ClientFolder == ""
    DetailPrint "Cliente do Firebird: não encontrado"
    StrCpy $FinishHeader "Instalação concluída sem o cliente do Firebird"
    StrCpy $FinishText "O Vorlacim não abre sem o fbclient.dll. Instale o cliente do Firebird 3 \
        (componente $\"client$\") ou copie o fbclient.dll e os arquivos ao lado dele para $INSTDIR."
    SetErrorLevel 2
    MessageBox MB_OK|MB_ICONEXCLAMATION "Não encontrei o cliente do Firebird (fbclient.dll ou gds32.dll) \
        nem em $SystemFolders, nem na pasta do Firebird indicada no registro.$\r$\n$\r$\n\
        O Vorlacim foi instalado, mas não abre sem ele. Instale o cliente do Firebird 3 \
        (componente $\"client$\" do instalador do Firebird) ou copie fbclient.dll, com os arquivos \
        msvc*.dll e icu*.dll que o acompanham, para $INSTDIR." /SD IDOK
    Return
  ${EndIf}
  DetailPrint "Cliente do Firebird: $ClientFolder\$ClientFile ($ClientBits bits)"
  ${If} $ClientFolder != "$INSTDIR"
  ${AndIf} $ClientFolder != "$SYSDIR"
  ${AndIf} $ClientFolder != "$WINDIR\SysWOW64"
    CopyFiles /SILENT "$ClientFolder\$ClientFile" "$INSTDIR"
    CopyFiles /SILENT "$ClientFolder\msvc*.dll" "$INSTDIR"
    CopyFiles /SILENT "$ClientFolder\icu*.dll" "$INSTDIR"
    CopyFiles /SILENT "$ClientFolder\zlib1.dll" "$INSTDIR"
    DetailPrint "Copiado para $INSTDIR"
  ${EndIf}
  StrCpy $FinishText "Programas de $ProgramBits bits, para o cliente do Firebird em $ClientFolder\$ClientFile."
FunctionEnd

Section "Vorlacim"
  SetOutPath "$INSTDIR"
  ${DisableX64FSRedirection}
  Call FindClient
  ${EnableX64FSRedirection}
  ; The programs of the client's bitness; without a client, those of the
  ; Windows.
  StrCpy $ProgramBits 64
!ifdef BIN32_DIR
  ${If} $ClientBits == 32
  ${OrIfNot} ${RunningX64}
    StrCpy $ProgramBits 32
    File "${BIN32_DIR}/vorlacim.exe"
    File "${BIN32_DIR}/vorlacim-cli.exe"
  ${Else}
    File "${BIN_DIR}/vorlacim.exe"
    File "${BIN_DIR}/vorlacim-cli.exe"
  ${EndIf}
!else
  File "${BIN_DIR}/vorlacim.exe"
  File "${BIN_DIR}/vorlacim-cli.exe"
!endif
  DetailPrint "Programas de $ProgramBits bits"
  ; The technician's settings survive every reinstall.
  SetOverwrite off
  File "${INI}"
  SetOverwrite on
!ifdef GUIDE_DIR
  File /r "${GUIDE_DIR}/*"
!endif
  Call PlaceClient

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
  ; Where the client was found (empty: nowhere) and which programs went in,
  ; for the technician.
  WriteRegStr HKLM "${KEY}" "ClienteFirebird" "$ClientFolder"
  WriteRegStr HKLM "${KEY}" "Programas" "$ProgramBits bits"
SectionEnd

; Everything the setup put there but vorlacim.ini, which keeps the folder.
Section "Uninstall"
  Delete "$INSTDIR\vorlacim.exe"
  Delete "$INSTDIR\vorlacim-cli.exe"
  Delete "$INSTDIR\guia-do-operador.html"
  RMDir /r "$INSTDIR\imagens"
  Delete "$INSTDIR\fbclient.dll"
  Delete "$INSTDIR\gds32.dll"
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
