/*
 * Turns mono samples into Ogg Vorbis bytes with libvorbis, and Ogg Vorbis bytes back into mono
 * samples with stb_vorbis. The encoder sends the three header packets first, then feeds the
 * samples in chunks, and each finished block travels through analysis, packet and page into the
 * output. The decoder unpacks the whole file at once and averages its channels. Failure shows as
 * an empty result from the encoder and as false with a message from the decoder.
 */
#include "tools/sound_synth/ogg_vorbis.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <stb_vorbis.h>
#include <vorbis/vorbisenc.h>

namespace sound_synth {

std::vector<unsigned char> EncodeOgg(const std::vector<double>& samples, int rate, float quality) {
    std::vector<unsigned char> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Fails for a rate or quality the encoder has no mode for. Only `info` has been set up by
    // then, so it is all there is to clear.
    if (vorbis_encode_init_vbr(&info, 1, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "lanefire-sound-synth");
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x4c464952); // fixed, so the output repeats byte for byte

    const auto put = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    {
        ogg_packet header, commentPacket, codebooks;
        vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &commentPacket);
        ogg_stream_packetin(&stream, &codebooks);
        ogg_page page;
        // Flushing forces the headers out even though they do not fill a page, because Vorbis
        // requires the audio to begin on a fresh page.
        while (ogg_stream_flush(&stream, &page) != 0)
            put(page);
    }
    constexpr std::size_t kChunk = 4096;
    std::size_t at = 0;
    bool done = false;
    while (!done) {
        // 10000 samples go in as 4096, 4096 and 1808; the next round finds none left and ends the
        // input.
        const std::size_t n = std::min(kChunk, samples.size() - at);
        if (n == 0) {
            // Writing zero samples tells the encoder that the input is over. Without it the last
            // blocks would stay inside and no page would carry the end mark that stops the outer
            // loop.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i)
                buffer[0][i] = static_cast<float>(std::clamp(samples[at + i], -1.0, 1.0));
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            at += n;
        }
        // Each chunk may complete several blocks or none, so everything ready is drained before
        // more samples go in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    put(page);
                    if (ogg_page_eos(&page))
                        done = true;
                }
            }
        }
    }
    // Torn down in reverse order of setup: the block and the analysis state refer to `info`, so it
    // goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

bool DecodeOgg(const std::vector<unsigned char>& file, std::vector<double>& samples, int& rate,
               std::string& error) {
    int channels = 0;
    short* decoded = nullptr;
    // Returns the number of frames, negative on failure, and allocates the interleaved samples
    // with malloc, so this function has to free them on both paths.
    const int frames = stb_vorbis_decode_memory(file.data(), static_cast<int>(file.size()),
                                                &channels, &rate, &decoded);
    if (frames < 0 || channels < 1 || !decoded) {
        error = "not an Ogg Vorbis file";
        std::free(decoded);
        return false;
    }
    samples.assign(static_cast<std::size_t>(frames), 0.0);
    for (int f = 0; f < frames; ++f) {
        double sum = 0.0;
        for (int c = 0; c < channels; ++c)
            sum += decoded[f * channels + c];
        // Stereo values 16384 and 0 average to 8192 and become 0.25, the same scale that 16-bit
        // WAV samples get from a division by 32768.
        samples[static_cast<std::size_t>(f)] = sum / channels / 32768.0;
    }
    std::free(decoded);
    return true;
}

} // namespace sound_synth
