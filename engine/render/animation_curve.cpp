#include "engine/render/animation_curve.hpp"

#include "engine/core/data_value.hpp"
#include "engine/math/scalar.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

bool ByTime(const CurveKey& a, const CurveKey& b) {
    return a.time < b.time;
}

// Where a time outside the keys lands inside them, by the wrap mode of that side.
float WrapTime(float time, float start, float end, CurveWrap wrap) {
    const float length = end - start;
    switch (wrap) {
    case CurveWrap::Loop:
        return start + scalar::Repeat(time - start, length);
    case CurveWrap::PingPong:
        return start + scalar::PingPong(time - start, length);
    case CurveWrap::Clamp:
        break;
    }
    return scalar::Clamp(time, start, end);
}

float Hermite(const CurveKey& a, const CurveKey& b, float time) {
    const float span = b.time - a.time;
    if (!(span > 0.0f))
        return b.value;
    // A non-finite tangent makes a step: hold the left value until the next key.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent))
        return a.value;
    const float s = (time - a.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per second; the unit segment needs them scaled by its length.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

} // namespace

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys)
    : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), ByTime);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

void AnimationCurve::AddKey(const CurveKey& key) {
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key, ByTime);
    if (at != keys_.end() && at->time == key.time)
        *at = key;
    else
        keys_.insert(at, key);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty())
        return 0.0f;
    if (keys_.size() == 1 || std::isnan(time))
        return keys_.front().value;
    const float start = keys_.front().time;
    const float end = keys_.back().time;
    if (time < start)
        time = WrapTime(time, start, end, preWrap_);
    else if (time > end)
        time = WrapTime(time, start, end, postWrap_);
    if (time <= start)
        return keys_.front().value;
    if (time >= end)
        return keys_.back().value;
    // The first key after `time`; keys_ is sorted and time lies strictly inside.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const CurveKey& k) { return t < k.time; });
    return Hermite(*(next - 1), *next, time);
}

bool operator==(const AnimationCurve& a, const AnimationCurve& b) {
    return a.keys_ == b.keys_ && a.preWrap_ == b.preWrap_ && a.postWrap_ == b.postWrap_;
}

namespace detail {

namespace {

bool ReadFloat(const DataIn& in, float& out) {
    double d = 0;
    if (!in.GetNumber(d) || !std::isfinite(d) ||
        std::abs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        in.Expected("a number in the range of a float");
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// One key; `hasTangents` tells whether the file gave them.
bool ReadKey(const DataIn& in, CurveKey& key, bool& hasTangents) {
    hasTangents = false;
    if (in.IsArray()) {
        if (in.Size() != 2 && in.Size() != 4) {
            in.Expected("a key [time, value] or [time, value, inTangent, outTangent]");
            return false;
        }
        if (!ReadFloat(in.Element(0), key.time) || !ReadFloat(in.Element(1), key.value))
            return false;
        if (in.Size() == 4) {
            if (!ReadFloat(in.Element(2), key.inTangent) ||
                !ReadFloat(in.Element(3), key.outTangent))
                return false;
            hasTangents = true;
        }
        return true;
    }
    if (!in.IsObject()) {
        in.Expected("a key: [time, value] or {\"time\": t, \"value\": v}");
        return false;
    }
    bool ok = true;
    bool hasTime = false;
    bool hasIn = false;
    bool hasOut = false;
    in.ForEachMember([&](std::string_view name, const DataIn& value) {
        if (name == "time")
            hasTime = ReadFloat(value, key.time);
        else if (name == "value")
            ok = ReadFloat(value, key.value) && ok;
        else if (name == "inTangent")
            hasIn = ReadFloat(value, key.inTangent);
        else if (name == "outTangent")
            hasOut = ReadFloat(value, key.outTangent);
        else {
            value.Fail("unknown key field \"" + std::string(name) + "\"");
        }
    });
    if (!hasTime) {
        DataIn time;
        if (!in.Member("time", time))
            in.Fail("a key needs a \"time\"");
        return false;
    }
    // One tangent given stands for both, so a smooth key needs only one number.
    if (hasIn && !hasOut)
        key.outTangent = key.inTangent;
    if (hasOut && !hasIn)
        key.inTangent = key.outTangent;
    hasTangents = hasIn || hasOut;
    return ok;
}

bool ReadWrap(const DataIn& in, CurveWrap& wrap) {
    return DataCodec<CurveWrap>::Read(wrap, in);
}

bool ReadKeys(const DataIn& in, std::vector<CurveKey>& keys) {
    if (!in.IsArray()) {
        in.Expected("an array of keys");
        return false;
    }
    keys.clear();
    keys.reserve(in.Size());
    std::vector<bool> given;
    given.reserve(in.Size());
    for (std::size_t i = 0; i < in.Size(); ++i) {
        CurveKey key;
        bool hasTangents = false;
        if (!ReadKey(in.Element(i), key, hasTangents))
            continue; // reported; the other keys still make a curve
        keys.push_back(key);
        given.push_back(hasTangents);
    }
    // Sort keys and their flags together before filling the missing tangents in.
    std::vector<std::size_t> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a].time < keys[b].time; });
    std::vector<CurveKey> sorted;
    std::vector<bool> sortedGiven;
    sorted.reserve(keys.size());
    sortedGiven.reserve(keys.size());
    for (std::size_t i : order) {
        sorted.push_back(keys[i]);
        sortedGiven.push_back(given[i]);
    }
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (sortedGiven[i])
            continue;
        auto slope = [&](std::size_t a, std::size_t b) {
            const float dt = sorted[b].time - sorted[a].time;
            return dt > 0.0f ? (sorted[b].value - sorted[a].value) / dt : 0.0f;
        };
        const bool hasPrev = i > 0;
        const bool hasNext = i + 1 < sorted.size();
        sorted[i].inTangent = hasPrev ? slope(i - 1, i) : (hasNext ? slope(i, i + 1) : 0.0f);
        sorted[i].outTangent = hasNext ? slope(i, i + 1) : sorted[i].inTangent;
    }
    keys = std::move(sorted);
    return true;
}

} // namespace

bool ReadCurve(AnimationCurve& curve, const DataIn& in) {
    std::vector<CurveKey> keys;
    if (in.IsArray()) {
        if (!ReadKeys(in, keys))
            return false;
        const CurveWrap pre = curve.PreWrap();
        const CurveWrap post = curve.PostWrap();
        curve = AnimationCurve(std::move(keys));
        curve.SetPreWrap(pre);
        curve.SetPostWrap(post);
        return true;
    }
    if (!in.IsObject()) {
        in.Expected("a curve: {\"keys\": [[time, value], ...]} or a list of keys");
        return false;
    }
    CurveWrap pre = curve.PreWrap();
    CurveWrap post = curve.PostWrap();
    bool haveKeys = false;
    in.ForEachMember([&](std::string_view name, const DataIn& value) {
        if (name == "keys") {
            haveKeys = ReadKeys(value, keys);
        } else if (name == "wrap") {
            CurveWrap both = pre;
            if (ReadWrap(value, both))
                pre = post = both;
        } else if (name == "preWrap") {
            ReadWrap(value, pre);
        } else if (name == "postWrap") {
            ReadWrap(value, post);
        } else {
            value.Fail("unknown curve field \"" + std::string(name) + "\"");
        }
    });
    if (haveKeys)
        curve = AnimationCurve(std::move(keys));
    curve.SetPreWrap(pre);
    curve.SetPostWrap(post);
    return true;
}

void WriteCurve(const AnimationCurve& curve, DataOut& out) {
    out.BeginObject();
    out.Key("keys");
    out.BeginArray();
    for (const CurveKey& k : curve.Keys()) {
        out.BeginArray();
        out.Float(k.time);
        out.Float(k.value);
        out.Float(k.inTangent);
        out.Float(k.outTangent);
        out.EndArray();
    }
    out.EndArray();
    out.Key("preWrap");
    DataCodec<CurveWrap>::Write(curve.PreWrap(), out);
    out.Key("postWrap");
    DataCodec<CurveWrap>::Write(curve.PostWrap(), out);
    out.EndObject();
}

} // namespace detail

} // namespace engine
