#include "import_fixture.h"
