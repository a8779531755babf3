#pragma once
// A plane as normal and distance: the points p with Dot(normal, p) + distance = 0.

#include "game/track/vector3_g.hpp"

#include <string>

namespace game {

/// An infinite plane. The normal need not be unit length; distances are then scaled by it.
struct PlaneG {
    Vector3G normal;
    float distance = 0.0f;

    constexpr PlaneG() = default;
    constexpr PlaneG(const Vector3G& normal_, float distance_)
        : normal(normal_)
        , distance(distance_) {}
    /// Through `point`.
    constexpr PlaneG(const Vector3G& normal_, const Vector3G& point)
        : normal(normal_)
        , distance(-Vector3G::Dot(normal_, point)) {}
    /// Through three points; the normal Cross(p1 - p0, p2 - p0) is not normalised.
    constexpr PlaneG(const Vector3G& p0, const Vector3G& p1, const Vector3G& p2)
        : normal(Vector3G::Cross(p1 - p0, p2 - p0))
        , distance(-Vector3G::Dot(normal, p0)) {}

    void SetNormalAndPoint(const Vector3G& normal_, const Vector3G& point);
    void Set3Points(const Vector3G& p0, const Vector3G& p1, const Vector3G& p2);

    /// Signed: Dot(normal, p) + distance (a true distance only for a unit normal).
    constexpr float GetDistanceToPoint(const Vector3G& p) const {
        return Vector3G::Dot(normal, p) + distance;
    }
    Vector3G ReflectPoint(const Vector3G& p) const;
    Vector3G ReflectVector(const Vector3G& v) const;
    Vector3G ProjectPoint(const Vector3G& p) const;
    Vector3G ProjectVector(const Vector3G& v) const;
    /// Makes the normal unit length and scales the distance with it; a normal too short
    /// to have a direction is left, and so is the distance.
    void Normalize();

    /// "( nx, ny, nz, distance)".
    std::string ToString() const;
};

} // namespace game
