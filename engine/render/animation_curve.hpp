#pragma once
// A curve of key frames over time, evaluated with cubic Hermite segments. Effects use
// curves for size and fade over a particle's life; animators use one per animated axis.
//
// Data files hold a curve as an object:
//   {"keys": [[0, 0], [1, 1]], "preWrap": "Clamp", "postWrap": "Loop"}
// or just the key list. A key is [time, value], [time, value, inTangent, outTangent] or
// {"time": t, "value": v, "inTangent": a, "outTangent": b}. Tangents left out are the
// slopes to the neighbouring keys, so a list of [time, value] pairs is piecewise linear.
// "wrap" sets both wrap modes at once.

#include "engine/core/component_type.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

/// What a curve does before its first key and after its last.
enum class CurveWrap : std::uint8_t {
    Clamp,    ///< holds the end value
    Loop,     ///< repeats from the start
    PingPong, ///< runs back and forth
};

} // namespace engine

template <>
struct engine::EnumNames<engine::CurveWrap> {
    static constexpr engine::EnumName<engine::CurveWrap> kNames[] = {
        {"Clamp", engine::CurveWrap::Clamp},
        {"Loop", engine::CurveWrap::Loop},
        {"PingPong", engine::CurveWrap::PingPong}};
};

namespace engine {

/// One key frame: a value at a time, with the slopes (value per second) arriving at it
/// and leaving it.
struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

/// A function of time through key frames. Between two keys it follows the cubic Hermite
/// spline their values and tangents define; outside them the wrap modes apply. A curve
/// without keys is 0 everywhere; one key is constant.
class AnimationCurve {
public:
    /// No keys.
    AnimationCurve() = default;
    /// Takes the keys in any order (they are sorted by time).
    explicit AnimationCurve(std::vector<CurveKey> keys);

    /// A straight line from (t0, v0) to (t1, v1), clamped outside.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    /// From (t0, v0) to (t1, v1) with flat ends: slow, fast, slow.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    /// `value` from t0 to t1 (and, clamped, everywhere).
    static AnimationCurve Constant(float t0, float t1, float value);

    /// The curve's value at `time`.
    float Evaluate(float time) const;

    /// Inserts a key in time order; a key at a time already held replaces it.
    void AddKey(const CurveKey& key);
    /// Removes every key.
    void Clear() { keys_.clear(); }
    std::span<const CurveKey> Keys() const { return keys_; }
    std::size_t KeyCount() const { return keys_.size(); }
    bool Empty() const { return keys_.empty(); }

    /// Time of the first and the last key (0 without keys).
    float StartTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
    float EndTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

    CurveWrap PreWrap() const { return preWrap_; }
    CurveWrap PostWrap() const { return postWrap_; }
    void SetPreWrap(CurveWrap wrap) { preWrap_ = wrap; }
    void SetPostWrap(CurveWrap wrap) { postWrap_ = wrap; }
    /// Sets both wrap modes.
    void SetWrap(CurveWrap wrap) { preWrap_ = postWrap_ = wrap; }

    friend bool operator==(const AnimationCurve&, const AnimationCurve&);

private:
    std::vector<CurveKey> keys_;
    CurveWrap preWrap_ = CurveWrap::Clamp;
    CurveWrap postWrap_ = CurveWrap::Clamp;
};

inline bool operator==(const CurveKey& a, const CurveKey& b) {
    return a.time == b.time && a.value == b.value && a.inTangent == b.inTangent &&
           a.outTangent == b.outTangent;
}

namespace detail {
bool ReadCurve(AnimationCurve& curve, const DataIn& in);
void WriteCurve(const AnimationCurve& curve, DataOut& out);
} // namespace detail

/// Curves in data files (the format is at the top of this header).
template <>
struct DataCodec<AnimationCurve> {
    static constexpr bool kSupported = true;
    static bool Read(AnimationCurve& v, const DataIn& in) { return detail::ReadCurve(v, in); }
    static void Write(const AnimationCurve& v, DataOut& out) { detail::WriteCurve(v, out); }
};

} // namespace engine
