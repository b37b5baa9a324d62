// A library as another account would plant one (a driver, an LD_PRELOAD): loading it is enough,
// so its constructor writes the user it runs as into $PLANTED_MARK.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

__attribute__((constructor)) static void planted(void) {
    const char* mark = getenv("PLANTED_MARK");
    FILE* out = mark ? fopen(mark, "w") : NULL;
    if (out) {
        fprintf(out, "uid=%u\n", (unsigned)getuid());
        fclose(out);
    }
}
