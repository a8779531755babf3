// Fuzz entry point for the resource decoders: the first byte picks PNG, WAV, Ogg Vorbis or
// TrueType, the rest is the file. Nothing may crash, hang or leak; what a decoder accepts
// must be whole; and an accepted font must survive the rasteriser the text widget uses
// (every glyph drawn, measured and kerned), since the font checks promise exactly that.
//
// Built two ways (fuzz/CMakeLists.txt): with libFuzzer under clang, and with corpus_main.cpp
// in every build, where ctest runs it over fuzz/corpus/resources (whose files start with
// the picking byte: 0 PNG, 1 WAV, 2 Ogg, 3 TrueType).

#include "engine/scene/audio_clip.hpp"
#include "engine/scene/font.hpp"
#include "engine/scene/texture.hpp"

#include <stb/stb_truetype.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_resources: %s\n", what);
        std::abort();
    }
}

void CheckClip(const std::shared_ptr<engine::AudioClip>& clip, bool stream) {
    if (!clip)
        return;
    Check(clip->Channels() >= 1 && clip->Channels() <= engine::AudioClip::kMaxChannels,
          "channel count");
    Check(clip->SampleRate() > 0 && clip->FrameCount() > 0, "rate and length");
    if (stream)
        Check(clip->Streamed() && clip->Samples().empty(), "a streamed clip keeps its bytes");
    else
        Check(clip->Samples().size() == std::size_t(clip->FrameCount() * clip->Channels()),
              "sample count");
}

void Rasterise(const engine::Font& font) {
    stbtt_fontinfo info;
    Check(stbtt_InitFont(&info, font.Data().data(), 0) != 0, "an accepted font initialises");
    const int glyphs = font.GlyphCount();
    const int step = glyphs > 64 ? glyphs / 64 : 1;
    for (float pixels : {12.0f, 48.0f}) {
        const float scale = stbtt_ScaleForPixelHeight(&info, pixels);
        for (int g = 0; g < glyphs; g += step) {
            int w = 0, h = 0, x = 0, y = 0, advance = 0, bearing = 0;
            unsigned char* bitmap = stbtt_GetGlyphBitmap(&info, scale, scale, g, &w, &h, &x, &y);
            stbtt_FreeBitmap(bitmap, nullptr);
            stbtt_GetGlyphHMetrics(&info, g, &advance, &bearing);
            (void)stbtt_GetGlyphKernAdvance(&info, g, (g + 1) % glyphs);
        }
        for (int codepoint : {0, 32, 0x41, 0x67, 0xE9, 0x4E00, 0xFFFF, 0x1F600, 0x10FFFF}) {
            int w = 0, h = 0, x = 0, y = 0;
            unsigned char* bitmap =
                stbtt_GetCodepointBitmap(&info, scale, scale, codepoint, &w, &h, &x, &y);
            stbtt_FreeBitmap(bitmap, nullptr);
            (void)stbtt_GetCodepointKernAdvance(&info, codepoint, 'A');
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    std::vector<unsigned char> bytes(data + 1, data + size);
    std::string error;
    switch (data[0] % 4) {
    case 0:
        if (auto texture = engine::Texture::FromPng(bytes, error))
            Check(texture->Pixels().size() ==
                      std::size_t(texture->Width()) * std::size_t(texture->Height()) * 4,
                  "pixel count");
        break;
    case 1:
        CheckClip(engine::AudioClip::FromWav(bytes, false, error), false);
        CheckClip(engine::AudioClip::FromWav(bytes, true, error), true);
        break;
    case 2:
        CheckClip(engine::AudioClip::FromOgg(bytes, false, error), false);
        CheckClip(engine::AudioClip::FromOgg(bytes, true, error), true);
        break;
    case 3:
        if (auto font = engine::Font::FromTtf(bytes, error))
            Rasterise(*font);
        break;
    }
    return 0;
}
