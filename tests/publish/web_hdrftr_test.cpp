#include "web_look_fixture.h"
