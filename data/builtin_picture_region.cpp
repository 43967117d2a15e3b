// The maker's built-in picture, a BMP file drawn at build time (resources/), as the contents of
// an allocated, read-only section: strip keeps the sections that are loaded, so a stripped maker
// still shows it. The program reads it from its own file, where the section's header says it
// lies.
#include "data/internal/image_sections.h"

#ifndef VISTREL_BUILTIN_PICTURE_FILE
#error "VISTREL_BUILTIN_PICTURE_FILE names the built-in picture's file"
#endif

asm(".pushsection " VISTREL_PICTURE_SECTION
    ",\"a\",@progbits\n"
    ".incbin \"" VISTREL_BUILTIN_PICTURE_FILE
    "\"\n"
    ".popsection\n");
