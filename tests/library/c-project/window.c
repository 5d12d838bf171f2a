/* Links a presenter from C; opens nothing unless given many arguments. */
#include <tarnweave/present/presenter.h>

int main(int argc, char **argv) {
  return argc > 9 ? screen_open(argv[0], 640, 480) : 0;
}
