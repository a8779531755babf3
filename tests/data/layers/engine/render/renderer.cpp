#include "game/core/session.hpp" // expect: layer

#include <SDL.h>         // expect: library
#include <gtest/gtest.h> // expect: library
#include <stb_image_write.h>
