#pragma once
// Floats as the fewest decimal digits that read back as the same float, for files people
// read and diff ("0.1", not "0.100000001").

#include <string>

namespace engine {

/// Appends the shortest text that reads back as exactly `value`: "1", "0.5", "1e+20",
/// "-0", and "inf", "-inf" or "nan" for the values that are not numbers.
void AppendShortestFloat(std::string& out, float value);

/// The text AppendShortestFloat writes, as a string.
std::string ShortestFloatText(float value);

/// For JSON, whose numbers are doubles: the double the shortest text of `value` names,
/// when that double rounds back to `value`, else `value`'s own exact double. Either reads
/// back as `value`; the first prints as the short text ("0.1", not "0.10000000149011612").
/// A value that is not finite comes back as it is.
double ShortestFloatAsDouble(float value);

} // namespace engine
