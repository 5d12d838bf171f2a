// What LeakSanitizer is not to count against the programs, so that a sanitized run ends with the
// program's own status and says no more than the program does: allocations that the libraries
// SDL loads keep to the end of the process. Nothing of ours is here.

extern "C" const char *__lsan_default_suppressions();
extern "C" const char *__lsan_default_options();

extern "C" const char *__lsan_default_suppressions() {
  // libdbus: the buffer of the session bus's address that SDL's start-up asks for, kept by the
  // library until the process ends, display or none.
  // libXrandr: on a server without RANDR, the record of the missing extension it makes for the
  // display, which XCloseDisplay frees only where the extension is there.
  return "leak:libdbus-1.so\n"
         "leak:libXrandr.so\n";
}

extern "C" const char *__lsan_default_options() {
  return "print_suppressions=0";
}
