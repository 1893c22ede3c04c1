; The Windows installer of Tidewell: the VST3 bundle into the system's VST3 folder, where hosts
; look for it; the licence and the uninstaller into the program folder; the uninstaller in the
; system's list of programs. Silent with /S, installer and uninstaller alike. The uninstaller
; removes exactly what the installer put in place, and the VST3 folder only if the installer
; made it and it is empty again.
; Built by the build's tidewell_installer target, from its folder WORK (InstallerFiles.cmake):
;   makensis -NOCD -DVERSION=x.y.z -DURL=... -DWORK=... -DOUTFILE=... Tidewell.nsi
Unicode true
Target amd64-unicode
ManifestSupportedOS all
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "${WORK}/bundle-size.nsh"
!include "LogicLib.nsh"

!define PRODUCT "Tidewell"
!define PUBLISHER "Quenmark"
!define BUNDLE_DIR "$COMMONFILES64\VST3\Tidewell.vst3"
!define VST3_DIR "$COMMONFILES64\VST3"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tidewell"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "GPL-3.0-or-later"

!define MUI_ABORTWARNING
; The GPL asks for no acceptance: the licence page informs and goes on.
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Tidewell is free software under the GNU General Public License, version 3 or later. You need not accept the licence to use it; it sets the terms for copying and changing it."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${WORK}/LICENSE.txt"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetShellVarContext all
    SetRegView 64
FunctionEnd

Function un.onInit
    SetShellVarContext all
    SetRegView 64
FunctionEnd

Section "Tidewell"
    ; Whether this installer makes the VST3 folder; an earlier install's answer stands.
    ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "MadeVst3Folder"
    ${If} $0 != 1
        StrCpy $0 0
        ${IfNot} ${FileExists} "${VST3_DIR}\*.*"
            StrCpy $0 1
        ${EndIf}
    ${EndIf}

    !include "${WORK}/bundle-install.nsh"

    SetOutPath "$INSTDIR"
    File "${WORK}/LICENSE.txt"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${URL}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${BUNDLE_KIB}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "MadeVst3Folder" $0
SectionEnd

Section "Uninstall"
    !include "${WORK}/bundle-uninstall.nsh"
    ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "MadeVst3Folder"
    ${If} $0 == 1
        RMDir "${VST3_DIR}"
    ${EndIf}

    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
