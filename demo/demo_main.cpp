/*
 * Sets up floating point, display and scene, then draws and shows frames endlessly.
 */
#include "demo/main.h"

#include <cstdlib>

#include "demo/scene.h"
#include "present/pacing.h"
#include "present/presenter.h"

void demo_main(const DemoOptions &options) {
  fpu_setup();
  if (screen_open(kDemoTitle, kScreenWidth, kScreenHeight) == 0) std::exit(-1);
  if (options.zoom != 0) screen_zoom(options.zoom);
  scene_init();
  // Without these steps every copy would keep scale 0.
  scene_set_steps();
  screen_set_fps(options.fps);
  for (;;) {
    scene_draw_frame();
    screen_flip(framebuffer);
  }
}
