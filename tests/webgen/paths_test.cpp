#include "webgen_fixture.h"
