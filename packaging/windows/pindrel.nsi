; The per-user installer of the Windows program: makensis -DVERSION=x.y.z -DBUILD=<folder
; with pindrel.exe and resources\> -DOUTFILE=<setup.exe> pindrel.nsi
; (scripts/package-windows-installer.sh). No administrator rights: everything goes under
; the user's own profile and HKEY_CURRENT_USER. /S installs and uninstalls silently.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Win\COM.nsh
!include Win\Propkey.nsh

!define PRODUCT "Pindrel"
!define PUBLISHER "The Pindrel developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pindrel"
; The value the program's own 开机自启 writes (src/core/os/autostart_win.h).
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_NAME "Pindrel"
; The shortcut's AppUserModelID, which Windows' notifications and taskbar group by.
!define AUMID "Pindrel.Pindrel"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Pindrel"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${BUILD}\resources\pindrel.ico"
!define MUI_UNICON "${BUILD}\resources\pindrel.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\pindrel.exe"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Sets the AppUserModelID of the shortcut at $0.
Function SetShortcutAppId
  !insertmacro ComHlpr_CreateInProcInstance ${CLSID_ShellLink} ${IID_IShellLink} r1 ""
  ${If} $1 P<> 0
    ${IUnknown::QueryInterface} $1 '("${IID_IPersistFile}",.r2)'
    ${If} $2 P<> 0
      ${IPersistFile::Load} $2 '("$0",${STGM_READWRITE}).r3'
      ${IUnknown::QueryInterface} $1 '("${IID_IPropertyStore}",.r4)'
      ${If} $3 = 0
      ${AndIf} $4 P<> 0
        System::Call '*${SYSSTRUCT_PROPERTYKEY}(${PKEY_AppUserModel_ID})p.r5'
        System::Call '*(&w${NSIS_MAX_STRLEN} "${AUMID}")p.r6'
        System::Call '*${SYSSTRUCT_PROPVARIANT}(${VT_LPWSTR},,p r6)p.r7'
        ${IPropertyStore::SetValue} $4 '($5,$7)'
        ${IPropertyStore::Commit} $4 ""
        System::Free $5
        System::Free $6
        System::Free $7
        ${IPersistFile::Save} $2 '("$0",1)'
      ${EndIf}
      ${If} $4 P<> 0
        ${IUnknown::Release} $4 ""
      ${EndIf}
      ${IUnknown::Release} $2 ""
    ${EndIf}
    ${IUnknown::Release} $1 ""
  ${EndIf}
FunctionEnd

Section "Pindrel" SecProgram
  SectionIn RO
  SetShellVarContext current
  ; A running Pindrel saves everything and ends before its files are replaced. The new
  ; build asks: an older program in this folder may not know the request.
  InitPluginsDir
  SetOutPath "$PLUGINSDIR"
  File "${BUILD}\pindrel.exe"
  nsExec::Exec '"$PLUGINSDIR\pindrel.exe" --quit'
  Pop $0
  Delete "$PLUGINSDIR\pindrel.exe"

  SetOutPath "$INSTDIR"
  File "${BUILD}\pindrel.exe"
  SetOutPath "$INSTDIR\resources"
  File "${BUILD}\resources\pindrel.ico"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Pindrel.lnk" "$INSTDIR\pindrel.exe" "" "$INSTDIR\pindrel.exe" 0
  StrCpy $0 "$SMPROGRAMS\Pindrel.lnk"
  Call SetShortcutAppId

  ; An earlier start with Windows names this folder's program from now on.
  ReadRegStr $0 HKCU "${RUN_KEY}" "${RUN_NAME}"
  ${If} $0 != ""
    WriteRegStr HKCU "${RUN_KEY}" "${RUN_NAME}" '"$INSTDIR\pindrel.exe"'
  ${EndIf}

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\pindrel.exe",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "Start with Windows" SecAutostart
  WriteRegStr HKCU "${RUN_KEY}" "${RUN_NAME}" '"$INSTDIR\pindrel.exe"'
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  nsExec::Exec '"$INSTDIR\pindrel.exe" --quit'
  Pop $0
  Delete "$INSTDIR\pindrel.exe"
  Delete "$INSTDIR\resources\pindrel.ico"
  RMDir "$INSTDIR\resources"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Pindrel.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "${RUN_NAME}"
  ; What the program can make again, pictures of the notes' text among it.
  RMDir /r "$LOCALAPPDATA\Pindrel\cache"
  RMDir "$LOCALAPPDATA\Pindrel"
  ; The notes and settings stay unless the user says otherwise; a silent uninstall keeps
  ; them.
  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON1 \
    "Keep your notes and settings ($APPDATA\Pindrel)?$\n$\nChoose No to delete them too." \
    /SD IDYES IDYES keep
  RMDir /r "$APPDATA\Pindrel"
keep:
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
