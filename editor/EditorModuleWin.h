#pragma once

#include <windows.h>

// The module whose resources and window class the editor windows use: the plug-in DLL, handed
// over by its InitDll. Null until then.
HINSTANCE EditorModuleHandle();
// Host thread that loads the module (InitDll); no lock.
void SetEditorModuleHandle(HINSTANCE module);
