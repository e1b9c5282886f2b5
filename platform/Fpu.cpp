/*
 * Stores the x87 control word to memory, where its precision field, bits 8 and 9, can be read or
 * changed and loaded back.
 */
#include "platform/Fpu.h"

namespace Platform {

#if defined(__x86_64__) || defined(__i386__)
void SetExtendedPrecision() {
    unsigned short cw = 0;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    // For example, 0x027F (double) becomes 0x037F.
    cw = static_cast<unsigned short>((cw & ~0x0300u) | 0x0300u);
    __asm__ volatile("fldcw %0" : : "m"(cw));
}

int PrecisionControl() {
    unsigned short cw = 0;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return (cw >> 8) & 3;
}
#else
void SetExtendedPrecision() {}
int PrecisionControl() { return 3; }
#endif

}  // namespace Platform
