// Stream output for the math value types. Kept out of the headers so that including a
// vector does not pull <ostream> into every translation unit.

#include "engine/math/bounds.hpp"
#include "engine/math/color.hpp"
#include "engine/math/matrix4x4.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/rect.hpp"
#include "engine/math/vector2.hpp"
#include "engine/math/vector3.hpp"
#include "engine/math/vector4.hpp"

#include <ostream>

namespace engine {

std::ostream& operator<<(std::ostream& os, const Vector2& v) {
    return os << '(' << v.x << ", " << v.y << ')';
}

std::ostream& operator<<(std::ostream& os, const Vector3& v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

std::ostream& operator<<(std::ostream& os, const Vector4& v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
}

std::ostream& operator<<(std::ostream& os, const Quaternion& q) {
    return os << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

std::ostream& operator<<(std::ostream& os, const Matrix4x4& m) {
    os << '[';
    for (int row = 0; row < 4; ++row) {
        os << (row == 0 ? "" : "; ") << m(row, 0) << ' ' << m(row, 1) << ' ' << m(row, 2) << ' '
           << m(row, 3);
    }
    return os << ']';
}

std::ostream& operator<<(std::ostream& os, const Bounds& b) {
    return os << "center " << b.center << " extents " << b.extents;
}

std::ostream& operator<<(std::ostream& os, const Color& c) {
    return os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

std::ostream& operator<<(std::ostream& os, const Rgba8& c) {
    // Unary + so the bytes print as numbers, not characters.
    return os << "rgba8(" << +c.r << ", " << +c.g << ", " << +c.b << ", " << +c.a << ')';
}

std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "rect(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ')';
}

} // namespace engine
