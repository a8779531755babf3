#pragma once
#include "engine/core/object.hpp" // expect: engine-core

#include <cmath>
