// A ddraw.dll that is no DirectDraw: being loaded leaves a mark beside it (NAME.loaded), and it
// offers no display. The end-to-end tests place it where the programs must or must not look for
// DirectDraw.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    char path[MAX_PATH + 8];
    const DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
      lstrcatA(path, ".loaded");
      HANDLE mark = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
      if (mark != INVALID_HANDLE_VALUE) CloseHandle(mark);
    }
  }
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI
    DirectDrawCreate(GUID *, void **object, IUnknown *) {
  if (object != nullptr) *object = nullptr;
  return E_FAIL;
}
