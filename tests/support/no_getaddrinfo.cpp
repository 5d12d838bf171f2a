// GoogleTest can stream its results to a socket, which these tests never ask it to do; in a
// static build the name lookup behind that brings in glibc's getaddrinfo, which would need the
// shared NSS libraries at run time and makes the linker warn about it for every test binary. The
// static cross builds' test binaries are linked with this one in its place: it finds nothing.
#include <netdb.h>

extern "C" int __wrap_getaddrinfo(const char *, const char *, const struct addrinfo *,
                                  struct addrinfo **) {
  return EAI_FAIL;
}
