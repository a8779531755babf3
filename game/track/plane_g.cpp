#include "game/track/plane_g.hpp"

#include "game/track/math_c.hpp"

namespace game {

void PlaneG::SetNormalAndPoint(const Vector3G& normal_, const Vector3G& point) {
    *this = PlaneG(normal_, point);
}

void PlaneG::Set3Points(const Vector3G& p0, const Vector3G& p1, const Vector3G& p2) {
    *this = PlaneG(p0, p1, p2);
}

Vector3G PlaneG::ReflectPoint(const Vector3G& p) const {
    return p - normal * (2.0f * GetDistanceToPoint(p));
}

Vector3G PlaneG::ReflectVector(const Vector3G& v) const {
    return v - normal * (2.0f * Vector3G::Dot(normal, v));
}

Vector3G PlaneG::ProjectPoint(const Vector3G& p) const {
    return p - normal * GetDistanceToPoint(p);
}

Vector3G PlaneG::ProjectVector(const Vector3G& v) const {
    return v - normal * Vector3G::Dot(normal, v);
}

void PlaneG::Normalize() {
    const float length = normal.Normalize();
    if (length >= MathC::Epsilon)
        distance /= length;
}

std::string PlaneG::ToString() const {
    return detail::FormatFloats("( ", {normal.x, normal.y, normal.z, distance});
}

} // namespace game
