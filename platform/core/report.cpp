/*
 * Formats a refusal into a bounded buffer and prints it through stdio, but sends a loss out piece
 * by piece with bare write calls and _exit, which may be used inside a signal handler. Each kind
 * has its own atomic flag, so a refusal already said does not silence a later loss.
 */
#include "platform/core/report.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace stand_in {
namespace {

std::atomic<bool> refusal_said, loss_said;

void say(const char *text) {
  if (text == nullptr) return;
  if (write(STDERR_FILENO, text, std::strlen(text)) < 0) {
  }
}

}  // namespace

void report_refusal(const char *format, ...) {
  if (refusal_said.exchange(true)) return;
  char reason[768];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(reason, sizeof reason, format, arguments);
  va_end(arguments);
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, reason);
}

bool refusal_reported() {
  return refusal_said.load();
}

void report_lost(std::initializer_list<const char *> pieces) {
  if (loss_said.exchange(true)) {
    // pause returns after each handled signal, hence the loop.
    for (;;)
      pause();
  }
  say(program_invocation_short_name);
  say(": ");
  for (const char *piece : pieces)
    say(piece);
  say("\n");
  _exit(kDisplayLostStatus);
}

}  // namespace stand_in
