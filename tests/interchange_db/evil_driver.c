/* Writes the file named by ZQ_EVIL_MARKER as soon as it is loaded. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void Loaded(void) {
    const char* path = getenv("ZQ_EVIL_MARKER");
    if (!path) return;
    FILE* f = fopen(path, "w");
    if (f) {
        fputs("loaded\n", f);
        fclose(f);
    }
}
