// One SSE2 instruction, then status 0: on a processor without SSE2 it stops on an illegal
// instruction. The guard that the processor model the 32-bit tests run on really lacks SSE.
int main(void) {
  __asm__ volatile("pxor %%xmm0, %%xmm0" : : : "xmm0");
  return 0;
}
