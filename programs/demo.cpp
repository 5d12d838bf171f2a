#include "demo/scene.h"

int main() {
  demo_main();
}
