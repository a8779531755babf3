#include "engine/platform/window.hpp"

#include <SDL.h>
