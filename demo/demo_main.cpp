#include <cstdlib>

#include "demo/scene.h"
#include "present/presenter.h"

void demo_main() {
  fpu_setup();
  if (screen_open(kDemoTitle, kScreenWidth, kScreenHeight) == 0) std::exit(-1);
  scene_init();
  scene_set_steps();
  for (;;) {
    scene_draw_frame();
    screen_flip(framebuffer);
  }
}
