#pragma once

// What the stand-in's core offers its drivers: the objects it keeps, and the few ways a driver
// feeds the core (messages from native events, paints, lost surfaces).

#include "platform/core/driver.h"
#include "platform/ddraw_status.h"

namespace stand_in {

struct Clipper final : IDirectDrawClipper {
  bool alive;
  HWND window;

  ULONG Release() override;
  HRESULT SetHWnd(DWORD flags, HWND handle) override;
};

struct Surface final : IDirectDrawSurface {
  bool alive, lost, locked;
  SurfaceRole role;
  Surface *chain[kMaxBackBuffers];  // a flipping chain's back buffers, on its front surface
  int32_t chain_length;
  int32_t width, height, pitch;
  DDPIXELFORMAT format;
  uint8_t *memory;  // what Lock hands out; nullptr where the program cannot write directly
  Clipper *clipper;
  HWND window;   // the DirectDraw object's window when the surface was made
  void *native;  // the driver's own

  bool primary() const { return role == SurfaceRole::kPrimary; }
  const char *role_name() const;

  ULONG Release() override;
  HRESULT Blt(RECT *destination, IDirectDrawSurface *source, RECT *source_rect, DWORD flags,
              DDBLTFX *effects) override;
  HRESULT Flip(IDirectDrawSurface *target, DWORD flags) override;
  HRESULT GetAttachedSurface(DDSCAPS *caps, IDirectDrawSurface **surface) override;
  HRESULT GetPixelFormat(DDPIXELFORMAT *format) override;
  HRESULT Lock(RECT *rect, DDSURFACEDESC *desc, DWORD flags, HANDLE event) override;
  HRESULT Restore() override;
  HRESULT SetClipper(IDirectDrawClipper *clipper) override;
  HRESULT Unlock(void *surface) override;
};

constexpr int kMaxWindows = 8, kMaxSurfaces = 8, kMaxClippers = 4;

// Forgets every window, class, message and DirectDraw object.
void reset();
void reset_windows();
void reset_direct_draw();

// The program's own module handle, as GetModuleHandleA(nullptr) gives it.
HMODULE program_module();

// A 64-bit result of window arithmetic brought into LONG's range: positions and sizes near the
// ends of int32 saturate rather than wrap.
LONG clamped(int64_t value);
// The window's outer rectangle less the frame that frame(style) adds, in screen coordinates:
// the client area where the driver keeps no other.
RECT default_client_area(const Window &window);

// The window behind a handle, or nullptr for none or a destroyed one; and the other way.
Window *window_of(HWND handle);
HWND handle_of(const Window *window);
// The newest window that exists: the one a message for "the program's window" goes to.
Window *program_window();
// The window a native window belongs to, found by the driver's pointer.
Window *window_with_native(const void *native);

// Queues a message. window nullptr: for the program's window, whichever that is when the
// message is read. for_thread: for no window (a pump filtered on a window leaves it). wait: the
// number of times the queue must come up empty before the message can be seen. A WM_MOUSEMOVE
// right after another for the same window with the same buttons held replaces it. False when
// the queue is full: the message is dropped, so a driver posts only while there is room().
bool post(HWND window, UINT message, WPARAM wparam, LPARAM lparam, bool for_thread = false,
          int32_t wait = 0);
int32_t queued();
// The messages that can still be queued.
int32_t room();
// Whether a message of this kind waits for the window.
bool is_queued(HWND window, UINT message);
// Calls the window's procedure at once, as SendMessage would.
LRESULT send(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The window's client area must be painted again: a WM_PAINT comes once the queue is empty.
void invalidate(Window &window);

// Whether SetCursor last took no cursor.
bool cursor_hidden();

// Marks surfaces lost (a mode change, a resized window): every live one, or the primary
// surfaces of one window.
void lose_surfaces();
void lose_primary_surfaces(HWND window);
// The live DirectDraw objects (the object, surfaces, clippers), and the surfaces by index.
int32_t live_objects();
Surface *surface_at(int32_t index);

// Records a call for the driver's trace, printf style.
void trace(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Whether the driver's fault switch makes this call fail.
bool fails(Call call);

}  // namespace stand_in
