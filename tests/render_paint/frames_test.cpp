#include "paint_fixture.h"
