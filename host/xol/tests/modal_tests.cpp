#include "host/xol/tests/env_fixture.h"
