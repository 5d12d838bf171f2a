/* A key and pointer tester on the Tarnweave library, in C. Every key code from 0 to 255 has a
   cell in a table: a key's name and code are grey until it comes, then green; a key held is
   yellow, one that auto-repeats orange. Below it: the pointer in frame pixels (drawn with the
   PNG pointer.png beside the program, the system's hidden over the picture, its way there in
   additive lines), the buttons held, the wheel's notches, the client area, the text typed, and
   the last events. The top line shows the last frame's time and the time since the open; the
   window's title names the last key.

   Each event is also printed on the standard output, one line each, in a form a script can
   read: "down K", "repeat K" and "up K" (virtual keys in decimal, in that order within a
   frame), "text UTF-8", "move X Y", "press B X Y", "release B X Y", "wheel N", "active A", and
   "client W H" at the open and at every change of the client area.

   Commands, with the keys still shown: Ctrl+1 to Ctrl+4 zoom the window, Ctrl+S steps through
   the scale modes, Alt+Return takes the whole screen and gives it back. The right button is the
   program's too (the window menu is Alt+Space). Escape or closing the window prints "escape" or
   "close", saves a screenshot as a PNG file (the first argument, else "keys.png"), prints "saved
   PATH" and ends with status 0, or 1 when it could not be saved. */

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <tarnweave/draw/framebuffer.h>
#include <tarnweave/draw/line.h>
#include <tarnweave/draw/span.h>
#include <tarnweave/draw/sprite.h>
#include <tarnweave/draw/text.h>
#include <tarnweave/image/image.h>
#include <tarnweave/present/input.h>
#include <tarnweave/present/pacing.h>
#include <tarnweave/present/presenter.h>
#include <tarnweave/present/window.h>

enum {
  WIDTH = 640,
  HEIGHT = 480,
  CELL_WIDTH = 40,
  CELL_HEIGHT = 20,
  TABLE_TOP = 40,
  LOG_LINES = 8,
  POINTER_SIDE = 32,
  TRAIL = 32
};

static uint32_t pixels[WIDTH * HEIGHT];
static const PixelView view = {pixels, WIDTH, HEIGHT, WIDTH};

/* The pointer's sprite: width, height, then its pixels (black is left out). */
static int32_t pointer[2 + POINTER_SIDE * POINTER_SIDE];

/* The keys that have a name of their own; letters, digits, F1 to F12 and the keypad's digits
   are named by rule in key_name. */
static const struct {
  int32_t key;
  const char *name;
} names[] = {
    {SCREEN_KEY_BACKSPACE, "Bksp"},
    {SCREEN_KEY_TAB, "Tab"},
    {SCREEN_KEY_RETURN, "Return"},
    {SCREEN_KEY_SHIFT, "Shift"},
    {SCREEN_KEY_CTRL, "Ctrl"},
    {SCREEN_KEY_ALT, "Alt"},
    {SCREEN_KEY_PAUSE, "Pause"},
    {SCREEN_KEY_CAPS_LOCK, "Caps"},
    {SCREEN_KEY_ESCAPE, "Esc"},
    {SCREEN_KEY_SPACE, "Space"},
    {SCREEN_KEY_PAGE_UP, "PgUp"},
    {SCREEN_KEY_PAGE_DOWN, "PgDn"},
    {SCREEN_KEY_END, "End"},
    {SCREEN_KEY_HOME, "Home"},
    {SCREEN_KEY_LEFT, "Left"},
    {SCREEN_KEY_UP, "Up"},
    {SCREEN_KEY_RIGHT, "Right"},
    {SCREEN_KEY_DOWN, "Down"},
    {SCREEN_KEY_PRINT_SCREEN, "Print"},
    {SCREEN_KEY_INSERT, "Ins"},
    {SCREEN_KEY_DELETE, "Del"},
    {SCREEN_KEY_LEFT_WINDOWS, "LWin"},
    {SCREEN_KEY_RIGHT_WINDOWS, "RWin"},
    {SCREEN_KEY_MENU, "Menu"},
    {SCREEN_KEY_NUMPAD_MULTIPLY, "Num*"},
    {SCREEN_KEY_NUMPAD_ADD, "Num+"},
    {SCREEN_KEY_NUMPAD_SEPARATOR, "NumSep"},
    {SCREEN_KEY_NUMPAD_SUBTRACT, "Num-"},
    {SCREEN_KEY_NUMPAD_DECIMAL, "Num."},
    {SCREEN_KEY_NUMPAD_DIVIDE, "Num/"},
    {SCREEN_KEY_NUM_LOCK, "NumLk"},
    {SCREEN_KEY_SCROLL_LOCK, "ScrLk"},
    {SCREEN_KEY_OEM_1, ";"},
    {SCREEN_KEY_OEM_PLUS, "="},
    {SCREEN_KEY_OEM_COMMA, ","},
    {SCREEN_KEY_OEM_MINUS, "-"},
    {SCREEN_KEY_OEM_PERIOD, "."},
    {SCREEN_KEY_OEM_2, "/"},
    {SCREEN_KEY_OEM_3, "`"},
    {SCREEN_KEY_OEM_4, "["},
    {SCREEN_KEY_OEM_5, "\\"},
    {SCREEN_KEY_OEM_6, "]"},
    {SCREEN_KEY_OEM_7, "'"},
    {SCREEN_KEY_OEM_8, "OEM8"},
    {SCREEN_KEY_OEM_102, "<>"},
};

static const char *const scale_names[] = {"stretch", "aspect", "whole"};

static int seen[256];              /* the key came at least once */
static int repeating[256];         /* held, and auto-repeated since it went down */
static char typed[96];             /* the last characters typed, UTF-8 */
static char events[LOG_LINES][64]; /* the newest events, cut to the screen's width */
static int event_count;
/* The pointer's last places, as it moved, the newest at trail_count - 1 (modulo TRAIL). */
static int32_t trail_x[TRAIL], trail_y[TRAIL];
static int trail_count;

/* The key's name, or NULL for a code no key of a PC keyboard gives. */
static const char *key_name(int32_t key, char *buffer, size_t size) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
    snprintf(buffer, size, "%c", (char)key);
    return buffer;
  }
  if (key >= SCREEN_KEY_F1 && key <= SCREEN_KEY_F12) {
    snprintf(buffer, size, "F%d", key - SCREEN_KEY_F1 + 1);
    return buffer;
  }
  if (key >= SCREEN_KEY_NUMPAD_0 && key <= SCREEN_KEY_NUMPAD_9) {
    snprintf(buffer, size, "Num%d", key - SCREEN_KEY_NUMPAD_0);
    return buffer;
  }
  for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
    if (names[i].key == key) return names[i].name;
  }
  return NULL;
}

/* One event: a line on the standard output and the newest of the log on the screen. */
static void say(const char *format, ...) {
  char line[320]; /* room for a flip's text, 255 bytes at most */
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  printf("%s\n", line);
  fflush(stdout);
  snprintf(events[event_count % LOG_LINES], sizeof events[0], "%.63s", line);
  ++event_count;
}

/* Keeps the newest characters: whole ones drop off the front when the line is full. */
static void add_typed(const char *text) {
  size_t length = strlen(typed);
  size_t more = strlen(text);
  if (more >= sizeof typed) { /* more than the line holds: its end alone */
    text += more - (sizeof typed - 1);
    while (((unsigned char)*text & 0xC0) == 0x80)
      ++text;
    more = strlen(text);
  }
  size_t drop = 0;
  while (length - drop + more >= sizeof typed) {
    ++drop;
    while (drop < length && ((unsigned char)typed[drop] & 0xC0) == 0x80)
      ++drop;
  }
  memmove(typed, typed + drop, length - drop);
  length -= drop;
  memcpy(typed + length, text, more + 1);
}

/* The pointer from pointer.png in the program's own folder; a plain square where it cannot be
   read. */
static void load_pointer(const char *program) {
  char path[1024] = "";
  const char *slash = strrchr(program, '/');
  const char *backslash = strrchr(program, '\\');
  if (backslash != NULL && (slash == NULL || backslash > slash)) slash = backslash;
  const size_t folder = slash != NULL ? (size_t)(slash - program) + 1 : 0;
  if (folder + sizeof "pointer.png" <= sizeof path) {
    memcpy(path, program, folder);
    memcpy(path + folder, "pointer.png", sizeof "pointer.png");
  }
  int32_t width = 0, height = 0;
  int32_t status = image_png_size(path, &width, &height);
  if (status == IMAGE_OK && (width > POINTER_SIDE || height > POINTER_SIDE)) {
    status = IMAGE_ERROR_TOO_LARGE;
  } else if (status == IMAGE_OK) {
    status = image_load_png(path, (uint32_t *)(pointer + 2), POINTER_SIDE * POINTER_SIDE, &width,
                            &height);
  }
  if (status == IMAGE_OK) {
    pointer[0] = width;
    pointer[1] = height;
    return;
  }
  fprintf(stderr, "keys: %s: %s; the pointer is a square\n", path, image_error_text(status));
  pointer[0] = pointer[1] = 8;
  for (int32_t i = 0; i < 8 * 8; ++i)
    pointer[2 + i] = 0xFFFFFF;
}

static void draw_cell(int32_t key) {
  const int32_t x = key % 16 * CELL_WIDTH, y = TABLE_TOP + key / 16 * CELL_HEIGHT;
  char buffer[8], code[8];
  const char *name = key_name(key, buffer, sizeof buffer);
  snprintf(code, sizeof code, "0x%02X", key);
  if (name == NULL) {
    draw_text(view, x + 2, y + 10, code, 0x383838);
    return;
  }
  uint32_t ink = seen[key] ? 0x60E060 : 0x808080;
  if (screen_key_held(key)) {
    fill_box(view, x + 1, y + 1, x + CELL_WIDTH - 2, y + CELL_HEIGHT - 2,
             repeating[key] ? 0xFF8020 : 0xE0C040);
    ink = 0x000000;
  }
  draw_box(view, x, y, x + CELL_WIDTH - 1, y + CELL_HEIGHT - 1, 0x303030);
  draw_text(view, x + 2, y + 1, name, ink);
  draw_text(view, x + 2, y + 10, code, ink);
}

static void draw_screen(double frame_time, int32_t wheel, int32_t scale) {
  char line[128];
  buffer_clear(view);
  /* The header starts right of the pointer's place at the top left, so that a pointer there
     (the capture's) is drawn over black alone. */
  draw_text(view, 40, 4, "Tarnweave keys: every key by its code", 0xFFFFFF);
  snprintf(line, sizeof line, "frame %5.1f ms  %8.2f s", frame_time * 1000.0, screen_seconds());
  draw_text(view, WIDTH - 8 - text_width(line), 4, line, 0xFFFFFF);
  snprintf(line, sizeof line,
           "Ctrl+1..4 zoom  Ctrl+S scale: %s  Alt+Return whole screen  Escape: save, end",
           scale_names[scale]);
  draw_text(view, 40, 20, line, 0xA0A0A0);
  draw_hline(view, 0, TABLE_TOP - 4, WIDTH - 1, 0x404040);

  for (int32_t key = 0; key < 256; ++key)
    draw_cell(key);

  int32_t x = 0, y = 0, width = 0, height = 0;
  const int32_t bottom = TABLE_TOP + 16 * CELL_HEIGHT + 6;
  screen_mouse(&x, &y);
  screen_client_size(&width, &height);
  snprintf(line, sizeof line, "pointer %d %d  buttons %s%s%s  wheel %d  client %d x %d  %s", x, y,
           screen_button_held(SCREEN_BUTTON_LEFT) ? "L" : "-",
           screen_button_held(SCREEN_BUTTON_MIDDLE) ? "M" : "-",
           screen_button_held(SCREEN_BUTTON_RIGHT) ? "R" : "-", wheel, width, height,
           screen_active() ? "active" : "inactive");
  draw_text(view, 8, bottom, line, 0xFFFFFF);
  draw_text(view, 8, bottom + 12, "typed:", 0xA0A0A0);
  draw_text(view, 8 + text_width("typed: "), bottom + 12, typed, 0xFFFFFF);
  const int first = event_count > LOG_LINES ? event_count - LOG_LINES : 0;
  for (int i = first; i < event_count; ++i) {
    const int32_t row = bottom + 26 + (i - first) * TEXT_CELL_HEIGHT;
    draw_text(view, 8, row, events[i % LOG_LINES], i == event_count - 1 ? 0xFFFFFF : 0x909090);
  }
  /* Its way there, in lines that brighten where they cross, and the pointer itself, whose hot
     spot is its sprite's top left pixel. */
  for (int i = trail_count > TRAIL ? trail_count - TRAIL + 1 : 1; i < trail_count; ++i) {
    draw_line_add(view, trail_x[(i - 1) % TRAIL], trail_y[(i - 1) % TRAIL], trail_x[i % TRAIL],
                  trail_y[i % TRAIL], 0x203040);
  }
  if (x >= 0 && y >= 0 && x < WIDTH && y < HEIGHT) {
    sprite_put_transparent(view, x, y, pointer, sizeof pointer / sizeof pointer[0]);
  }
}

/* What the last flip brought: the events said, the keys' state kept, the commands taken. */
static void take_input(int32_t *wheel, int32_t *scale) {
  int32_t newest = -1;
  for (int32_t key = 0; key < 256; ++key) {
    if (!screen_key_pressed(key)) continue;
    say("down %d", key);
    seen[key] = 1;
    newest = key;
  }
  if (newest >= 0) {
    char buffer[8], title[64];
    const char *name = key_name(newest, buffer, sizeof buffer);
    snprintf(title, sizeof title, "Tarnweave keys: %s 0x%02X", name != NULL ? name : "?", newest);
    screen_set_title(title);
  }
  for (int32_t key = 0; key < 256; ++key) {
    if (!screen_key_repeated(key)) continue;
    say("repeat %d", key);
    repeating[key] = 1;
  }
  for (int32_t key = 0; key < 256; ++key) {
    if (!screen_key_released(key)) continue;
    say("up %d", key);
    repeating[key] = 0;
  }
  if (*screen_text() != '\0') {
    say("text %s", screen_text());
    add_typed(screen_text());
  }

  static int32_t x, y;
  int32_t now_x = 0, now_y = 0;
  screen_mouse(&now_x, &now_y);
  if (now_x != x || now_y != y) {
    say("move %d %d", now_x, now_y);
    trail_x[trail_count % TRAIL] = now_x;
    trail_y[trail_count % TRAIL] = now_y;
    ++trail_count;
  }
  x = now_x;
  y = now_y;
  for (int32_t button = 0; button < 3; ++button) {
    if (screen_button_pressed(button)) say("press %d %d %d", button, x, y);
    if (screen_button_released(button)) say("release %d %d %d", button, x, y);
  }
  if (screen_wheel() != 0) say("wheel %d", screen_wheel());
  *wheel += screen_wheel();
  static int32_t active = -1;
  if (screen_active() != active) say("active %d", screen_active());
  active = screen_active();
  if (screen_resized()) {
    int32_t width = 0, height = 0;
    screen_client_size(&width, &height);
    say("client %d %d", width, height);
  }

  /* A command's modifier must still be held as the flip ends, so that a burst of keys each
     pressed and let go within one frame commands nothing. */
  static int32_t fullscreen;
  if (screen_key_held(SCREEN_KEY_CTRL)) {
    for (int32_t zoom = 1; zoom <= 4; ++zoom) {
      /* A zoom leaves the whole screen for a window of that size. */
      if (screen_key_pressed('0' + zoom) && screen_zoom(zoom)) fullscreen = 0;
    }
    if (screen_key_pressed('S')) {
      *scale = (*scale + 1) % 3;
      screen_set_scale(*scale);
    }
  }
  if (screen_key_held(SCREEN_KEY_ALT) && screen_key_pressed(SCREEN_KEY_RETURN)) {
    fullscreen = !fullscreen;
    screen_set_fullscreen(fullscreen);
  }
}

int main(int argc, char **argv) {
  const char *screenshot = argc > 1 ? argv[1] : "keys.png";
  load_pointer(argv[0]);

  screen_set_close_reported(1);
  screen_set_menu_button(0);
  screen_set_fps(SCREEN_FPS_DISPLAY);
  if (!screen_open("Tarnweave keys", WIDTH, HEIGHT)) return 1;
  screen_show_cursor(0);
  say("open");
  int32_t width = 0, height = 0;
  screen_client_size(&width, &height);
  say("client %d %d", width, height);

  int32_t wheel = 0, scale = SCREEN_SCALE_STRETCH;
  double last = screen_seconds(), frame_time = 0;
  const char *ending = NULL;
  while (ending == NULL) {
    draw_screen(frame_time, wheel, scale);
    screen_flip(pixels);
    const double now = screen_seconds();
    frame_time = now - last;
    last = now;
    take_input(&wheel, &scale);
    if (screen_key_pressed(SCREEN_KEY_ESCAPE)) ending = "escape";
    if (screen_close_requested()) ending = "close";
  }
  say("%s", ending);
  draw_screen(frame_time, wheel, scale); /* the screenshot: the tester as it stands */
  screen_close();

  const int32_t status = image_save_png(screenshot, view);
  if (status != IMAGE_OK) {
    fprintf(stderr, "keys: cannot save %s: %s\n", screenshot, image_error_text(status));
    return 1;
  }
  printf("saved %s\n", screenshot);
  return 0;
}
