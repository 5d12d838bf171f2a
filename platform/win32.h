#pragma once

// The one header through which present/, demo/, pace/ and programs/ reach the platform. On
// Windows it is the system's own; elsewhere it declares, in the same names and shapes, exactly
// the subset our code calls, implemented by the stand-in's core (platform/core) over the one
// driver a program links: platform/sdl, platform/headless, platform/web or platform/null (see
// docs/platform.md).

#if defined(_WIN32)

#include <ddraw.h>
#include <windows.h>

#else

#include <cstdint>

// Scalar types, sized as on 32-bit Windows where that matters to a value; the pointer-sized
// message parameters follow the pointer size here.
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef unsigned int UINT;
typedef int BOOL;
typedef uint16_t ATOM;
typedef int32_t HRESULT;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uintptr_t UINT_PTR;
typedef const char *LPCSTR;
typedef void *HANDLE;

#define WINAPI
#define CALLBACK

#define FALSE 0
#define TRUE 1

// Handles are distinct opaque pointer types, as on Windows, so that one cannot pass for another.
typedef struct HWND__ *HWND;
typedef struct HMENU__ *HMENU;
typedef struct HINSTANCE__ *HINSTANCE;
typedef HINSTANCE HMODULE;
typedef struct HICON__ *HICON;
typedef struct HCURSOR__ *HCURSOR;
typedef struct HBRUSH__ *HBRUSH;
typedef struct HDC__ *HDC;

typedef intptr_t(WINAPI *FARPROC)();
typedef LRESULT(CALLBACK *WNDPROC)(HWND, UINT, WPARAM, LPARAM);

struct RECT {
  LONG left, top, right, bottom;
};

struct POINT {
  LONG x, y;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

// Window and class styles, window placement, menus and the message queue.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define WS_OVERLAPPEDWINDOW 0x00CF0000L
#define WS_POPUP 0x80000000L
#define WS_VISIBLE 0x10000000L
#define GWL_STYLE (-16)
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SW_SHOWNORMAL 1
#define SW_RESTORE 9
#define SWP_NOZORDER 0x0004
#define SWP_FRAMECHANGED 0x0020
#define MF_STRING 0x00000000L
#define PM_REMOVE 0x0001
#define IDC_ARROW (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32512)))

#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_CONTEXTMENU 0x007B
#define WM_SYSCOMMAND 0x0112
// WM_SETCURSOR's lParam low word: where the pointer is (the client area).
#define HTCLIENT 1

// Input. Keys: wParam the virtual key; lParam bit 29 with Alt held, bit 30 when the key was
// already down (a repeat), bit 31 on its release. WM_CHAR: wParam one UTF-16 code unit (the
// stand-in's windows take characters as a Unicode window does). Mouse: lParam the client-area
// position, x in the low 16 bits and y in the high 16, each signed; wParam the MK_* buttons
// held; WM_MOUSEWHEEL's high word of wParam the signed turn in WHEEL_DELTA steps per notch and
// its lParam the position on the screen. WM_CONTEXTMENU: wParam the window, lParam the screen
// position (-1 for the keyboard's).
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MOUSEWHEEL 0x020A
#define WHEEL_DELTA 120
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F10 0x79
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
// The punctuation keys, by their place as on the US layout: ; = , - . / ` [ \ ] ' and the ISO
// key right of the left Shift.
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE
#define VK_OEM_102 0xE2

// System commands (WM_SYSCOMMAND's wParam, low four bits aside).
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120

#define SPI_GETSCREENSAVEACTIVE 0x0010
#define SPI_SETSCREENSAVEACTIVE 0x0011

// Only the program's own folder and the system folder are searched, never the current one.
// Systems from before these flags refuse them with ERROR_INVALID_PARAMETER.
#define LOAD_LIBRARY_SEARCH_APPLICATION_DIR 0x00000200
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
// A library named by its full path finds its own imports from its folder onwards.
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define MAX_PATH 260
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_INVALID_PARAMETER 87L

// The high-resolution counter; only the 64-bit count is used.
union LARGE_INTEGER {
  int64_t QuadPart;
};
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER *count);
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER *frequency);
// Asks for the system timer's resolution in milliseconds, which Sleep wakes to.
typedef UINT MMRESULT;
MMRESULT WINAPI timeBeginPeriod(UINT milliseconds);

// A message for the user with an OK button: the usage, or what was wrong with the command line.
#define MB_OK 0x00000000L
#define MB_ICONERROR 0x00000010L
#define MB_ICONINFORMATION 0x00000040L
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

HMODULE WINAPI LoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags);
// The calling thread's last error code, as the failing call left it.
DWORD WINAPI GetLastError(void);
// Writes the system folder's path and gives its length; when it does not fit in size bytes,
// writes nothing and gives the size needed, NUL included; 0 on failure.
UINT WINAPI GetSystemDirectoryA(char *buffer, UINT size);
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);
BOOL WINAPI FreeLibrary(HMODULE module);
HMODULE WINAPI GetModuleHandleA(LPCSTR name);
void WINAPI Sleep(DWORD milliseconds);
[[noreturn]] void WINAPI ExitProcess(UINT status);
// Milliseconds since the system started; wraps to 0 after about 49.7 days.
DWORD WINAPI GetTickCount(void);

HICON WINAPI LoadIconA(HINSTANCE module, LPCSTR name);
HCURSOR WINAPI LoadCursorA(HINSTANCE module, LPCSTR name);
HCURSOR WINAPI SetCursor(HCURSOR cursor);
ATOM WINAPI RegisterClassA(const WNDCLASSA *window_class);
HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR caption, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, void *param);
BOOL WINAPI ShowWindow(HWND window, int show);
BOOL WINAPI DestroyWindow(HWND window);
BOOL WINAPI AdjustWindowRect(RECT *rect, DWORD style, BOOL menu);
int WINAPI GetSystemMetrics(int index);
HMENU WINAPI GetSystemMenu(HWND window, BOOL revert);
BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
// The caption, UTF-8 in the stand-in (Windows' own takes the code page's bytes).
BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text);
// Only GWL_STYLE: the new style takes effect with the next SetWindowPos.
LONG WINAPI SetWindowLongA(HWND window, int index, LONG value);
BOOL WINAPI SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height,
                         UINT flags);
BOOL WINAPI GetClientRect(HWND window, RECT *rect);
BOOL WINAPI ClientToScreen(HWND window, POINT *point);
BOOL WINAPI PeekMessageA(MSG *message, HWND window, UINT first, UINT last, UINT remove);
BOOL WINAPI WaitMessage(void);
BOOL WINAPI TranslateMessage(const MSG *message);
LRESULT WINAPI DispatchMessageA(const MSG *message);
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
BOOL WINAPI SystemParametersInfoA(UINT action, UINT param, void *data, UINT profile);

// The display's refresh, asked of a window's device context: GetDeviceCaps(VREFRESH) gives it in
// hertz, 0 or 1 where it is not known (Windows' "the hardware's default").
#define VREFRESH 116
HDC WINAPI GetDC(HWND window);
int WINAPI ReleaseDC(HWND window, HDC context);
int WINAPI GetDeviceCaps(HDC context, int index);

// DirectDraw, first versions of the interfaces, with only the members and methods we use.

struct GUID;

struct DDSCAPS {
  DWORD dwCaps;
};

// Laid out as on Windows (32 bytes): dwSize says so.
struct DDPIXELFORMAT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwFourCC;
  DWORD dwRGBBitCount;
  DWORD dwRBitMask;
  DWORD dwGBitMask;
  DWORD dwBBitMask;
  DWORD dwRGBAlphaBitMask;
};

// Not the Windows layout: only the members we fill or read. dwSize is its own size here.
struct DDSURFACEDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  LONG lPitch;
  DWORD dwBackBufferCount;
  void *lpSurface;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS ddsCaps;
};

struct DDBLTFX;

#define DD_OK 0
// A rectangle the blit refuses, such as a destination that runs off the screen.
#define DDERR_INVALIDRECT (static_cast<HRESULT>(0x88760096u))

#define DDSCL_FULLSCREEN 0x00000001L
#define DDSCL_NORMAL 0x00000008L
#define DDSCL_EXCLUSIVE 0x00000010L

#define DDSD_CAPS 0x00000001L
#define DDSD_HEIGHT 0x00000002L
#define DDSD_WIDTH 0x00000004L
#define DDSD_BACKBUFFERCOUNT 0x00000020L

#define DDSCAPS_BACKBUFFER 0x00000004L
#define DDSCAPS_COMPLEX 0x00000008L
#define DDSCAPS_FLIP 0x00000010L
#define DDSCAPS_OFFSCREENPLAIN 0x00000040L
#define DDSCAPS_PRIMARYSURFACE 0x00000200L
#define DDSCAPS_VIDEOMEMORY 0x00004000L

#define DDPF_RGB 0x00000040L

#define DDLOCK_WAIT 0x00000001L
#define DDBLT_WAIT 0x01000000L
#define DDFLIP_NOVSYNC 0x00000008L
#define DDFLIP_DONOTWAIT 0x00000020L

struct IUnknown {
  virtual ULONG Release() = 0;
};

struct IDirectDrawClipper : IUnknown {
  virtual HRESULT SetHWnd(DWORD flags, HWND window) = 0;
};

struct IDirectDrawSurface : IUnknown {
  virtual HRESULT Blt(RECT *destination, IDirectDrawSurface *source, RECT *source_rect, DWORD flags,
                      DDBLTFX *effects) = 0;
  virtual HRESULT Flip(IDirectDrawSurface *target, DWORD flags) = 0;
  virtual HRESULT GetAttachedSurface(DDSCAPS *caps, IDirectDrawSurface **surface) = 0;
  virtual HRESULT GetPixelFormat(DDPIXELFORMAT *format) = 0;
  virtual HRESULT Lock(RECT *rect, DDSURFACEDESC *desc, DWORD flags, HANDLE event) = 0;
  virtual HRESULT Restore() = 0;
  virtual HRESULT SetClipper(IDirectDrawClipper *clipper) = 0;
  virtual HRESULT Unlock(void *surface) = 0;
};

struct IDirectDraw : IUnknown {
  virtual HRESULT CreateClipper(DWORD flags, IDirectDrawClipper **clipper, IUnknown *outer) = 0;
  virtual HRESULT CreateSurface(DDSURFACEDESC *desc, IDirectDrawSurface **surface,
                                IUnknown *outer) = 0;
  virtual HRESULT RestoreDisplayMode() = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel) = 0;
};

#endif
