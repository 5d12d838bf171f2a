#include "draw/framebuffer.h"

#include <cstring>

void buffer_clear(Framebuffer &framebuffer) {
  std::memset(framebuffer, 0, sizeof framebuffer);
}
