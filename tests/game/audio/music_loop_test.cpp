// The racer's music loops without a gap: each piece, streamed and looping, sounds on
// through its loop point with no silent moment and no click (no jump between samples
// there larger than those inside the piece).

#include "engine/scene/resources.hpp"
#include "tests/engine/audio/audio_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace lanefire::test {
namespace {

TEST_F(AudioTest, MusicLoopsWithoutAGap) {
    engine::Resources resources(engine::FindAssetsFolder("lanefire"));
    for (const char* name : {"audio/music_menu", "audio/music_race", "audio/music_race_desert",
                             "audio/music_race_city"}) {
        SCOPED_TRACE(name);
        const auto clip = resources.Load<engine::AudioClip>(name);
        ASSERT_TRUE(clip);
        ASSERT_TRUE(clip->Streamed());
        engine::AudioSource& s = Source(clip, true);
        // Half a second before the end, so the render crosses the loop point mid-way.
        s.SetTime(clip->Length() - 0.5);
        s.Play();
        const Rendered r = Render(1.0);
        const std::size_t window = static_cast<std::size_t>(r.rate / 100); // 10 ms
        float quietest = 1.0f;
        float steepest = 0.0f;
        for (std::size_t start = 0; start + window <= r.Frames(); start += window) {
            double sum = 0.0;
            for (std::size_t f = start; f < start + window; ++f)
                sum += double(r.Sample(f, 0)) * r.Sample(f, 0);
            quietest = std::min(quietest, static_cast<float>(std::sqrt(sum / double(window))));
        }
        const std::size_t seam = r.Frames() / 2;
        float jumpAtSeam = 0.0f;
        for (std::size_t f = 1; f < r.Frames(); ++f) {
            const float jump = std::fabs(r.Sample(f, 0) - r.Sample(f - 1, 0));
            if (f + 200 > seam && f < seam + 200)
                jumpAtSeam = std::max(jumpAtSeam, jump);
            else
                steepest = std::max(steepest, jump);
        }
        EXPECT_GT(quietest, 0.01f) << "a silent 10 ms";
        EXPECT_LE(jumpAtSeam, steepest) << "a click at the loop point";
        s.Stop();
        Settle();
    }
}

} // namespace
} // namespace lanefire::test
