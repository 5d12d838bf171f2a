// The SDL driver's offscreen surface over SDL's dummy video: shown whole and unscaled, its pixels
// are the window's own surface, so the program converts straight into the memory shown; scaled,
// they go back to the surface's own memory unharmed, and a zoom by a whole factor repeats each
// pixel exactly.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>

#include "platform/core/core.h"
#include "tests/sdl/dummy_video.h"

namespace {

using DirectDrawCreateProc = HRESULT(WINAPI *)(GUID *, IDirectDraw **, IUnknown *);

constexpr int kWidth = 64, kHeight = 48;

uint32_t pattern(int x, int y) {
  return static_cast<uint32_t>(x * 0x010203 + y * 0x030201) & 0xFFFFFFu;
}

uint32_t pixel_at(const SDL_Surface *surface, int x, int y) {
  uint32_t pixel;
  std::memcpy(&pixel, static_cast<const uint8_t *>(surface->pixels) + y * surface->pitch + x * 4,
              4);
  return pixel & 0xFFFFFFu;
}

class Shown : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { start_dummy_video("shown"); }
  void SetUp() override {
    window_ = CreateWindowExA(0, "shown", "shown", WS_POPUP, 0, 0, kWidth, kHeight, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_SHOWNORMAL);
    native_ = static_cast<SDL_Window *>(stand_in::window_of(window_)->native);
    const HMODULE library = LoadLibraryExA("ddraw.dll", nullptr, 0);
    const auto create = reinterpret_cast<DirectDrawCreateProc>(
        reinterpret_cast<void (*)()>(GetProcAddress(library, "DirectDrawCreate")));
    ASSERT_NE(create, nullptr);
    ASSERT_EQ(create(nullptr, &ddraw_, nullptr), DD_OK);
    ASSERT_EQ(ddraw_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    ASSERT_EQ(ddraw_->CreateSurface(&desc, &primary_, nullptr), DD_OK);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = kWidth;
    desc.dwHeight = kHeight;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    ASSERT_EQ(ddraw_->CreateSurface(&desc, &offscreen_, nullptr), DD_OK);
  }
  void TearDown() override {
    if (ddraw_ != nullptr) ddraw_->Release();
    DestroyWindow(window_);
  }

  // The pattern written through Lock; where it was written.
  void *draw() {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    EXPECT_EQ(offscreen_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    auto *memory = static_cast<uint8_t *>(desc.lpSurface);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t pixel = pattern(x, y);
        std::memcpy(memory + y * desc.lPitch + x * 4, &pixel, 4);
      }
    }
    offscreen_->Unlock(desc.lpSurface);
    return desc.lpSurface;
  }
  // The whole surface onto the whole client area, as the windowed presenter does.
  void show() {
    RECT client{0, 0, 0, 0};
    GetClientRect(window_, &client);
    POINT origin{0, 0};
    ClientToScreen(window_, &origin);
    RECT to{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    RECT from{0, 0, kWidth, kHeight};
    primary_->Restore();
    ASSERT_EQ(primary_->Blt(&to, offscreen_, &from, DDBLT_WAIT, nullptr), DD_OK);
  }
  void resize(int width, int height) {
    SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOZORDER);
    MSG message;
    while (PeekMessageA(&message, window_, 0, 0, PM_REMOVE)) {
    }
  }
  // Whether the window shows the pattern with each pixel `zoom` times each way.
  ::testing::AssertionResult shows(int zoom) {
    SDL_Surface *screen = SDL_GetWindowSurface(native_);
    if (screen == nullptr || screen->w != kWidth * zoom || screen->h != kHeight * zoom) {
      return ::testing::AssertionFailure() << "the window's surface is not the zoomed size";
    }
    for (int y = 0; y < screen->h; ++y) {
      for (int x = 0; x < screen->w; ++x) {
        if (pixel_at(screen, x, y) != pattern(x / zoom, y / zoom)) {
          return ::testing::AssertionFailure() << "differs at " << x << ", " << y;
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  HWND window_ = nullptr;
  SDL_Window *native_ = nullptr;
  IDirectDraw *ddraw_ = nullptr;
  IDirectDrawSurface *primary_ = nullptr, *offscreen_ = nullptr;
};

TEST_F(Shown, AtTheWindowsSizeTheFrameIsWrittenIntoTheMemoryShown) {
  show();  // the first blit moves the surface into the window's memory
  EXPECT_EQ(draw(), SDL_GetWindowSurface(native_)->pixels);
  show();
  EXPECT_TRUE(shows(1));
}

// From the window's memory to the surface's own and back, the picture kept at every step with
// no new frame drawn (a repaint after a zoom).
TEST_F(Shown, AZoomAndBackKeepsThePicture) {
  show();
  draw();
  for (const int zoom : {2, 4, 1, 2}) {
    resize(kWidth * zoom, kHeight * zoom);
    show();
    EXPECT_TRUE(shows(zoom)) << "at zoom " << zoom;
  }
  EXPECT_NE(draw(), SDL_GetWindowSurface(native_)->pixels) << "scaled: the surface's own memory";
  resize(kWidth, kHeight);
  show();
  EXPECT_TRUE(shows(1));
  EXPECT_EQ(draw(), SDL_GetWindowSurface(native_)->pixels);
}

// A window that goes first takes the pixels with it only after they are back in the surface.
TEST_F(Shown, TheSurfaceOutlivesItsWindowsMemory) {
  show();
  draw();
  DestroyWindow(window_);
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  ASSERT_EQ(offscreen_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  uint32_t pixel;
  std::memcpy(&pixel, static_cast<uint8_t *>(desc.lpSurface) + 5 * desc.lPitch + 7 * 4, 4);
  EXPECT_EQ(pixel & 0xFFFFFFu, pattern(7, 5));
  offscreen_->Unlock(desc.lpSurface);
}

}  // namespace
