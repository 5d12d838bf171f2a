# Reads an ImageMagick histogram ("COUNT: (R,G,B) ...", one line per colour) of a screenshot and
# checks that it shows demo frames: every pixel is an additive mix of the two edge colours, red 18
# green 0 blue 12 and red 8 green 18 blue 0, saturated per channel, and at least min_lit pixels
# are not black. With depth=16 each pixel must also be a 5-6-5 value, and the mix is compared
# after its low bits are dropped. With filtered=1 the screenshot may come from a stretch that
# blends neighbouring pixels (Wine's does): then a pixel need only be such a blend, which keeps
# blue at most red (every mix has it, black included), give or take 1 for rounding. Prints a
# one-line verdict; exits 1 on failure.
# Variables: depth (24 or 16), min_lit, filtered.

function sat(v) { return v > 255 ? 255 : v }
# The 5- or 6-bit value that an 8-bit screenshot channel was expanded from, or -1 when it is
# none (the screenshot tool scales by 255 / (2^bits - 1) and may round either way).
function narrow(v, bits,    top, n) {
  top = 2 ^ bits - 1
  n = int(v * top / 255 + 0.5)
  return (v - n * 255 / top <= 1 && n * 255 / top - v <= 1) ? n : -1
}

BEGIN {
  # a edges of the first colour and b of the second; beyond 22 and 32 every channel saturates.
  for (a = 0; a <= 22; a++) {
    for (b = 0; b <= 32; b++) {
      r = sat(18 * a + 8 * b); g = sat(18 * b); bl = sat(12 * a)
      if (depth == 16) mix[int(r / 8) "," int(g / 4) "," int(bl / 8)] = 1
      else mix[r "," g "," bl] = 1
    }
  }
}

{
  count = $1; sub(/:$/, "", count)
  colour = $2; gsub(/[()]/, "", colour)
  split(colour, c, ",")
  total += count
  if (c[1] + c[2] + c[3] > 0) lit += count
  key = colour
  if (filtered) {
    if (c[3] > c[1] + 1) {
      foreign += count
      if (n_bad++ < 5) bad = bad " (" colour ")"
    }
    next
  }
  if (depth == 16) {
    r = narrow(c[1], 5); g = narrow(c[2], 6); bl = narrow(c[3], 5)
    if (r < 0 || g < 0 || bl < 0) {
      not565 += count
      if (n_bad++ < 5) bad = bad " (" colour ")"
      next
    }
    key = r "," g "," bl
  }
  if (!(key in mix)) {
    foreign += count
    if (n_bad++ < 5) bad = bad " (" colour ")"
  }
}

END {
  printf "%d pixels, %d lit, %d not 5-6-5, %d not a %s of the edge colours%s\n", total, lit,
         not565, foreign, filtered ? "blend" : "mix", bad ? "; e.g." bad : ""
  exit (total == 0 || lit < min_lit || not565 > 0 || foreign > 0) ? 1 : 0
}
