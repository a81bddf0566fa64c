/* The flat interface used from C: makes a file object, defines a scale and
 * reads its name back. Returns 0 when every step gave what it should. */
#include "pmlformat/pml_flat.h"

#include <string.h>

int PmlFlatFromC(void) {
    PML_HANDLE h = 0;
    PML_STR name = 0;
    int ok = PmlCreateFileObject(&h) == 0 && PmlNew(h, "C caller", 1) == 0 &&
             PmlGetScName(h, 2, &name) == 0 &&
             strcmp(name, "Short Countable Written -- Single answer") == 0 &&
             PmlStrLen(name) == (int32_t)strlen(name);
    PmlFreeStr(name);
    if (PmlFreeFileObject(&h) != 0 || h != 0) ok = 0;
    return ok ? 0 : 1;
}
