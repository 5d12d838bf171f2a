// DirectDraw in the stand-in: one object at a time, its surfaces (primary, offscreen, flipping
// chains) and clippers, their lifetimes and the checks of every call. The pixels and the display
// modes are the driver's.

#include <cstdio>

#include "platform/core/core.h"
#include "platform/core/report.h"

namespace stand_in {
namespace {

using namespace ddraw_status;

// The single DirectDraw object. What SetCooperativeLevel stores here steers later calls: the level
// decides whether CreateSurface may build a chain and SetDisplayMode may run, and claim() copies
// the window into each new surface.
struct DirectDraw final : IDirectDraw {
  bool alive;
  HWND window;
  DWORD level;

  ULONG Release() override;
  HRESULT CreateClipper(DWORD flags, IDirectDrawClipper **out, IUnknown *outer) override;
  HRESULT CreateSurface(DDSURFACEDESC *desc, IDirectDrawSurface **out, IUnknown *outer) override;
  HRESULT RestoreDisplayMode() override;
  HRESULT SetCooperativeLevel(HWND handle, DWORD flags) override;
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel) override;
};

// Objects live in these fixed pools and are never allocated: callers get pointers into them, and a
// slot whose alive is false is free to be claimed again.
DirectDraw object;
Surface surfaces[kMaxSurfaces];
Clipper clippers[kMaxClippers];

// Called before a surface's size, format or memory is used, since the driver may have changed them
// since the last call.
void sync(Surface &surface) {
  if (platform_driver.surface_sync != nullptr) platform_driver.surface_sync(surface);
}

// Gives the surface up with what the driver holds for it.
void forget(Surface &surface) {
  // Only a live surface reaches the driver's release, so forgetting a slot twice, or one never
  // created, gives nothing back a second time. The teardown loops rely on this and pass over slots
  // without checking them.
  if (surface.alive) platform_driver.surface_release(surface);
  surface.alive = false;
  surface.memory = nullptr;
  surface.native = nullptr;
}

// Claims a free surface for a role; its size is the driver's to set, but an offscreen one's.
Surface &claim(Surface &surface, SurfaceRole role) {
  // Wipes what the slot's last user left, such as lost, locked, clipper and chain. alive stays
  // false here; CreateSurface sets it once the driver has accepted the surface.
  surface = Surface{};
  surface.role = role;
  surface.window = object.window;
  return surface;
}

}  // namespace

const char *Surface::role_name() const {
  switch (role) {
    case SurfaceRole::kPrimary:
      return "primary";
    case SurfaceRole::kBack:
      return "back";
    default:
      return "offscreen";
  }
}

// No references are counted: the first Release ends the clipper and frees its slot.
ULONG Clipper::Release() {
  trace("Release(clipper%s)", alive ? "" : ", dead");
  alive = false;
  return 0;
}

HRESULT Clipper::SetHWnd(DWORD flags, HWND handle) {
  trace("SetHWnd(0x%x, %s)", flags, window_of(handle) != nullptr ? "window" : "none");
  // The fault switch is asked before the arguments are checked, so a forced failure wins over an
  // invalid handle. Either way the earlier window stays.
  if (fails(Call::kSetHWnd)) return kFailure;
  if (window_of(handle) == nullptr) return kInvalidParams;
  window = handle;
  return DD_OK;
}

// One call ends the surface, as no references are counted. Back buffers handed out by
// GetAttachedSurface end with their front surface.
ULONG Surface::Release() {
  trace("Release(%s%s)", role_name(), alive ? "" : ", dead");
  // A chain goes as a whole with its front surface.
  for (int32_t i = 0; i < chain_length; ++i)
    forget(*chain[i]);
  // Without this, a second Release would walk the old chain again and forget slots that may by
  // then belong to other surfaces.
  chain_length = 0;
  forget(*this);
  return 0;
}

HRESULT Surface::Flip(IDirectDrawSurface *target, DWORD flags) {
  trace("Flip(%s, %s, 0x%x)", role_name(), target != nullptr ? "target" : "null", flags);
  if (fails(Call::kFlip)) return kFailure;
  // Only the front surface of a chain flips, and always to the next buffer: naming a target is
  // refused. These checks come before the loss, so a wrong call on a lost surface gets
  // kInvalidParams.
  if (!primary() || chain_length == 0 || target != nullptr) return kInvalidParams;
  if (lost) return kSurfaceLost;
  return platform_driver.flip != nullptr ? platform_driver.flip(*this) : kNoExclusiveMode;
}

HRESULT Surface::GetAttachedSurface(DDSCAPS *caps, IDirectDrawSurface **out) {
  trace("GetAttachedSurface(%s, 0x%x)", role_name(), caps != nullptr ? caps->dwCaps : 0u);
  if (fails(Call::kGetAttachedSurface)) return kFailure;
  // Only the back buffer bit is looked at; other caps are ignored. A back buffer has no chain of
  // its own, so asking one gives kNotFound. A longer chain still hands out just its first buffer.
  if (chain_length == 0 || caps == nullptr || (caps->dwCaps & DDSCAPS_BACKBUFFER) == 0) {
    return kNotFound;
  }
  if (out == nullptr) return kInvalidParams;
  *out = chain[0];
  return DD_OK;
}

HRESULT Surface::Blt(RECT *destination, IDirectDrawSurface *source_surface, RECT *source_rect,
                     DWORD flags, DDBLTFX *effects) {
  // Both surfaces are brought up to date first, because a null rectangle below stands for the
  // whole surface at its current size.
  sync(*this);
  Surface *source = static_cast<Surface *>(source_surface);
  if (source != nullptr) sync(*source);
  // A null source gets an empty rectangle so that the trace can still print the call before it is
  // refused.
  const RECT whole_source = source != nullptr ? RECT{0, 0, source->width, source->height} : RECT{};
  const RECT d = destination != nullptr ? *destination : RECT{0, 0, width, height};
  const RECT s = source_rect != nullptr ? *source_rect : whole_source;
  trace("Blt(%s, %d, %d, %d, %d, %s, %d, %d, %d, %d, 0x%x, %s)", role_name(), d.left, d.top,
        d.right, d.bottom, source != nullptr ? source->role_name() : "null", s.left, s.top, s.right,
        s.bottom, flags, effects != nullptr ? "effects" : "null");
  if (fails(Call::kBlt)) return kFailure;
  if (source == nullptr) return kInvalidParams;
  if (lost || source->lost) return kSurfaceLost;
  // Right and bottom are exclusive: from a 640x480 source, {0, 0, 640, 480} passes and {600, 0,
  // 641, 480} is refused. The destination need only be non-empty, as it may run off the screen and
  // the driver clips it.
  if (d.right <= d.left || d.bottom <= d.top || s.right <= s.left || s.bottom <= s.top ||
      s.left < 0 || s.top < 0 || s.right > source->width || s.bottom > source->height) {
    return kInvalidParams;
  }
  return platform_driver.blit(*this, *source, d, s);
}

HRESULT Surface::GetPixelFormat(DDPIXELFORMAT *out) {
  trace("GetPixelFormat(%s)", role_name());
  if (fails(Call::kGetPixelFormat)) return kFailure;
  sync(*this);
  // The caller must set dwSize beforehand; the copy then overwrites the whole structure.
  if (out == nullptr || out->dwSize != sizeof(DDPIXELFORMAT)) return kInvalidParams;
  *out = format;
  return DD_OK;
}

HRESULT Surface::Lock(RECT *rect, DDSURFACEDESC *desc, DWORD flags, HANDLE event) {
  trace("Lock(%s, %s, 0x%x, %p)", role_name(), rect != nullptr ? "rect" : "null", flags, event);
  if (fails(Call::kLock)) return kFailure;
  // Must come before the checks: they and the description filled in below read the loss, memory,
  // pitch and size as the driver now has them.
  sync(*this);
  if (lost) return kSurfaceLost;
  // Only whole surfaces are locked, and only those the program may write directly.
  if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC) || rect != nullptr ||
      memory == nullptr) {
    return kInvalidParams;
  }
  if (platform_driver.surface_lock != nullptr) {
    // Asked only once the call is known to be valid. A refusal leaves the caller's description
    // untouched and the surface unlocked.
    const HRESULT status = platform_driver.surface_lock(*this);
    if (status < 0) return status;
  }
  desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_CAPS;
  desc->dwWidth = static_cast<DWORD>(width);
  desc->dwHeight = static_cast<DWORD>(height);
  desc->lPitch = pitch;
  desc->lpSurface = memory;
  desc->ddpfPixelFormat = format;
  locked = true;
  return DD_OK;
}

HRESULT Surface::Restore() {
  trace("Restore(%s)", role_name());
  if (fails(Call::kRestore)) return kFailure;
  sync(*this);
  // The front surface comes first, then its back buffers. On a back buffer or an offscreen surface
  // the list holds that surface alone.
  Surface *restored[1 + kMaxBackBuffers] = {this};
  for (int32_t i = 0; i < chain_length; ++i)
    restored[i + 1] = chain[i];
  for (int32_t i = 0; i <= chain_length; ++i) {
    Surface &surface = *restored[i];
    if (!surface.lost) continue;
    if (platform_driver.surface_restore != nullptr) {
      const HRESULT status = platform_driver.surface_restore(surface);
      // Surfaces restored before the failure stay restored, so a repeated Restore skips them and
      // goes on with those still lost.
      if (status < 0) return status;
    }
    surface.lost = false;
  }
  return DD_OK;
}

HRESULT Surface::SetClipper(IDirectDrawClipper *attached) {
  trace("SetClipper(%s, %s)", role_name(), attached != nullptr ? "clipper" : "null");
  if (fails(Call::kSetClipper)) return kFailure;
  // Null detaches the clipper. The surface only points to it and does not own it.
  clipper = static_cast<Clipper *>(attached);
  return DD_OK;
}

HRESULT Surface::Unlock(void *at) {
  sync(*this);
  trace("Unlock(%s, %s)", role_name(), at != nullptr && at == memory ? "locked memory" : "other");
  // Takes only the address of the surface's memory, as Lock gave it out, and only while locked: a
  // second Unlock is refused.
  if (!locked || at != memory) return kInvalidParams;
  locked = false;
  if (platform_driver.surface_unlock != nullptr) platform_driver.surface_unlock(*this);
  return DD_OK;
}

namespace {

ULONG DirectDraw::Release() {
  trace("Release(ddraw%s)", alive ? "" : ", dead");
  // What the object made goes with it.
  for (Clipper &clipper : clippers)
    clipper.alive = false;
  // Back buffers occupy slots of the same pool, so this loop reaches them directly and the chains
  // need no walk.
  for (Surface &surface : surfaces) {
    surface.chain_length = 0;
    forget(surface);
  }
  alive = false;
  return 0;
}

HRESULT DirectDraw::CreateClipper(DWORD flags, IDirectDrawClipper **out, IUnknown *outer) {
  trace("CreateClipper(0x%x, %s)", flags, outer != nullptr ? "outer" : "null");
  if (fails(Call::kCreateClipper)) return kFailure;
  if (out == nullptr) return kInvalidParams;
  // The first free slot is taken. With all kMaxClippers in use the call fails.
  for (Clipper &clipper : clippers) {
    if (clipper.alive) continue;
    clipper.alive = true;
    clipper.window = nullptr;
    *out = &clipper;
    return DD_OK;
  }
  return kFailure;
}

HRESULT DirectDraw::CreateSurface(DDSURFACEDESC *desc, IDirectDrawSurface **out, IUnknown *outer) {
  // Comes before the trace, which reads the description; a call refused here is neither recorded
  // nor counted by the fault switch.
  if (desc == nullptr || out == nullptr) return kInvalidParams;
  char backs[32] = "";
  // The count means something only when its flag is set, so it is left out of the trace otherwise.
  if ((desc->dwFlags & DDSD_BACKBUFFERCOUNT) != 0) {
    std::snprintf(backs, sizeof backs, ", backs=%u", desc->dwBackBufferCount);
  }
  trace("CreateSurface(size=%s, flags=0x%x, caps=0x%x, %ux%u%s, %s)",
        desc->dwSize == sizeof(DDSURFACEDESC) ? "ok" : "wrong", desc->dwFlags, desc->ddsCaps.dwCaps,
        desc->dwWidth, desc->dwHeight, backs, outer != nullptr ? "outer" : "null");
  if (fails(Call::kCreateSurface)) return kFailure;
  if (desc->dwSize != sizeof(DDSURFACEDESC) || (desc->dwFlags & DDSD_CAPS) == 0) {
    return kInvalidParams;
  }
  const bool primary = (desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) != 0;
  // An offscreen surface must state both width and height; a primary one takes its size from the
  // driver.
  if (!primary && (desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT)) {
    return kInvalidParams;
  }
  for (const Surface &surface : surfaces) {
    if (primary && surface.alive && surface.primary()) return kPrimaryExists;
  }
  int32_t back_buffers = 0;
  // Either bit asks for a flipping chain, which must be primary, state at least one back buffer
  // and have the exclusive level.
  if ((desc->ddsCaps.dwCaps & (DDSCAPS_FLIP | DDSCAPS_COMPLEX)) != 0) {
    const DWORD count = desc->dwBackBufferCount;
    if (!primary || (desc->dwFlags & DDSD_BACKBUFFERCOUNT) == 0 || count == 0) {
      return kInvalidParams;
    }
    if ((level & DDSCL_EXCLUSIVE) == 0) return kNoExclusiveMode;
    const DWORD most =
        platform_driver.max_back_buffers != nullptr ? platform_driver.max_back_buffers() : 0;
    // Without the hook the most is 0, so every chain is refused. The comparison is made on the
    // unsigned count, before it is narrowed to int32.
    if (count > most || count > kMaxBackBuffers) {
      return kOutOfVideoMemory;
    }
    back_buffers = static_cast<int32_t>(count);
  }
  Surface *made[1 + kMaxBackBuffers] = {};
  int32_t found = 0;
  for (Surface &surface : surfaces) {
    // Gathers one slot more than the back buffers: for two, it stops at three. Nothing is claimed
    // until enough are found, so a shortage changes no slot.
    if (!surface.alive && found <= back_buffers) made[found++] = &surface;
  }
  if (found <= back_buffers) return back_buffers > 0 ? kOutOfVideoMemory : kFailure;
  Surface &front = claim(*made[0], primary ? SurfaceRole::kPrimary : SurfaceRole::kOffscreen);
  if (!primary) {
    front.width = static_cast<int32_t>(desc->dwWidth);
    front.height = static_cast<int32_t>(desc->dwHeight);
  }
  for (int32_t i = 1; i <= back_buffers; ++i)
    front.chain[i - 1] = &claim(*made[i], SurfaceRole::kBack);
  for (int32_t i = 0; i <= back_buffers; ++i) {
    const HRESULT status = platform_driver.surface_create(*made[i]);
    if (status < 0) {
      // Undoes the surfaces already made. The refused one is not alive and is not released, since
      // the driver keeps nothing of it.
      for (int32_t j = 0; j < i; ++j)
        forget(*made[j]);
      return status;
    }
    made[i]->alive = true;
  }
  // Set last, so a front surface has a chain only when every buffer in it was created.
  front.chain_length = back_buffers;
  *out = &front;
  return DD_OK;
}

HRESULT DirectDraw::RestoreDisplayMode() {
  trace("RestoreDisplayMode");
  if (platform_driver.restore_display_mode != nullptr) platform_driver.restore_display_mode();
  return DD_OK;
}

HRESULT DirectDraw::SetCooperativeLevel(HWND handle, DWORD flags) {
  trace("SetCooperativeLevel(%s, 0x%x)", window_of(handle) != nullptr ? "window" : "none", flags);
  // The normal level takes no window at all, as on Windows; the exclusive one needs one.
  const bool window_ok =
      window_of(handle) != nullptr || (handle == nullptr && flags == DDSCL_NORMAL);
  if (fails(Call::kSetCooperativeLevel)) return kFailure;
  if (!window_ok) return kInvalidParams;
  if (platform_driver.level_supported != nullptr && !platform_driver.level_supported(flags)) {
    return kNoExclusiveMode;
  }
  // Stored only after every check, so a refused call keeps the earlier window and level. Surfaces
  // already made keep the window they were given.
  window = handle;
  level = flags;
  return DD_OK;
}

HRESULT DirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel) {
  trace("SetDisplayMode(%u, %u, %u)", width, height, bits_per_pixel);
  if (fails(Call::kSetDisplayMode)) return kFailure;
  // The window is looked up again because it may have been destroyed since the level was set.
  if (window_of(window) == nullptr || (level & DDSCL_EXCLUSIVE) == 0) return kNoExclusiveMode;
  if (platform_driver.set_display_mode == nullptr) return kNoExclusiveMode;
  return platform_driver.set_display_mode(window, width, height, bits_per_pixel);
}

}  // namespace

// Does the same teardown as DirectDraw::Release, but leaves no record in the trace.
void reset_direct_draw() {
  object.alive = false;
  for (Surface &surface : surfaces) {
    surface.chain_length = 0;
    forget(surface);
  }
  for (Clipper &clipper : clippers)
    clipper.alive = false;
}

void lose_surfaces() {
  for (Surface &surface : surfaces)
    surface.lost = surface.alive;
}

// Matches the window noted when the surface was made. Back buffers are not marked, as their role
// is not primary.
void lose_primary_surfaces(HWND window) {
  for (Surface &surface : surfaces) {
    if (surface.alive && surface.primary() && surface.window == window) surface.lost = true;
  }
}

int32_t live_objects() {
  int32_t count = object.alive ? 1 : 0;
  for (const Surface &surface : surfaces)
    count += surface.alive ? 1 : 0;
  for (const Clipper &clipper : clippers)
    count += clipper.alive ? 1 : 0;
  return count;
}

// The index is a pool slot, not a place among the live surfaces, so the result may be a dead one;
// out of range gives nullptr.
Surface *surface_at(int32_t index) {
  return index >= 0 && index < kMaxSurfaces ? &surfaces[index] : nullptr;
}

HRESULT WINAPI direct_draw_create(GUID *driver, IDirectDraw **out, IUnknown *outer) {
  trace("DirectDrawCreate(%s, %s)", driver != nullptr ? "guid" : "null",
        outer != nullptr ? "outer" : "null");
  // A second object is refused until the first is released.
  if (fails(Call::kDirectDrawCreate) || object.alive) return kFailure;
  if (out == nullptr) return kInvalidParams;
  if (!platform_driver.display_available()) {
    // The driver says why where it knows; the user hears of it either way.
    if (!refusal_reported()) report_refusal("no display to show windows on");
    return kNoDisplay;
  }
  // The object is reused, so the window and level of its previous life are cleared here.
  object.alive = true;
  object.window = nullptr;
  object.level = 0;
  *out = &object;
  return DD_OK;
}

}  // namespace stand_in
