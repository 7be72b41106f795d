; The Windows installer: both programs in one folder (C:\Varelo unless the user picks another),
; Start-menu entries, the importer started at log-on, an entry in "Apps & features" with its
; uninstaller, and a silent mode (/S, /D=folder). Made by scripts/windows:
;
;   makensis -DVERSAO=16 -DORIGEM=<folder with the programs and their DLLs>
;            -DARQUIVOS=<arquivos.nsh> -DTAMANHO_KB=<size> -DICONE=<importer's .ico>
;            -DEXEMPLO_INI=<arquivo.ini.exemplo> -DSAIDA=<VareloSetup-16.exe> instalador.nsi
;
; ARQUIVOS lists what the uninstaller removes: exactly what was installed, so arquivo.ini, the
; logs and their LOG folder (written beside the programs) stay, as do the user's own files.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel highest

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define PRODUTO "Varelo Importador/Exportador"
!define EMPRESA "Varelo Sistemas"
!define CHAVE_DESINSTALAR "Software\Microsoft\Windows\CurrentVersion\Uninstall\Varelo"
!define CHAVE_INICIO "Software\Microsoft\Windows\CurrentVersion\Run"

Name "${PRODUTO}"
OutFile "${SAIDA}"
InstallDir "C:\Varelo"
; A new version goes where the last one is, keeping its arquivo.ini.
InstallDirRegKey HKCU "Software\Varelo" "Pasta"
BrandingText "${EMPRESA}"
VIProductVersion "${VERSAO}.0.0.0"
VIAddVersionKey /LANG=1046 "ProductName" "${PRODUTO}"
VIAddVersionKey /LANG=1046 "CompanyName" "${EMPRESA}"
VIAddVersionKey /LANG=1046 "FileDescription" "Instalador do ${PRODUTO}"
VIAddVersionKey /LANG=1046 "FileVersion" "${VERSAO}"
VIAddVersionKey /LANG=1046 "ProductVersion" "${VERSAO}"
VIAddVersionKey /LANG=1046 "LegalCopyright" "© 2024-2026 ${EMPRESA}"

!define MUI_ICON "${ICONE}"
!define MUI_UNICON "${ICONE}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\VareloImportadorAPI.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Iniciar o Varelo Importador de Pedidos"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

Section "Programas"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  ; A running importer holds its files: ask it to end first.
  nsExec::Exec 'taskkill /IM VareloImportadorAPI.exe'
  Sleep 1000
  File /r "${ORIGEM}/*"
  ; An example arquivo.ini only where none exists: one already configured is never touched.
  ${IfNot} ${FileExists} "$INSTDIR\arquivo.ini"
    File "/oname=arquivo.ini" "${EXEMPLO_INI}"
  ${EndIf}
  WriteUninstaller "$INSTDIR\desinstalar.exe"

  CreateDirectory "$SMPROGRAMS\Varelo"
  CreateShortcut "$SMPROGRAMS\Varelo\Varelo Importador de Pedidos.lnk" \
    "$INSTDIR\VareloImportadorAPI.exe"
  CreateShortcut "$SMPROGRAMS\Varelo\Varelo Exportador de Cadastros.lnk" \
    "$INSTDIR\VareloExportadorApi.exe"
  CreateShortcut "$SMPROGRAMS\Varelo\Desinstalar.lnk" "$INSTDIR\desinstalar.exe"

  ; The importer lives in the notification area: it starts with the user's session.
  WriteRegStr HKCU "${CHAVE_INICIO}" "VareloImportadorAPI" '"$INSTDIR\VareloImportadorAPI.exe" --inicio-sessao'

  WriteRegStr HKCU "Software\Varelo" "Pasta" "$INSTDIR"
  WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "DisplayName" "${PRODUTO}"
  WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "DisplayVersion" "${VERSAO}"
  WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "Publisher" "${EMPRESA}"
  WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "DisplayIcon" "$INSTDIR\VareloImportadorAPI.exe"
  WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "UninstallString" '"$INSTDIR\desinstalar.exe"'
  WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "QuietUninstallString" '"$INSTDIR\desinstalar.exe" /S'
  WriteRegDWORD HKCU "${CHAVE_DESINSTALAR}" "NoModify" 1
  WriteRegDWORD HKCU "${CHAVE_DESINSTALAR}" "NoRepair" 1
  WriteRegDWORD HKCU "${CHAVE_DESINSTALAR}" "EstimatedSize" ${TAMANHO_KB}
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  nsExec::Exec 'taskkill /IM VareloImportadorAPI.exe'
  nsExec::Exec 'taskkill /IM VareloExportadorApi.exe'
  Sleep 1000
  !include "${ARQUIVOS}"
  Delete "$INSTDIR\desinstalar.exe"
  ; Only when empty: arquivo.ini, the logs and anything of the user's stay.
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\Varelo\Varelo Importador de Pedidos.lnk"
  Delete "$SMPROGRAMS\Varelo\Varelo Exportador de Cadastros.lnk"
  Delete "$SMPROGRAMS\Varelo\Desinstalar.lnk"
  RMDir "$SMPROGRAMS\Varelo"
  DeleteRegValue HKCU "${CHAVE_INICIO}" "VareloImportadorAPI"
  DeleteRegKey HKCU "${CHAVE_DESINSTALAR}"
  DeleteRegKey HKCU "Software\Varelo"
SectionEnd
