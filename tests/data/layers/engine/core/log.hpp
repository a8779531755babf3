#pragma once
// The engine hands fmt on through its log: every layer may include this.
#include <fmt/format.h>

#include <string>
