/* A small game on the Tarnweave library, in C: stars fall and a ship catches them. Left and
   right (or A and D) move the ship, drawn from the PNG sprite ship.png beside the program; a star
   caught scores one, three missed end the round, and Space starts the next. The top line shows
   the score, the best score so far and the time the last frame took. Escape or closing the
   window saves the best score (to the first argument, else "stars-best.txt") and ends with
   status 0. It runs at 60 frames a second and moves by screen_seconds, so under the capture
   presenter, whose clock steps 1/60 a frame, every run gives the same frames. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tarnweave/draw/framebuffer.h>
#include <tarnweave/draw/span.h>
#include <tarnweave/draw/sprite.h>
#include <tarnweave/draw/text.h>
#include <tarnweave/image/image.h>
#include <tarnweave/present/input.h>
#include <tarnweave/present/pacing.h>
#include <tarnweave/present/presenter.h>

enum { WIDTH = 320, HEIGHT = 200, STARS = 6, LIVES = 3, SHIP_SIDE = 64 };

static uint32_t pixels[WIDTH * HEIGHT];
/* The sprite: width, height, then its pixels (black is left out when it is drawn). */
static int32_t ship[2 + SHIP_SIDE * SHIP_SIDE];

struct Star {
  double x, y, speed; /* pixels, and pixels a second downwards */
};
static struct Star stars[STARS];
static uint32_t seed = 2027;

static uint32_t next_random(void) {
  seed = seed * 1103515245u + 12345u;
  return seed >> 8;
}

static void drop(struct Star *star) {
  star->x = 4 + (double)(next_random() % (WIDTH - 8));
  star->y = 12 - (double)(next_random() % 150);
  star->speed = 30 + (double)(next_random() % 50);
}

/* The sprite from ship.png in the program's own folder; a plain box where it cannot be read. */
static void load_ship(const char *program) {
  char path[1024];
  const char *slash = strrchr(program, '/');
  const char *backslash = strrchr(program, '\\');
  if (backslash != NULL && (slash == NULL || backslash > slash)) slash = backslash;
  const size_t folder = slash != NULL ? (size_t)(slash - program) + 1 : 0;
  if (folder + sizeof "ship.png" > sizeof path) {
    path[0] = '\0';
  } else {
    memcpy(path, program, folder);
    memcpy(path + folder, "ship.png", sizeof "ship.png");
  }
  int32_t width = 0, height = 0;
  const int32_t status =
      image_load_png(path, (uint32_t *)(ship + 2), SHIP_SIDE * SHIP_SIDE, &width, &height);
  if (status == IMAGE_OK) {
    ship[0] = width;
    ship[1] = height;
    return;
  }
  fprintf(stderr, "stars: %s: %s; the ship is a box\n", path, image_error_text(status));
  ship[0] = 16;
  ship[1] = 12;
  for (int32_t i = 0; i < 16 * 12; ++i)
    ship[2 + i] = 0x3060E0;
}

static int32_t read_best(const char *path) {
  FILE *file = fopen(path, "r");
  int32_t best = 0;
  if (file != NULL) {
    if (fscanf(file, "%d", &best) != 1 || best < 0) best = 0;
    fclose(file);
  }
  return best;
}

static int save_best(const char *path, int32_t best) {
  FILE *file = fopen(path, "w");
  if (file == NULL) return 0;
  const int written = fprintf(file, "%d\n", best) > 0;
  return fclose(file) == 0 && written;
}

int main(int argc, char **argv) {
  const char *best_path = argc > 1 ? argv[1] : "stars-best.txt";
  load_ship(argv[0]);
  int32_t best = read_best(best_path);

  screen_set_close_reported(1);
  screen_set_fps(60);
  if (!screen_open("Stars", WIDTH, HEIGHT)) return 1;
  screen_zoom(2);

  const PixelView view = {pixels, WIDTH, HEIGHT, WIDTH};
  double ship_x = (WIDTH - ship[0]) / 2.0;
  const int32_t ship_y = HEIGHT - ship[1] - 4;
  int32_t score = 0, lives = LIVES;
  for (int i = 0; i < STARS; ++i)
    drop(&stars[i]);
  double last = screen_seconds(), frame_time = 0;

  while (!screen_close_requested()) {
    const double now = screen_seconds();
    frame_time = now - last;
    last = now;

    const int left = screen_key_held(SCREEN_KEY_LEFT) || screen_key_held('A');
    const int right = screen_key_held(SCREEN_KEY_RIGHT) || screen_key_held('D');
    if (lives > 0) {
      ship_x += (right - left) * 160.0 * frame_time;
      if (ship_x < 0) ship_x = 0;
      if (ship_x > WIDTH - ship[0]) ship_x = WIDTH - ship[0];
      for (int i = 0; i < STARS; ++i) {
        struct Star *star = &stars[i];
        star->y += star->speed * frame_time;
        if (star->y >= ship_y && star->y < ship_y + ship[1] && star->x >= ship_x &&
            star->x < ship_x + ship[0]) {
          ++score;
          if (score > best) best = score;
          drop(star);
        } else if (star->y >= HEIGHT) {
          --lives;
          drop(star);
        }
      }
    } else if (screen_key_pressed(SCREEN_KEY_SPACE)) {
      score = 0;
      lives = LIVES;
      for (int i = 0; i < STARS; ++i)
        drop(&stars[i]);
    }

    buffer_clear(view);
    for (int i = 0; i < STARS; ++i) {
      const int32_t x = (int32_t)stars[i].x, y = (int32_t)stars[i].y;
      fill_box(view, x - 1, y - 1, x + 1, y + 1, 0xFFE060);
    }
    sprite_put_transparent(view, (int32_t)ship_x, ship_y, ship, sizeof ship / sizeof ship[0]);
    char line[96];
    snprintf(line, sizeof line, "score %d  best %d  lives %d  %.1f ms", score, best, lives,
             frame_time * 1000.0);
    draw_text(view, 2, 2, line, 0xFFFFFF);
    if (lives == 0) {
      const char *over = "Space: play again";
      draw_text(view, (WIDTH - text_width(over)) / 2, HEIGHT / 2, over, 0xFF8080);
    }
    screen_flip(pixels);
  }

  screen_close();
  if (!save_best(best_path, best)) {
    fprintf(stderr, "stars: cannot save the best score to %s\n", best_path);
    return 1;
  }
  return 0;
}
