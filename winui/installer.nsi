; The Windows installer: a per-user install that needs no administrator, with Start menu
; entries, an uninstaller in the system's list of programs, "Open with" for .pkg files (and the
; default for them where no other program claims the type) and, as an option, both programs on
; the user's PATH. Built by scripts/package.sh windows:
;   makensis -DVERSION=1.0.0 -DFILES=<folder with the programs> -DOUTFILE=<setup.exe> installer.nsi
; Silent use: `setup.exe /S [/PATH] [/D=folder]`, `uninstall.exe /S`.
Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include Sections.nsh

!ifndef VERSION | FILES | OUTFILE
  !error "VERSION, FILES and OUTFILE must be defined"
!endif

!define APP Dorvane
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Dorvane"
!define PROGID "Dorvane.pkg"
!define CLASSES "Software\Classes"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${APP} ${VERSION}"

!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\dorvane.exe"
!insertmacro MUI_PAGE_COMPONENTS
; A folder is checked as it is left, so that the user can pick another.
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The first language is the one shown where the system's is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

LangString NameProgram ${LANG_ENGLISH} "Dorvane (required)"
LangString NameProgram ${LANG_RUSSIAN} "Dorvane (обязательно)"
LangString NameShortcuts ${LANG_ENGLISH} "Start menu entries"
LangString NameShortcuts ${LANG_RUSSIAN} "Ярлыки в меню «Пуск»"
LangString NameOpen ${LANG_ENGLISH} "Open .pkg files"
LangString NameOpen ${LANG_RUSSIAN} "Открывать файлы .pkg"
LangString NamePath ${LANG_ENGLISH} "Add to PATH"
LangString NamePath ${LANG_RUSSIAN} "Добавить в PATH"
LangString AboutProgram ${LANG_ENGLISH} "The window program, the command line and zemt.dll."
LangString AboutProgram ${LANG_RUSSIAN} "Оконная программа, командная строка и zemt.dll."
LangString AboutShortcuts ${LANG_ENGLISH} "Dorvane and its uninstaller in the Start menu."
LangString AboutShortcuts ${LANG_RUSSIAN} "Dorvane и его удаление в меню «Пуск»."
LangString AboutOpen ${LANG_ENGLISH} "Dorvane in the Open with list of .pkg files, and their default program if they have none."
LangString AboutOpen ${LANG_RUSSIAN} "Dorvane в списке «Открыть с помощью» для файлов .pkg и программа для них по умолчанию, если другой нет."
LangString AboutPath ${LANG_ENGLISH} "Puts dorvane and dorvane-cli on the PATH, so that a console runs them by name."
LangString AboutPath ${LANG_RUSSIAN} "Добавляет dorvane и dorvane-cli в PATH, чтобы консоль запускала их по имени."
LangString PathTooLong ${LANG_ENGLISH} "PATH is too long to change safely; add $INSTDIR to it yourself."
LangString PathTooLong ${LANG_RUSSIAN} "PATH слишком длинный, чтобы изменить его без риска; добавьте $INSTDIR сами."
LangString PathHasSeparator ${LANG_ENGLISH} "The folder's name holds ';', which PATH separates entries with; add it to PATH yourself."
LangString PathHasSeparator ${LANG_RUSSIAN} "В имени папки есть «;», которой PATH разделяет записи; добавьте её в PATH сами."
LangString FolderHasUninstaller ${LANG_ENGLISH} "$INSTDIR already holds an uninstall.exe of another program's, which installing here would replace. Choose another folder."
LangString FolderHasUninstaller ${LANG_RUSSIAN} "В папке $INSTDIR уже есть uninstall.exe другой программы, и установка заменила бы его. Выберите другую папку."
LangString Uninstall ${LANG_ENGLISH} "Uninstall Dorvane"
LangString Uninstall ${LANG_RUSSIAN} "Удалить Dorvane"
LangString OpenVerb ${LANG_ENGLISH} "Open with Dorvane"
LangString OpenVerb ${LANG_RUSSIAN} "Открыть в Dorvane"
LangString ArchiveType ${LANG_ENGLISH} "Game archive"
LangString ArchiveType ${LANG_RUSSIAN} "Архив игры"

; Tells Explorer that file types changed, and running programs that the environment did.
!macro TellTheShell
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!macroend
!macro TellEnvironment
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
!macroend

; The user's PATH into $0: empty where there is none, "?" where there is one too long for NSIS's
; strings (ReadRegStr then gives nothing at all, which must never be taken for an empty PATH).
!macro ReadPath
  ClearErrors
  ReadRegStr $0 HKCU "Environment" "Path"
  ${If} ${Errors}
    StrCpy $0 ""
    StrCpy $R8 0
    ${Do}
      EnumRegValue $R7 HKCU "Environment" $R8
      ${If} $R7 == ""
        ${Break}
      ${EndIf}
      ${If} $R7 == "Path" ; without regard to case, as the registry names values
        StrCpy $0 "?"
        ${Break}
      ${EndIf}
      IntOp $R8 $R8 + 1
    ${Loop}
  ${EndIf}
!macroend

Section "!$(NameProgram)" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${FILES}\dorvane.exe"
  File "${FILES}\dorvane-cli.exe"
  File "${FILES}\zemt.dll"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Dorvane maintainers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\dorvane.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "$(NameShortcuts)" SecShortcuts
  CreateDirectory "$SMPROGRAMS\${APP}"
  CreateShortcut "$SMPROGRAMS\${APP}\${APP}.lnk" "$INSTDIR\dorvane.exe"
  CreateShortcut "$SMPROGRAMS\${APP}\$(Uninstall).lnk" "$INSTDIR\uninstall.exe"
SectionEnd

Section "$(NameOpen)" SecOpen
  WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "$(ArchiveType)"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" '"$INSTDIR\dorvane.exe",0'
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open" "" "$(OpenVerb)"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\dorvane.exe" "%1"'
  WriteRegStr HKCU "${CLASSES}\.pkg\OpenWithProgids" "${PROGID}" ""
  WriteRegStr HKCU "${CLASSES}\Applications\dorvane.exe\shell\open\command" "" '"$INSTDIR\dorvane.exe" "%1"'
  WriteRegStr HKCU "${CLASSES}\Applications\dorvane.exe\SupportedTypes" ".pkg" ""
  ; The default only where nothing claims the type: not the user's classes, not the machine's
  ; (asked apart, as not every system merges them into one view), not a choice the user made
  ; in Explorer. Another program's association is never taken over.
  ReadRegStr $0 HKCU "${CLASSES}\.pkg" ""
  ReadRegStr $1 HKCR ".pkg" ""
  ReadRegStr $2 HKCU "Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\.pkg\UserChoice" "ProgId"
  ${If} "$0$1$2" == ""
    WriteRegStr HKCU "${CLASSES}\.pkg" "" "${PROGID}"
  ${EndIf}
  !insertmacro TellTheShell
SectionEnd

Section /o "$(NamePath)" SecPath
  ; NSIS strings hold NSIS_MAX_STRLEN - 1 characters: a PATH that long may have come back cut
  ; short, and writing it back would lose the rest, so it is left for the user to change.
  IntOp $3 ${NSIS_MAX_STRLEN} - 1
  !insertmacro ReadPath
  ${If} $0 == "?"
    DetailPrint "$(PathTooLong)"
    Return
  ${EndIf}
  StrLen $1 $0
  ${If} $1 >= $3
    DetailPrint "$(PathTooLong)"
    Return
  ${EndIf}
  ; A folder with ';' in its name would be read as two entries of PATH, and the uninstall
  ; would take away entries of the user's that match either part.
  ${WordReplace} "$INSTDIR" ";" "" "+" $4
  ${If} $4 != $INSTDIR
    DetailPrint "$(PathHasSeparator)"
    Return
  ${EndIf}
  ; Already there in any case of its letters (the user's own entry, or a re-install's): left
  ; as it is, and not marked ours, so that the uninstall never takes the user's entry away.
  StrCpy $2 $0
  ${If} $0 == ""
    StrCpy $0 "$INSTDIR"
  ${Else}
    ${WordAdd} "$0" ";" "+$INSTDIR" $0
  ${EndIf}
  ${If} $0 S== $2
    Return
  ${EndIf}
  StrLen $1 $0
  ${If} $1 >= $3
    DetailPrint "$(PathTooLong)"
    Return
  ${EndIf}
  WriteRegExpandStr HKCU "Environment" "Path" "$0"
  ; The folder itself, not a flag: a later install into another folder leaves this mark, and
  ; that folder's uninstall must not take it for its own.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "AddedToPath" "$INSTDIR"
  !insertmacro TellEnvironment
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "$(AboutProgram)"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecShortcuts} "$(AboutShortcuts)"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecOpen} "$(AboutOpen)"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecPath} "$(AboutPath)"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  SetShellVarContext current
  ; /PATH picks the optional PATH entry, for silent installs.
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PATH" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecPath}
  ${EndIf}
  ; A silent install has no folder page to check at; /D= has set the folder already. Abort here
  ; ends the installer, with status 2.
  ${If} ${Silent}
    Call CheckFolder
  ${EndIf}
FunctionEnd

; Our uninstaller's name is a common one: another program's uninstall.exe in the chosen folder
; would be overwritten by the install and deleted by the uninstall. Only the folder of our own
; registered install may hold one.
Function CheckFolder
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != $INSTDIR ; without regard to case, as paths are named
      MessageBox MB_ICONSTOP|MB_OK "$(FolderHasUninstaller)" /SD IDOK
      Abort
    ${EndIf}
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

; Only what the installer wrote is removed: the folder itself only if nothing else is left in it,
; so that an install into a folder of the user's own never takes their files with it.
Section "Uninstall"
  Delete "$INSTDIR\dorvane.exe"
  Delete "$INSTDIR\dorvane-cli.exe"
  Delete "$INSTDIR\zemt.dll"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  ; Only the entry this folder's install added (the comparison ignores case, as paths do).
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "AddedToPath"
  ${If} $1 == $INSTDIR
    ; Left as it is when it may have come back cut short (see the install's PATH section).
    IntOp $3 ${NSIS_MAX_STRLEN} - 1
    !insertmacro ReadPath
    StrLen $2 $0
    ${If} $0 != "?"
    ${AndIf} $2 < $3
      ${WordAdd} "$0" ";" "-$INSTDIR" $0
      ${If} $0 == ""
        DeleteRegValue HKCU "Environment" "Path"
      ${Else}
        WriteRegExpandStr HKCU "Environment" "Path" "$0"
      ${EndIf}
      DeleteRegValue HKCU "${UNINSTALL_KEY}" "AddedToPath"
      !insertmacro TellEnvironment
    ${EndIf}
  ${EndIf}

  ; A later install into another folder took over the Start menu entries, the file types and
  ; the system's list: they lead to that copy, and stay with it.
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $1 != ""
  ${AndIf} $1 != $INSTDIR
    Return
  ${EndIf}

  Delete "$SMPROGRAMS\${APP}\${APP}.lnk"
  ; Named in the language of the install, which may not be the uninstaller's.
  Delete "$SMPROGRAMS\${APP}\Uninstall Dorvane.lnk"
  Delete "$SMPROGRAMS\${APP}\Удалить Dorvane.lnk"
  RMDir "$SMPROGRAMS\${APP}"

  ReadRegStr $0 HKCU "${CLASSES}\.pkg" ""
  ${If} $0 == "${PROGID}"
    DeleteRegValue HKCU "${CLASSES}\.pkg" ""
  ${EndIf}
  DeleteRegValue HKCU "${CLASSES}\.pkg\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKCU "${CLASSES}\.pkg\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "${CLASSES}\.pkg"
  DeleteRegKey HKCU "${CLASSES}\${PROGID}"
  DeleteRegKey HKCU "${CLASSES}\Applications\dorvane.exe"
  !insertmacro TellTheShell

  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The parents, where we made them (a fresh profile may lack them); never if anything is in them.
  DeleteRegKey /ifempty HKCU "${CLASSES}\Applications"
  DeleteRegKey /ifempty HKCU "${CLASSES}"
  DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
SectionEnd
