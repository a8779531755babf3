// Support headers are header-only; this file gives the support library a translation unit.
#include "tests/support/event_log.hpp"
#include "tests/support/engine_fixture.hpp"
