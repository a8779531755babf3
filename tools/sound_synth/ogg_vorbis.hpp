#pragma once
// Ogg Vorbis files for the synthesiser's music: encoding its samples, and decoding a
// committed file to compare it with what the synthesiser makes.

#include <string>
#include <vector>

namespace sound_synth {

/// Encodes mono samples in [-1, 1] at `rate` as an Ogg Vorbis file of variable bit rate
/// `quality` (-0.1 to 1). The stream's serial number is fixed, so one encoder library
/// makes the same bytes every time.
std::vector<unsigned char> EncodeOgg(const std::vector<double>& samples, int rate, float quality);

/// Decodes an Ogg Vorbis file to mono samples (channels averaged); false with `error` set
/// when it does not decode.
bool DecodeOgg(const std::vector<unsigned char>& file, std::vector<double>& samples, int& rate,
               std::string& error);

} // namespace sound_synth
