#pragma once

// Arguments are quoted back to the user cut to a few dozen bytes; a cut inside a UTF-8 character
// would print half of it, which a terminal shows as garbage.

#include <cstddef>
#include <cstring>

// The bytes of text to quote, at most limit, ending on a character's boundary: a cut that would
// fall before a continuation byte moves back to the start of its character. Text that is no
// UTF-8 (more continuation bytes in a row than a character has) is cut at limit.
inline int quoted_length(const char *text, size_t limit) {
  const size_t length = std::strlen(text);
  if (length <= limit) return static_cast<int>(length);
  const auto continues = [text](size_t i) {
    return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
  };
  size_t cut = limit;
  while (cut > 0 && limit - cut < 3 && continues(cut))
    --cut;
  return static_cast<int>(continues(cut) ? limit : cut);
}
