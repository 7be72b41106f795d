; The Windows installer, for the whole PC (an administrator installs): both programs under the
; program files folder, where only administrators may change them; arquivo.ini in the program
; data folder (%ProgramData%\Varelo), which only administrators and the system may change and
; the users may read; Start-menu entries, the importer started at every log-on, an entry in
; "Apps & features" with its uninstaller, and a silent mode (/S, /D=folder). An optional
; component registers the importer as a Windows service (VareloImportadorAPI --servico), which
; imports the orders while nobody is logged in: chosen on the components page, or with /SERVICO
; in silent mode; kept by an upgrade that finds it installed. Made by scripts/windows:
;
;   makensis -DVERSAO=16 -DORIGEM=<folder with the programs and their DLLs>
;            -DARQUIVOS=<arquivos.nsh> -DTAMANHO_KB=<size> -DICONE=<importer's .ico>
;            -DEXEMPLO_INI=<arquivo.ini.exemplo> -DSAIDA=<VareloSetup-16.exe> instalador.nsi
;
; ARQUIVOS defines REMOVE_ARQUIVOS, which removes from a folder exactly what is installed.
;
; An upgrade never leaves old and new files mixed: the new files are written beside the
; installed folder, the programs are closed in every session (asked first, forced after a
; minute) and the service stopped, and only then the two folders are swapped; whatever fails
; leaves the installed folder as it was, restarts the service, and ends with exit code 2 and
; the reason (shown, and written in %ProgramData%\Varelo\instalacao.log). An older install in
; its own folder (C:\Varelo, for the current user only) is taken over: its arquivo.ini moved to
; the program data folder (kept where it is when one is there already), its programs and
; entries removed, its logs left.

Unicode true
; With -DASSINA=<packaging/windows/assina> (a certificate given to scripts/windows) the
; uninstaller is signed before it is packed, and the installer once written.
!ifdef ASSINA
  !uninstfinalize '"${ASSINA}" "%1"' = 0
  !finalize '"${ASSINA}" "%1"' = 0
!endif
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
AllowSkipFiles off

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "Sections.nsh"

!define PRODUTO "Varelo Importador/Exportador"
!define EMPRESA "Varelo Sistemas"
!define CHAVE_DESINSTALAR "Software\Microsoft\Windows\CurrentVersion\Uninstall\Varelo"
!define CHAVE_INICIO "Software\Microsoft\Windows\CurrentVersion\Run"
!define SERVICO "VareloImportadorAPI"
; Administrators and the system (the service's account) change, users read and run.
!define REGRAS "*S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX"

Var ServicoEstavaAtivo
; The program data folder's Varelo (C:\ProgramData\Varelo).
Var Dados

!include "${ARQUIVOS}"
!define CHAVE_SERVICOS "SYSTEM\CurrentControlSet\Services"

Name "${PRODUTO}"
OutFile "${SAIDA}"
InstallDir "$PROGRAMFILES64\Varelo"
; A new version goes where the last one is.
InstallDirRegKey HKLM "Software\Varelo" "Pasta"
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
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Iniciar o Varelo Importador de Pedidos"
!define MUI_FINISHPAGE_RUN_FUNCTION IniciaImportador
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

; Appends a line to %ProgramData%\Varelo\instalacao.log.
!macro REGISTRA TEXTO
  Push "${TEXTO}"
  Call Registra
!macroend
Function Registra
  Exch $0
  Push $1
  Push $2
  CreateDirectory "$Dados"
  FileOpen $1 "$Dados\instalacao.log" a
  FileSeek $1 0 END $2
  ${If} $2 == 0
    FileWriteWord $1 0xFEFF ; so that Notepad reads it as UTF-16
  ${EndIf}
  FileWriteUTF16LE $1 "$0$\r$\n"
  FileClose $1
  DetailPrint "$0"
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Ends the installation with exit code 2 and the reason; the service, when it was running,
; runs again.
!macro FALHA TEXTO
  Push "${TEXTO}"
  Call Falha
!macroend
Function Falha
  Exch $0
  !insertmacro REGISTRA "FALHOU: $0"
  ${If} $ServicoEstavaAtivo == 1
    nsExec::Exec '"$SYSDIR\sc.exe" start ${SERVICO}'
    Pop $1
  ${EndIf}
  MessageBox MB_ICONSTOP "A instalação não foi concluída: $0" /SD IDOK
  SetErrorLevel 2
  Quit
FunctionEnd

; Whether a program of the folder on the stack is running (in any session): Windows does not
; let a running program's file be opened for writing. 1 or 0 on the stack.
Function EmExecucao
  Exch $0
  Push $1
  StrCpy $1 0
  ${If} ${FileExists} "$0"
    ClearErrors
    FileOpen $0 "$0" a
    ${If} ${Errors}
      StrCpy $1 1
    ${Else}
      FileClose $0
    ${EndIf}
  ${EndIf}
  StrCpy $0 $1
  Pop $1
  Exch $0
FunctionEnd

; Closes both programs of the folder on the stack, in every session: asked first (the importer
; ends after the order in hand), forced when still running after a minute.
Function FechaProgramas
  Exch $R0
  Push $R1
  Push $R2
  nsExec::Exec 'taskkill /IM VareloImportadorAPI.exe'
  Pop $R1
  nsExec::Exec 'taskkill /IM VareloExportadorApi.exe'
  Pop $R1
  StrCpy $R2 0
  ${Do}
    Push "$R0\VareloImportadorAPI.exe"
    Call EmExecucao
    Pop $R1
    ${If} $R1 == 0
      Push "$R0\VareloExportadorApi.exe"
      Call EmExecucao
      Pop $R1
    ${EndIf}
    ${If} $R1 == 0
      ${Break}
    ${EndIf}
    ${If} $R2 == 120
      !insertmacro REGISTRA "os programas não terminaram em um minuto: encerrados à força"
      nsExec::Exec 'taskkill /F /IM VareloImportadorAPI.exe'
      Pop $R1
      nsExec::Exec 'taskkill /F /IM VareloExportadorApi.exe'
      Pop $R1
    ${ElseIf} $R2 >= 140
      ${Break}
    ${EndIf}
    Sleep 500
    IntOp $R2 $R2 + 1
  ${Loop}
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd

; The service's helpers, for the installer and (un.) the uninstaller.
!macro FUNCOES_SERVICO UN
; Whether the text below the top of the stack holds the one on top: 1 or 0 on the stack.
Function ${UN}Contem
  Exch $0 ; what to find
  Exch
  Exch $1 ; where
  Push $2
  Push $3
  Push $4
  Push $5
  StrLen $2 $0
  StrLen $3 $1
  StrCpy $4 0
  ${Do}
    ${If} $4 > $3
      StrCpy $0 0
      ${Break}
    ${EndIf}
    StrCpy $5 $1 $2 $4
    ${If} $5 == $0
      StrCpy $0 1
      ${Break}
    ${EndIf}
    IntOp $4 $4 + 1
  ${Loop}
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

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
    Push $2
    Push "STOPPED"
    Call ${UN}Contem
    Pop $5
    ${If} $5 == 1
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
  SetShellVarContext all
  !insertmacro REGISTRA "instalando a versão ${VERSAO} em $INSTDIR"

  ; The new files first, beside the installed folder.
  StrCpy $R9 "$INSTDIR.novo"
  RMDir /r "$R9"
  ClearErrors
  CreateDirectory "$R9"
  ${If} ${Errors}
  ${OrIfNot} ${FileExists} "$R9\*.*"
    !insertmacro FALHA "não foi possível gravar os arquivos novos em $R9"
  ${EndIf}
  SetOutPath "$R9"
  File /r "${ORIGEM}/*"
  WriteUninstaller "$R9\desinstalar.exe"
  ${If} ${Errors}
    SetOutPath "$TEMP"
    RMDir /r "$R9"
    !insertmacro FALHA "não foi possível gravar os arquivos novos em $R9"
  ${EndIf}
  ; Nothing of ours may hold the folders while they are swapped.
  SetOutPath "$TEMP"

  ; The service and the programs end (the service after the order in hand; started again
  ; below when kept).
  StrCpy $ServicoEstavaAtivo 0
  nsExec::ExecToStack '"$SYSDIR\sc.exe" query ${SERVICO}'
  Pop $0
  Pop $1
  ${If} $0 == 0
    Push $1
    Push "RUNNING"
    Call Contem
    Pop $ServicoEstavaAtivo
  ${EndIf}
  Call ParaServico
  Push "$INSTDIR"
  Call FechaProgramas
  ReadRegStr $R8 HKCU "Software\Varelo" "Pasta"
  ${If} $R8 != ""
  ${AndIf} $R8 != "$INSTDIR"
    Push "$R8"
    Call FechaProgramas
  ${EndIf}
  ${ForEach} $1 1 2 + 1
    ${If} $1 == 1
      StrCpy $2 "VareloImportadorAPI.exe"
    ${Else}
      StrCpy $2 "VareloExportadorApi.exe"
    ${EndIf}
    Push "$INSTDIR\$2"
    Call EmExecucao
    Pop $0
    ${If} $0 == 1
      RMDir /r "$R9"
      !insertmacro FALHA "$2 continua aberto e não pôde ser encerrado"
    ${EndIf}
  ${Next}

  ; The settings: where the programs read them now.
  CreateDirectory "$Dados"
  ; Beside the installed programs (put there by hand): it stays the one read.
  ${If} ${FileExists} "$INSTDIR\arquivo.ini"
    CopyFiles /SILENT "$INSTDIR\arquivo.ini" "$R9"
  ${EndIf}
  ; An older install for the current user only: its arquivo.ini comes to the program data
  ; folder, unless one is there already (then it stays where it is).
  ${If} $R8 != ""
  ${AndIf} $R8 != "$INSTDIR"
  ${AndIf} ${FileExists} "$R8\arquivo.ini"
  ${AndIfNot} ${FileExists} "$Dados\arquivo.ini"
    ClearErrors
    CopyFiles /SILENT "$R8\arquivo.ini" "$Dados\arquivo.ini"
    ${If} ${Errors}
      RMDir /r "$R9"
      !insertmacro FALHA "não foi possível copiar $R8\arquivo.ini para $Dados"
    ${EndIf}
    Delete "$R8\arquivo.ini"
    !insertmacro REGISTRA "arquivo.ini de $R8 movido para $Dados"
  ${EndIf}
  ; An example only where none exists: one already configured is never touched.
  ${IfNot} ${FileExists} "$Dados\arquivo.ini"
    SetOutPath "$Dados"
    File "/oname=arquivo.ini" "${EXEMPLO_INI}"
    SetOutPath "$TEMP"
  ${EndIf}

  ; The swap: the installed folder aside (refused while any of its files is in use), the new
  ; one in its place; put back when that fails.
  RMDir /r "$INSTDIR.antigo"
  ${If} ${FileExists} "$INSTDIR\*.*"
    ClearErrors
    Rename "$INSTDIR" "$INSTDIR.antigo"
    ${If} ${Errors}
      RMDir /r "$R9"
      !insertmacro FALHA "um arquivo de $INSTDIR está em uso e não pôde ser trocado"
    ${EndIf}
  ${EndIf}
  ClearErrors
  Rename "$R9" "$INSTDIR"
  ${If} ${Errors}
    Rename "$INSTDIR.antigo" "$INSTDIR"
    RMDir /r "$R9"
    !insertmacro FALHA "não foi possível pôr os arquivos novos em $INSTDIR"
  ${EndIf}
  RMDir /r "$INSTDIR.antigo"
  SetOutPath "$INSTDIR"

  ; Access rules of their own, not inherited: only administrators and the system change the
  ; programs and the settings.
  Push "$INSTDIR"
  Call ProtegePasta
  Push "$Dados"
  Call ProtegePasta

  ; The older install's programs and entries go (its entries also when it was in this very
  ; folder); its logs and anything else of the user stay.
  ${If} $R8 != ""
    ${If} $R8 != "$INSTDIR"
      !insertmacro REMOVE_ARQUIVOS "$R8"
      Delete "$R8\desinstalar.exe"
      RMDir "$R8"
    ${EndIf}
    SetShellVarContext current
    Delete "$SMPROGRAMS\Varelo\Varelo Importador de Pedidos.lnk"
    Delete "$SMPROGRAMS\Varelo\Varelo Exportador de Cadastros.lnk"
    Delete "$SMPROGRAMS\Varelo\Desinstalar.lnk"
    RMDir "$SMPROGRAMS\Varelo"
    SetShellVarContext all
    DeleteRegValue HKCU "${CHAVE_INICIO}" "VareloImportadorAPI"
    DeleteRegKey HKCU "${CHAVE_DESINSTALAR}"
    DeleteRegKey HKCU "Software\Varelo"
    !insertmacro REGISTRA "instalação anterior em $R8 removida"
  ${EndIf}

  CreateDirectory "$SMPROGRAMS\Varelo"
  CreateShortcut "$SMPROGRAMS\Varelo\Varelo Importador de Pedidos.lnk" \
    "$INSTDIR\VareloImportadorAPI.exe"
  CreateShortcut "$SMPROGRAMS\Varelo\Varelo Exportador de Cadastros.lnk" \
    "$INSTDIR\VareloExportadorApi.exe"
  CreateShortcut "$SMPROGRAMS\Varelo\Desinstalar.lnk" "$INSTDIR\desinstalar.exe"

  ; The importer lives in the notification area: it starts with every user's session.
  WriteRegStr HKLM "${CHAVE_INICIO}" "VareloImportadorAPI" '"$INSTDIR\VareloImportadorAPI.exe" --inicio-sessao'

  WriteRegStr HKLM "Software\Varelo" "Pasta" "$INSTDIR"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "DisplayName" "${PRODUTO}"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "DisplayVersion" "${VERSAO}"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "Publisher" "${EMPRESA}"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "DisplayIcon" "$INSTDIR\VareloImportadorAPI.exe"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "UninstallString" '"$INSTDIR\desinstalar.exe"'
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "QuietUninstallString" '"$INSTDIR\desinstalar.exe" /S'
  WriteRegDWORD HKLM "${CHAVE_DESINSTALAR}" "NoModify" 1
  WriteRegDWORD HKLM "${CHAVE_DESINSTALAR}" "NoRepair" 1
  WriteRegDWORD HKLM "${CHAVE_DESINSTALAR}" "EstimatedSize" ${TAMANHO_KB}
  !insertmacro REGISTRA "programas instalados em $INSTDIR"
SectionEnd

; Gives the folder on the stack the rules above, in place of inherited ones, and writes in
; the installation log what Windows reads back.
Function ProtegePasta
  Exch $0
  Push $1
  Push $2
  nsExec::ExecToStack '"$SYSDIR\icacls.exe" "$0" /inheritance:r /grant:r ${REGRAS}'
  Pop $1
  Pop $2
  !insertmacro REGISTRA "regras de acesso de $0: ${REGRAS} (icacls: $1)"
  ${If} $1 != 0
    !insertmacro FALHA "não foi possível proteger $0 (icacls: $1 $2)"
  ${EndIf}
  nsExec::ExecToStack '"$SYSDIR\icacls.exe" "$0"'
  Pop $1
  Pop $2
  !insertmacro REGISTRA "lidas de volta: $2"
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; The finish page's "start": as the logged-in user, not as the administrator installing.
Function IniciaImportador
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\VareloImportadorAPI.exe"'
FunctionEnd

; Registered with delayed automatic start (after the PC's own services, PostgreSQL among them),
; restarted by Windows when it fails, and depending on the PostgreSQL service when the
; database runs on this PC. Its log goes to %ProgramData%\Varelo.
Section /o "Importar pedidos mesmo sem ninguém conectado ao Windows" SecServico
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
  ${Else}
    ; Installed by an earlier version, perhaps from another folder: it runs these programs.
    nsExec::ExecToLog '"$SYSDIR\sc.exe" config ${SERVICO} binPath= "\"$INSTDIR\VareloImportadorAPI.exe\" --servico"'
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
LangString DESC_Servico ${LANG_PORTUGUESEBR} "Um serviço do Windows importa os pedidos mesmo sem ninguém conectado, desde a partida do computador."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgramas} $(DESC_Programas)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecServico} $(DESC_Servico)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  SetShellVarContext all
  StrCpy $Dados "$APPDATA\Varelo"
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_ICONSTOP "O Varelo é instalado para todo o computador: execute o instalador como administrador." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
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
  SetShellVarContext all
  Call un.RemoveServico
  nsExec::Exec 'taskkill /IM VareloImportadorAPI.exe'
  Pop $0
  nsExec::Exec 'taskkill /IM VareloExportadorApi.exe'
  Pop $0
  Sleep 3000
  nsExec::Exec 'taskkill /F /IM VareloImportadorAPI.exe'
  Pop $0
  nsExec::Exec 'taskkill /F /IM VareloExportadorApi.exe'
  Pop $0
  Sleep 1000
  SetOutPath "$TEMP"
  !insertmacro REMOVE_ARQUIVOS "$INSTDIR"
  Delete "$INSTDIR\desinstalar.exe"
  ; Only when empty: anything of the user's stays, as do arquivo.ini and the logs (in the
  ; program data folder and the users' own).
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\Varelo\Varelo Importador de Pedidos.lnk"
  Delete "$SMPROGRAMS\Varelo\Varelo Exportador de Cadastros.lnk"
  Delete "$SMPROGRAMS\Varelo\Desinstalar.lnk"
  RMDir "$SMPROGRAMS\Varelo"
  DeleteRegValue HKLM "${CHAVE_INICIO}" "VareloImportadorAPI"
  DeleteRegKey HKLM "${CHAVE_DESINSTALAR}"
  DeleteRegKey HKLM "Software\Varelo"
SectionEnd
