#pragma once
#include "game/core/session.hpp"
