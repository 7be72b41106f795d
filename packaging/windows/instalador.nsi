; The Windows installer: both programs in one folder (C:\Varelo unless the user picks another),
; Start-menu entries, the importer started at log-on, an entry in "Apps & features" with its
; uninstaller, and a silent mode (/S, /D=folder). An optional component registers the importer
; as a Windows service (VareloImportadorAPI --servico), which imports the orders while nobody
; is logged in: chosen on the components page, or with /SERVICO in silent mode; kept by an
; upgrade that finds it installed. Registering it needs an administrator. Made by
; scripts/windows:
;
;   makensis -DVERSAO=16 -DORIGEM=<folder with the programs and their DLLs>
;            -DARQUIVOS=<arquivos.nsh> -DTAMANHO_KB=<size> -DICONE=<importer's .ico>
;            -DEXEMPLO_INI=<arquivo.ini.exemplo> -DSAIDA=<VareloSetup-16.exe> instalador.nsi
;
; ARQUIVOS lists what the uninstaller removes: exactly what was installed, so arquivo.ini, the
; logs and their LOG folder (written beside the programs) stay, as do the user's own files.

Unicode true
; With -DASSINA=<packaging/windows/assina> (a certificate given to scripts/windows) the
; uninstaller is signed before it is packed, and the installer once written.
!ifdef ASSINA
  !uninstfinalize '"${ASSINA}" "%1"' = 0
  !finalize '"${ASSINA}" "%1"' = 0
!endif
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel highest

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "Sections.nsh"

!define PRODUTO "Varelo Importador/Exportador"
!define EMPRESA "Varelo Sistemas"
!define CHAVE_DESINSTALAR "Software\Microsoft\Windows\CurrentVersion\Uninstall\Varelo"
!define CHAVE_INICIO "Software\Microsoft\Windows\CurrentVersion\Run"
!define SERVICO "VareloImportadorAPI"
!define CHAVE_SERVICOS "SYSTEM\CurrentControlSet\Services"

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
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

; The service's helpers, for the installer and (un.) the uninstaller.
!macro FUNCOES_SERVICO UN
; Asks the service to stop and waits until it has (up to two minutes): it ends after the order
; in hand. Nothing to do when it is not installed or not running.
Function ${UN}ParaServico
  nsExec::Exec '"$SYSDIR\sc.exe" stop ${SERVICO}'
  Pop $0
  StrCpy $1 0
  ${Do}
    nsExec::ExecToStack '"$SYSDIR\sc.exe" query ${SERVICO}'
    Pop $0
    Pop $2
    ${If} $0 != 0
      ${Break}
    ${EndIf}
    ; "STATE : 1 STOPPED" somewhere in the answer.
    StrLen $3 $2
    StrCpy $4 0
    StrCpy $5 ""
    ${DoWhile} $4 < $3
      StrCpy $5 $2 7 $4
      ${If} $5 == "STOPPED"
        ${Break}
      ${EndIf}
      IntOp $4 $4 + 1
    ${Loop}
    ${If} $5 == "STOPPED"
    ${OrIf} $1 >= 240
      ${Break}
    ${EndIf}
    Sleep 500
    IntOp $1 $1 + 1
  ${Loop}
FunctionEnd

; Stops and removes the service, when installed.
Function ${UN}RemoveServico
  ClearErrors
  ReadRegStr $0 HKLM "${CHAVE_SERVICOS}\${SERVICO}" "ImagePath"
  ${IfNot} ${Errors}
    Call ${UN}ParaServico
    nsExec::ExecToLog '"$SYSDIR\sc.exe" delete ${SERVICO}'
    Pop $0
  ${EndIf}
FunctionEnd
!macroend
!insertmacro FUNCOES_SERVICO ""
!insertmacro FUNCOES_SERVICO "un."

Section "Programas" SecProgramas
  SectionIn RO
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  ; A running importer holds its files: the service and the tray program are asked to end
  ; first (the service after the order in hand; it is started again below when kept).
  Call ParaServico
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

; Registered with delayed automatic start (after the PC's own services, PostgreSQL among them),
; restarted by Windows when it fails, and depending on the PostgreSQL service when the
; database runs on this PC. Its log goes to %ProgramData%\Varelo.
Section /o "Importar pedidos mesmo sem ninguém conectado ao Windows" SecServico
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_ICONSTOP "Para instalar o serviço do Windows, execute o instalador como administrador." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  ClearErrors
  ReadRegStr $0 HKLM "${CHAVE_SERVICOS}\${SERVICO}" "ImagePath"
  ${If} ${Errors}
    ; The first PostgreSQL service of this PC, if any (postgresql-x64-15, ...).
    StrCpy $1 ""
    StrCpy $2 0
    ${Do}
      EnumRegKey $3 HKLM "${CHAVE_SERVICOS}" $2
      ${If} $3 == ""
        ${Break}
      ${EndIf}
      StrCpy $4 $3 10
      ${If} $4 == "postgresql"
        StrCpy $1 "depend= $3"
        ${Break}
      ${EndIf}
      IntOp $2 $2 + 1
    ${Loop}
    nsExec::ExecToLog '"$SYSDIR\sc.exe" create ${SERVICO} binPath= "\"$INSTDIR\VareloImportadorAPI.exe\" --servico" start= delayed-auto DisplayName= "Varelo Importador de Pedidos" $1'
    Pop $0
    ${If} $0 != 0
      MessageBox MB_ICONSTOP "Não foi possível instalar o serviço do Windows (sc.exe: $0)." /SD IDOK
      SetErrorLevel 2
      Abort
    ${EndIf}
    nsExec::ExecToLog '"$SYSDIR\sc.exe" description ${SERVICO} "Importa os pedidos da nuvem para o banco de dados, mesmo sem ninguém conectado ao Windows."'
    Pop $0
    ; Restarted one minute after a failure, twice, then every five minutes; the count starts
    ; over after a day without one.
    nsExec::ExecToLog '"$SYSDIR\sc.exe" failure ${SERVICO} reset= 86400 actions= restart/60000/restart/60000/restart/300000'
    Pop $0
  ${EndIf}
  nsExec::ExecToLog '"$SYSDIR\sc.exe" start ${SERVICO}'
  Pop $0
SectionEnd

; Not chosen this time: an installed service goes.
Section "-RemoveServicoNaoEscolhido"
  ${IfNot} ${SectionIsSelected} ${SecServico}
    Call RemoveServico
  ${EndIf}
SectionEnd

LangString DESC_Programas ${LANG_PORTUGUESEBR} "O importador de pedidos (na área de notificação) e o exportador de cadastros."
LangString DESC_Servico ${LANG_PORTUGUESEBR} "Um serviço do Windows importa os pedidos mesmo sem ninguém conectado, desde a partida do computador. Pede um administrador."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgramas} $(DESC_Programas)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecServico} $(DESC_Servico)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  ; An upgrade keeps the service that is installed; /SERVICO asks for it in silent mode.
  ClearErrors
  ReadRegStr $0 HKLM "${CHAVE_SERVICOS}\${SERVICO}" "ImagePath"
  ${IfNot} ${Errors}
    SectionSetFlags ${SecServico} ${SF_SELECTED}
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/SERVICO" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecServico} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  Call un.RemoveServico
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
