// lanefire-vehicle-models: the game's cars and traffic, made from a handful of numbers each.
//
//   lanefire-vehicle-models --out assets                          # rewrite the vehicles
//   lanefire-vehicle-models --check assets --out <scratch>        # exit 1 if not current
//
// Every vehicle is a low-poly, flat-shaded body built from two side profiles (the lower
// body and the cabin) pushed out across its width, with glass, bumpers, lights and
// details laid on it. Each one is written as three models under models/vehicles:
//   NAME_body.glb    the painted shell, white, so the object's tint is its paint;
//   NAME_trim.glb    glass, bumpers, grille and the other parts that keep their colour;
//   NAME_lights.glb  head- and tail-lights, drawn unlit so they glow;
// plus one shared tyre and rim. The templates of the player's cars (templates/cars) and of
// the traffic (templates/traffic) put the parts together with their colliders.

#include "engine/math/color.hpp"
#include "engine/math/vector3.hpp"
#include "tools/model_kit/generated_files.hpp"
#include "tools/model_kit/mesh_builder.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::Color;
using engine::Vector3;
using modelkit::Hex;
using modelkit::MeshBuilder;
using Json = nlohmann::ordered_json;

namespace {

/// The shape of one vehicle, in metres, the car's origin on the ground under its centre,
/// +z forward.
struct VehicleShape {
    const char* file; // model name stem
    float length;
    float width;
    float wheelRadius;
    float wheelBase;  // front to rear axle
    float clearance;  // underside above the ground
    float tailHeight; // top of the rear face
    float beltHeight; // top of the lower body where it meets the glass
    float noseHeight; // top of the front face
    float roofHeight;
    float cabinStart; // rear foot of the cabin, fraction of the length from the rear
    float cabinEnd;   // front foot of the windscreen, same measure
    float rearRake;   // how far the rear glass leans in along z
    float frontRake;  // how far the windscreen leans back along z
    float roofTaper;  // roof width over belt width
    float spoiler;    // wing height above the tail, 0 for none
    int details;      // bits of Detail below
    int axles = 2;
    float cargoHeight = 0.0f; // a lorry's box behind the cab, 0 for none
};

enum Detail {
    kSkirts = 1,     // dark sills along the sides
    kScoop = 2,      // a bonnet scoop
    kExhausts = 4,   // twin pipes under the rear bumper
    kStripe = 8,     // a dark stripe over the bonnet and roof (trim colour)
    kRoofRack = 16,  // bars on the roof
    kSideVents = 32, // intakes ahead of the rear wheels
    kFoglights = 64, // a second pair of lamps low in the bumper
    kFins = 128,     // rear fins beside the tail (prototype)
};

const Color kGlass = Hex("#1d2633");
const Color kTrim = Hex("#24272d");
const Color kChrome = Hex("#b9c0c9");
const Color kGrille = Hex("#121418");
const Color kHead = Hex("#fff6d8");
const Color kTail = Hex("#ff2a2a");
const Color kWhite = Color::White();

/// A profile point: z along the car, y up.
struct P2 {
    float z, y;
};

/// Pushes a convex side profile (clockwise with z to the right and y up) out across the
/// car: its two sides at ±halfWidth(y), narrowing linearly from `halfBottom` at the
/// profile's lowest point to `halfTop` at its highest, and a face along each edge.
void Extrude(MeshBuilder& mb, const std::vector<P2>& profile, float halfBottom, float halfTop,
             const Color& color, bool withBottom = false) {
    float lo = profile[0].y, hi = profile[0].y;
    for (const P2& p : profile) {
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
    }
    auto half = [&](float y) {
        const float t = hi > lo ? (y - lo) / (hi - lo) : 0.0f;
        return halfBottom + (halfTop - halfBottom) * t;
    };
    std::vector<Vector3> right, left;
    for (const P2& p : profile)
        right.push_back({half(p.y), p.y, p.z});
    for (auto it = profile.rbegin(); it != profile.rend(); ++it)
        left.push_back({-half(it->y), it->y, it->z});
    mb.AddPolygon(right, color);
    mb.AddPolygon(left, color);
    for (std::size_t i = 0; i < profile.size(); ++i) {
        const P2& a = profile[i];
        const P2& b = profile[(i + 1) % profile.size()];
        const bool bottom = a.y <= lo + 1e-4f && b.y <= lo + 1e-4f;
        if (bottom && !withBottom)
            continue;
        mb.AddQuad({-half(a.y), a.y, a.z}, {-half(b.y), b.y, b.z}, {half(b.y), b.y, b.z},
                   {half(a.y), a.y, a.z}, color);
    }
}

/// `corners` pulled towards their centre by `inset` metres (roughly) and pushed `lift`
/// metres along `normal`: a pane or a panel lying on a face.
std::vector<Vector3> Inset(std::vector<Vector3> corners, float inset, const Vector3& lift) {
    Vector3 c{};
    for (const Vector3& p : corners)
        c = c + p;
    c = c * (1.0f / static_cast<float>(corners.size()));
    for (Vector3& p : corners) {
        const Vector3 d = c - p;
        const float m = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const float k = m > inset ? inset / m : 0.5f;
        p = p + d * k + lift;
    }
    return corners;
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * t;
}

/// The three models of one vehicle.
struct VehicleMeshes {
    MeshBuilder body, trim, lights;
};

/// Axle positions along z, rear first.
std::vector<float> Axles(const VehicleShape& s) {
    std::vector<float> z;
    const float rear = -s.wheelBase * 0.5f;
    const float front = s.wheelBase * 0.5f;
    if (s.axles >= 3) {
        z.push_back(rear - s.wheelRadius * 2.3f);
        z.push_back(rear);
    } else {
        z.push_back(rear);
    }
    z.push_back(front);
    return z;
}

VehicleMeshes BuildVehicle(const VehicleShape& s) {
    VehicleMeshes m;
    const float L = s.length, hw = s.width * 0.5f;
    const float zr = -L * 0.5f, zf = L * 0.5f;
    const float yb = s.clearance;
    const float zc0 = zr + L * s.cabinStart; // rear foot of the cabin
    const float zc1 = zr + L * s.cabinEnd;   // front foot of the windscreen

    // Lower body: tail, deck, belt under the cabin, bonnet falling to the nose.
    const float noseRound = std::min(0.35f, L * 0.06f);
    std::vector<P2> lower = {{zr, yb},
                             {zr, s.tailHeight - 0.08f},
                             {zr + 0.12f, s.tailHeight},
                             {zc1, s.beltHeight},
                             {zf - noseRound, s.noseHeight},
                             {zf, s.noseHeight - noseRound * 0.6f},
                             {zf, yb + 0.08f},
                             {zf - 0.12f, yb}};
    Extrude(m.body, lower, hw * 0.97f, hw, kWhite);

    // Cabin: rear glass, roof, windscreen; a little narrower than the body.
    const float cabinBase = std::max(s.tailHeight, s.beltHeight);
    const float cw = hw * 0.94f, rw = hw * 0.94f * s.roofTaper;
    const std::vector<P2> cabin = {{zc0, cabinBase},
                                   {zc0 + s.rearRake, s.roofHeight},
                                   {zc1 - s.frontRake, s.roofHeight},
                                   {zc1, s.beltHeight}};
    Extrude(m.body, cabin, cw, rw, kWhite);

    // Glass laid on the cabin's faces: windscreen, rear window, and two side windows a side.
    const float lift = 0.012f;
    const Vector3 rb{-cw, cabinBase, zc0}, rt{-rw, s.roofHeight, zc0 + s.rearRake};
    const Vector3 ft{-rw, s.roofHeight, zc1 - s.frontRake}, fb{-cw, s.beltHeight, zc1};
    auto mirror = [](Vector3 v) { return Vector3{-v.x, v.y, v.z}; };
    {
        // Windscreen: bottom-left, top-left, top-right, bottom-right seen from the front.
        const Vector3 n = {0.0f, s.frontRake, s.roofHeight - s.beltHeight};
        const float nm = std::sqrt(n.y * n.y + n.z * n.z);
        const Vector3 up = n * (lift / nm);
        m.trim.AddPolygon(Inset({mirror(fb), mirror(ft), ft, fb}, 0.09f, up), kGlass);
        const Vector3 nr = {0.0f, s.rearRake, -(s.roofHeight - cabinBase)};
        const float nrm = std::sqrt(nr.y * nr.y + nr.z * nr.z);
        m.trim.AddPolygon(Inset({rb, rt, mirror(rt), mirror(rb)}, 0.09f, nr * (lift / nrm)),
                          kGlass);
    }
    for (int side = -1; side <= 1; side += 2) {
        auto at = [&](const Vector3& v) { return side > 0 ? mirror(v) : v; };
        const Vector3 out{static_cast<float>(side) * lift, 0.0f, 0.0f};
        const float pillar = 0.5f; // B-pillar position along the cabin side
        const Vector3 mb0 = Lerp(rb, fb, pillar), mt0 = Lerp(rt, ft, pillar);
        std::vector<Vector3> rearPane = {at(rb), at(rt), at(mt0), at(mb0)};
        std::vector<Vector3> frontPane = {at(mb0), at(mt0), at(ft), at(fb)};
        if (side > 0) {
            std::reverse(rearPane.begin(), rearPane.end());
            std::reverse(frontPane.begin(), frontPane.end());
        }
        m.trim.AddPolygon(Inset(rearPane, 0.08f, out), kGlass);
        m.trim.AddPolygon(Inset(frontPane, 0.08f, out), kGlass);
    }

    // Bumpers, grille, lights.
    const float bumperH = std::min(0.22f, (s.noseHeight - yb) * 0.35f);
    m.trim.AddBox({0, yb + bumperH * 0.5f, zf - 0.04f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                  {hw * 1.005f, bumperH * 0.5f, 0.09f}, kTrim);
    m.trim.AddBox({0, yb + bumperH * 0.5f, zr + 0.04f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                  {hw * 1.005f, bumperH * 0.5f, 0.09f}, kTrim);
    const float frontMid = (yb + bumperH + s.noseHeight - noseRound * 0.6f) * 0.5f;
    m.trim.AddQuad({-hw * 0.42f, frontMid - 0.09f, zf + 0.006f},
                   {-hw * 0.42f, frontMid + 0.07f, zf + 0.006f},
                   {hw * 0.42f, frontMid + 0.07f, zf + 0.006f},
                   {hw * 0.42f, frontMid - 0.09f, zf + 0.006f}, kGrille);
    const float lampW = std::min(0.34f, hw * 0.28f);
    const float lampY = s.noseHeight - noseRound * 0.6f - 0.12f;
    for (int side = -1; side <= 1; side += 2) {
        const float x = static_cast<float>(side) * (hw - lampW * 0.5f - 0.08f);
        m.lights.AddQuad({x - lampW * 0.5f, lampY - 0.06f, zf + 0.01f},
                         {x - lampW * 0.5f, lampY + 0.06f, zf + 0.01f},
                         {x + lampW * 0.5f, lampY + 0.06f, zf + 0.01f},
                         {x + lampW * 0.5f, lampY - 0.06f, zf + 0.01f}, kHead);
        const float ty = s.tailHeight - 0.16f;
        m.lights.AddQuad({x + lampW * 0.5f, ty - 0.06f, zr - 0.01f},
                         {x + lampW * 0.5f, ty + 0.06f, zr - 0.01f},
                         {x - lampW * 0.5f, ty + 0.06f, zr - 0.01f},
                         {x - lampW * 0.5f, ty - 0.06f, zr - 0.01f}, kTail);
        if (s.details & kFoglights) {
            const float fy = yb + bumperH * 0.5f;
            m.lights.AddQuad(
                {x - 0.08f, fy - 0.04f, zf + 0.06f}, {x - 0.08f, fy + 0.04f, zf + 0.06f},
                {x + 0.08f, fy + 0.04f, zf + 0.06f}, {x + 0.08f, fy - 0.04f, zf + 0.06f}, kHead);
        }
    }

    // Details that set the cars apart.
    if (s.details & kSkirts)
        for (int side = -1; side <= 1; side += 2)
            m.trim.AddBox({static_cast<float>(side) * hw * 0.99f, yb + 0.07f, 0.0f}, {1, 0, 0},
                          {0, 1, 0}, {0, 0, 1}, {0.04f, 0.07f, L * 0.32f}, kTrim);
    if (s.details & kScoop) {
        const float z = (zc1 + zf) * 0.5f;
        const float y = s.beltHeight + (s.noseHeight - s.beltHeight) * 0.45f;
        m.trim.AddBox({0, y + 0.05f, z}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.22f, 0.06f, 0.3f},
                      kGrille);
    }
    if (s.details & kExhausts)
        for (int side = -1; side <= 1; side += 2)
            m.trim.AddBox({static_cast<float>(side) * hw * 0.45f, yb + 0.05f, zr - 0.1f}, {1, 0, 0},
                          {0, 1, 0}, {0, 0, 1}, {0.06f, 0.05f, 0.08f}, kChrome);
    if (s.details & kStripe) {
        const float y0 = s.noseHeight + 0.01f;
        m.trim.AddQuad({-0.16f, s.beltHeight + 0.012f, zc1}, {-0.16f, y0, zf - noseRound},
                       {0.16f, y0, zf - noseRound}, {0.16f, s.beltHeight + 0.012f, zc1}, kTrim);
        m.trim.AddQuad({-0.16f, s.roofHeight + 0.01f, zc0 + s.rearRake},
                       {-0.16f, s.roofHeight + 0.01f, zc1 - s.frontRake},
                       {0.16f, s.roofHeight + 0.01f, zc1 - s.frontRake},
                       {0.16f, s.roofHeight + 0.01f, zc0 + s.rearRake}, kTrim);
    }
    if (s.details & kRoofRack)
        for (int side = -1; side <= 1; side += 2)
            m.trim.AddBox({static_cast<float>(side) * rw * 0.8f, s.roofHeight + 0.06f,
                           (zc0 + s.rearRake + zc1 - s.frontRake) * 0.5f},
                          {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                          {0.03f, 0.04f, (zc1 - s.frontRake - zc0 - s.rearRake) * 0.45f}, kChrome);
    if (s.details & kSideVents)
        for (int side = -1; side <= 1; side += 2) {
            const float x = static_cast<float>(side) * (hw + 0.005f);
            const float z = zc0 - 0.1f, y = (yb + s.beltHeight) * 0.55f;
            std::vector<Vector3> v = {{x, y - 0.12f, z - 0.35f},
                                      {x, y + 0.12f, z - 0.2f},
                                      {x, y + 0.12f, z + 0.25f},
                                      {x, y - 0.12f, z + 0.25f}};
            if (side < 0)
                std::reverse(v.begin(), v.end());
            m.trim.AddPolygon(v, kGrille);
        }
    if (s.details & kFins)
        for (int side = -1; side <= 1; side += 2)
            m.body.AddBox({static_cast<float>(side) * hw * 0.7f, s.tailHeight + 0.18f, zr + 0.45f},
                          {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.04f, 0.18f, 0.4f}, kWhite);
    if (s.spoiler > 0.0f) {
        const float y = s.tailHeight + s.spoiler;
        for (int side = -1; side <= 1; side += 2)
            m.trim.AddBox(
                {static_cast<float>(side) * hw * 0.55f, (s.tailHeight + y) * 0.5f, zr + 0.25f},
                {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.04f, s.spoiler * 0.5f, 0.06f}, kTrim);
        m.body.AddBox({0, y + 0.03f, zr + 0.22f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                      {hw * 0.92f, 0.03f, 0.2f}, kWhite, true);
    }
    if (s.cargoHeight > 0.0f) {
        // A lorry's box over the rear, behind the cab, in the body's colour with a dark
        // band at its foot.
        const float z0 = zr + 0.05f, z1 = zc0 - 0.15f;
        m.body.AddBox({0, s.tailHeight + s.cargoHeight * 0.5f, (z0 + z1) * 0.5f}, {1, 0, 0},
                      {0, 1, 0}, {0, 0, 1}, {hw * 1.02f, s.cargoHeight * 0.5f, (z1 - z0) * 0.5f},
                      kWhite, true);
        m.trim.AddBox({0, s.tailHeight + 0.06f, (z0 + z1) * 0.5f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                      {hw * 1.03f, 0.06f, (z1 - z0) * 0.5f + 0.01f}, kTrim);
    }
    // Dark wheel arches: a shadowed box where each wheel sits, so the wheels read as set in.
    for (float z : Axles(s))
        for (int side = -1; side <= 1; side += 2)
            m.trim.AddBox({static_cast<float>(side) * (hw - 0.01f), s.wheelRadius, z}, {1, 0, 0},
                          {0, 1, 0}, {0, 0, 1},
                          {0.02f, s.wheelRadius * 0.8f, s.wheelRadius * 1.12f}, kGrille);
    return m;
}

/// The tyre: a twelve-sided drum about x, one metre across, 0.5 m wide; its wheel object
/// scales it to the vehicle's wheel.
MeshBuilder BuildTyre() {
    MeshBuilder mb;
    constexpr int kSides = 12;
    constexpr float kPi = 3.14159265f;
    std::vector<Vector3> outer, inner;
    for (int i = 0; i < kSides; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / kSides;
        const float y = 0.5f * std::cos(a), z = 0.5f * std::sin(a);
        outer.push_back({0.25f, y, z});
        inner.push_back({-0.25f, y, z});
    }
    const Color tyre = Hex("#16171a");
    for (int i = 0; i < kSides; ++i) {
        const int j = (i + 1) % kSides;
        mb.AddQuad(inner[i], inner[j], outer[j], outer[i], tyre);
    }
    // The rings run anticlockwise about +x: the outer cap faces +x as it is.
    mb.AddPolygon(outer, tyre);
    mb.AddPolygon(std::vector<Vector3>(inner.rbegin(), inner.rend()), tyre);
    return mb;
}

/// A rim on the wheel's outer face (+x): `spokes` spokes around a hub, one metre scale.
MeshBuilder BuildRim(int spokes, const Color& color) {
    MeshBuilder mb;
    constexpr float kPi = 3.14159265f;
    const float x = 0.26f;
    constexpr int kSides = 12;
    std::vector<Vector3> ring;
    for (int i = 0; i < kSides; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / kSides;
        ring.push_back({x, 0.34f * std::cos(a), 0.34f * std::sin(a)});
    }
    mb.AddPolygon(ring, color * 0.55f);
    for (int k = 0; k < spokes; ++k) {
        const float a = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(spokes);
        const Vector3 dir{0.0f, std::cos(a), std::sin(a)};
        const Vector3 side{0.0f, -std::sin(a), std::cos(a)};
        const float w = spokes <= 5 ? 0.07f : 0.045f;
        const Vector3 c{x + 0.01f, 0, 0};
        mb.AddQuad(c - side * w, c + dir * 0.33f - side * w, c + dir * 0.33f + side * w,
                   c + side * w, color);
    }
    mb.AddBox({x + 0.015f, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.01f, 0.08f, 0.08f}, color);
    return mb;
}

/// The coin on the road: a gold disc standing across the road (faces along z), one metre
/// across, with a raised centre so it reads as a coin and not a plate.
MeshBuilder BuildCoin() {
    MeshBuilder mb;
    constexpr int kSides = 16;
    constexpr float kPi = 3.14159265f;
    const Color gold = Hex("#ffd23f"), rim = Hex("#d9a21f"), face = Hex("#ffe27a");
    auto ring = [&](float radius, float z) {
        std::vector<Vector3> v;
        for (int i = 0; i < kSides; ++i) {
            const float a = 2.0f * kPi * static_cast<float>(i) / kSides;
            v.push_back({radius * std::cos(a), radius * std::sin(a), z});
        }
        return v;
    };
    const std::vector<Vector3> back = ring(0.5f, 0.06f), front = ring(0.5f, -0.06f);
    for (int i = 0; i < kSides; ++i) {
        const int j = (i + 1) % kSides;
        mb.AddQuad(front[j], back[j], back[i], front[i], rim);
    }
    // A ring runs anticlockwise about +z, so it faces +z as it is.
    mb.AddPolygon(std::vector<Vector3>(front.rbegin(), front.rend()), gold);
    mb.AddPolygon(back, gold);
    // The raised centres, a little proud of both faces.
    for (float z : {-0.075f, 0.075f}) {
        std::vector<Vector3> inner = ring(0.3f, z);
        if (z < 0.0f)
            std::reverse(inner.begin(), inner.end());
        mb.AddPolygon(inner, face);
    }
    return mb;
}

Json Vec(float x, float y, float z) {
    return Json::array({x, y, z});
}

Json MeshObject(const std::string& name, const std::string& mesh, const std::string& color,
                const char* material = nullptr) {
    Json r = {{"type", "MeshRenderer"}, {"mesh", mesh}};
    if (material)
        r["materials"] = Json::array({material});
    if (!color.empty())
        r["color"] = color;
    return {{"name", name}, {"components", Json::array({r})}};
}

/// The box that stands for the vehicle in physics: body and cabin together.
Json Collider(const VehicleShape& s) {
    const float top = std::max(s.roofHeight, s.tailHeight + s.cargoHeight);
    return {{"type", "BoxCollider"},
            {"center", Vec(0, (s.clearance + top) * 0.5f, 0)},
            {"size", Vec(s.width, top - s.clearance, s.length)}};
}

/// The parts every vehicle template shares: body, trim, lights, wheels and shadow.
Json VehicleParts(const VehicleShape& s, const std::string& paint, bool player) {
    const std::string base = std::string("models/vehicles/") + s.file;
    Json children = Json::array();
    children.push_back(MeshObject("Body", base + "_body", paint));
    children.push_back(MeshObject("Trim", base + "_trim", ""));
    Json lights = MeshObject("HeadLights", base + "_lights", "", "materials/vehicles/lamp");
    lights["tag"] = "HeadLights";
    children.push_back(lights);
    const std::vector<float> axles = Axles(s);
    const float d = s.wheelRadius * 2.0f;
    // The tyre's outer face stands 2 cm proud of the body's side.
    const float x = s.width * 0.5f + 0.02f - 0.25f * d * 0.55f;
    int n = 0;
    for (std::size_t a = 0; a < axles.size(); ++a)
        for (int side = -1; side <= 1; side += 2) {
            const bool front = a + 1 == axles.size();
            Json wheel =
                MeshObject(std::string("Wheel") + (front ? "F" : "R") + (side < 0 ? "L" : "R") +
                               (axles.size() > 2 && !front ? std::to_string(a) : ""),
                           "models/vehicles/tyre", "");
            wheel["position"] = Vec(static_cast<float>(side) * x, s.wheelRadius, axles[a]);
            wheel["scale"] = Vec(d * 0.55f, d, d);
            if (player)
                wheel["components"].push_back(
                    {{"type", "PlayerWheelsRotation"}, {"wheelRadius", s.wheelRadius}});
            // Every wheel turns the same way about the car's x axis; on the left the rim is
            // turned round so that it faces out.
            Json rim = MeshObject("Rim", "models/vehicles/rim_0", "");
            if (side < 0)
                rim["rotation"] = Vec(0, 180, 0);
            wheel["children"] = Json::array({rim});
            children.push_back(wheel);
            ++n;
        }
    Json shadow = {
        {"name", "veh_shadow"},
        {"position", Vec(0, 0.05f, 0)},
        {"components", Json::array({{{"type", "PlayerShadow"}, {"terrainHeight", 0.55f}},
                                    {{"type", "BlobShadow"},
                                     {"size", Json::array({s.width * 1.25f, s.length * 1.12f})},
                                     {"opacity", 0.6f},
                                     {"projection", "FixedHeight"},
                                     {"groundHeight", 0.02f}}})}};
    children.push_back(shadow);
    // The box that stands for the vehicle in physics, on a child so that templates built
    // on a shared vehicle template can add it; it belongs to the parent's body.
    children.push_back({{"name", "Collider"}, {"components", Json::array({Collider(s)})}});
    return children;
}

struct PlayerCar {
    const char* id;   // the catalogue id
    const char* name; // the object's name in the garage
    VehicleShape shape;
    const char* paint;
    int start; // starting stat level (all five)
    int max;   // highest stat level the garage sells
};

// From a small hatchback to a prototype: longer, lower and wider as the price rises.
//  file         len   wid  wheelR base clear tail  belt  nose  roof cab0  cab1 rRake fRake taper
//  spoil details
const PlayerCar kPlayerCars[] = {
    {"Car1",
     "Hatchback",
     {"car01_hatchback", 3.9f, 1.78f, 0.33f, 2.5f, 0.18f, 0.98f, 0.95f, 0.82f, 1.48f, 0.02f, 0.66f,
      0.12f, 0.75f, 0.86f, 0.0f, kFoglights},
     "#ff3b30",
     1,
     4},
    {"Car2",
     "Compact",
     {"car02_compact", 4.1f, 1.8f, 0.34f, 2.6f, 0.17f, 0.96f, 0.92f, 0.78f, 1.42f, 0.14f, 0.66f,
      0.38f, 0.7f, 0.84f, 0.0f, kSkirts},
     "#ff9f0a",
     1,
     5},
    {"Car3",
     "Coupe",
     {"car03_coupe", 4.4f, 1.84f, 0.35f, 2.7f, 0.15f, 0.92f, 0.88f, 0.72f, 1.3f, 0.18f, 0.62f,
      0.62f, 0.8f, 0.8f, 0.0f, kSkirts | kExhausts},
     "#ffd60a",
     2,
     6},
    {"Car4",
     "Sedan",
     {"car04_sedan", 4.8f, 1.86f, 0.35f, 2.9f, 0.17f, 1.0f, 0.94f, 0.8f, 1.44f, 0.22f, 0.64f, 0.42f,
      0.62f, 0.86f, 0.0f, kRoofRack},
     "#0a84ff",
     2,
     6},
    {"Car5",
     "Roadster",
     {"car05_roadster", 4.2f, 1.82f, 0.34f, 2.6f, 0.14f, 0.86f, 0.84f, 0.7f, 1.16f, 0.26f, 0.6f,
      0.32f, 0.36f, 0.7f, 0.0f, kStripe},
     "#ff2d92",
     3,
     7},
    {"Car6",
     "Muscle",
     {"car06_muscle", 4.9f, 1.95f, 0.37f, 2.9f, 0.16f, 0.98f, 0.96f, 0.9f, 1.36f, 0.24f, 0.58f,
      0.48f, 0.6f, 0.82f, 0.12f, kScoop | kStripe | kExhausts},
     "#30d158",
     3,
     7},
    {"Car7",
     "Rally",
     {"car07_rally", 4.3f, 1.86f, 0.36f, 2.6f, 0.24f, 1.06f, 1.02f, 0.9f, 1.52f, 0.08f, 0.64f,
      0.22f, 0.66f, 0.86f, 0.22f, kScoop | kRoofRack | kFoglights | kSkirts},
     "#64d2ff",
     4,
     8},
    {"Car8",
     "GrandTourer",
     {"car08_grandtourer", 4.8f, 1.94f, 0.37f, 2.9f, 0.14f, 0.92f, 0.9f, 0.74f, 1.28f, 0.16f, 0.58f,
      0.72f, 0.8f, 0.78f, 0.0f, kSkirts | kExhausts | kSideVents},
     "#bf5af2",
     4,
     8},
    {"Car9",
     "Supercar",
     {"car09_supercar", 4.6f, 2.0f, 0.36f, 2.7f, 0.12f, 0.9f, 0.8f, 0.6f, 1.14f, 0.22f, 0.6f, 0.75f,
      0.9f, 0.72f, 0.2f, kSideVents | kSkirts | kExhausts},
     "#ff453a",
     5,
     9},
    {"Car10",
     "Hypercar",
     {"car10_hypercar", 4.7f, 2.04f, 0.36f, 2.75f, 0.1f, 0.88f, 0.76f, 0.54f, 1.08f, 0.3f, 0.62f,
      0.7f, 0.95f, 0.68f, 0.28f, kSideVents | kSkirts | kStripe | kFins},
     "#f5a524",
     6,
     10},
    {"Car11",
     "Prototype",
     {"car11_prototype", 4.9f, 2.06f, 0.35f, 2.9f, 0.09f, 0.84f, 0.7f, 0.46f, 1.02f, 0.36f, 0.64f,
      0.5f, 1.0f, 0.62f, 0.34f, kFins | kSideVents | kSkirts | kFoglights},
     "#eef2fa",
     7,
     10},
};

struct TrafficKind {
    const char* name;
    VehicleShape shape;
    std::vector<const char*> colours; // muted beside the player's car
};

const TrafficKind kTraffic[] = {
    {"Hatchback",
     {"traffic_hatchback", 3.9f, 1.76f, 0.32f, 2.5f, 0.18f, 1.0f, 0.96f, 0.84f, 1.5f, 0.02f, 0.66f,
      0.1f, 0.72f, 0.86f, 0.0f, 0},
     {"#8d949c", "#7a5656", "#5f7386"}},
    {"Saloon",
     {"traffic_saloon", 4.7f, 1.82f, 0.34f, 2.85f, 0.18f, 1.02f, 0.96f, 0.82f, 1.46f, 0.22f, 0.64f,
      0.42f, 0.62f, 0.86f, 0.0f, 0},
     {"#c8c2b4", "#4b5563", "#6d7c5e"}},
    {"Estate",
     {"traffic_estate", 4.8f, 1.84f, 0.34f, 2.85f, 0.18f, 1.06f, 0.98f, 0.84f, 1.5f, 0.02f, 0.64f,
      0.06f, 0.62f, 0.88f, 0.0f, kRoofRack},
     {"#93836a", "#5b6770", "#a6a9ad"}},
    {"Van",
     {"traffic_van", 5.2f, 2.0f, 0.36f, 3.3f, 0.22f, 1.2f, 1.12f, 1.0f, 2.3f, 0.0f, 0.8f, 0.0f,
      0.55f, 0.96f, 0.0f, 0},
     {"#d9d9d6", "#5c6f8a", "#8a7a5c"}},
    {"Lorry",
     {"traffic_lorry", 8.4f, 2.4f, 0.5f, 4.6f, 0.36f, 1.3f, 1.3f, 1.3f, 2.9f, 0.74f, 0.92f, 0.0f,
      0.22f, 0.94f, 0.0f, 0, 3, 2.2f},
     {"#9a4a3a", "#3f5f7a", "#c7c2b0"}},
    {"Bus",
     {"traffic_bus", 11.0f, 2.5f, 0.5f, 6.2f, 0.3f, 1.3f, 1.3f, 1.25f, 3.1f, 0.01f, 0.98f, 0.0f,
      0.12f, 0.97f, 0.0f, 0},
     {"#d9a13b", "#4d7f6b", "#b4413e"}},
};

/// The template of one player car: the shared car behaviour (templates/PlayerCar) with
/// this car's catalogue record, collider and parts.
Json PlayerCarTemplate(const PlayerCar& car) {
    Json record = {{"carId", car.id},
                   {"acceleration", car.start},
                   {"speed", car.start},
                   {"resistance", car.start},
                   {"nitroSpeed", car.start},
                   {"grip", car.start},
                   {"maxAcceleration", car.max},
                   {"maxSpeed", car.max},
                   {"maxResistance", car.max},
                   {"maxNitroSpeed", car.max},
                   {"maxGrip", car.max}};
    Json object = {
        {"template", "templates/PlayerCar"},
        {"name", car.name},
        {"components", Json::array({{{"type", "PlayerMovement"}, {"customizationData", record}}})},
        {"children", VehicleParts(car.shape, car.paint, true)}};
    return {{"objects", Json::array({object})}};
}

Json TrafficTemplate(const TrafficKind& kind, const char* colour) {
    Json object = {{"template", "templates/TrafficCar"},
                   {"name", kind.name},
                   {"children", VehicleParts(kind.shape, colour, false)}};
    return {{"objects", Json::array({object})}};
}

/// The online rival: the muscle car's shape in a colour no player car starts with, so it
/// stands apart from the traffic and from the player's car. Its model parts hang from
/// "Model", which the rival hides while it carries the opponent's own car; a badge with
/// the opponent's avatar floats over its roof, facing the chase camera.
constexpr const char* kRivalPaint = "#e0245e";
constexpr std::size_t kRivalShape = 5; // the muscle car

Json RivalTemplate() {
    const VehicleShape& s = kPlayerCars[kRivalShape].shape;
    Json parts = VehicleParts(s, kRivalPaint, false);
    Json model = {{"name", "Model"}, {"children", Json::array()}};
    Json rest = Json::array();
    for (Json& part : parts) {
        const std::string name = part["name"];
        if (name == "veh_shadow" || name == "Collider")
            rest.push_back(part);
        else
            model["children"].push_back(part);
    }
    // 1.3 m across (a canvas unit is 1.3 cm), 0.9 m over the roof.
    const float badgeY = s.roofHeight + 0.9f;
    auto rect = [](float size) {
        return Json{{"type", "RectTransform"},
                    {"anchorMin", Json::array({0.5f, 0.5f})},
                    {"anchorMax", Json::array({0.5f, 0.5f})},
                    {"pivot", Json::array({0.5f, 0.5f})},
                    {"anchoredPosition", Json::array({0, 0})},
                    {"sizeDelta", Json::array({size, size})}};
    };
    Json avatar = {{"name", "Avatar"},
                   {"components", Json::array({rect(88.0f),
                                               {{"type", "Image"},
                                                {"color", "#ffffff"},
                                                {"preserveAspect", true},
                                                {"raycastTarget", false}}})}};
    Json badge = {
        {"name", "AvatarBadge"},
        {"active", false},
        {"position", Vec(0, badgeY, 0)},
        {"scale", Vec(0.013f, 0.013f, 0.013f)},
        {"components",
         Json::array({rect(100.0f),
                      {{"type", "Canvas"}, {"renderMode", "WorldSpace"}},
                      {{"type", "Image"}, {"color", "#f5a524"}, {"raycastTarget", false}}})},
        {"children", Json::array({avatar})}};
    Json children = Json::array({model});
    for (Json& part : rest)
        children.push_back(part);
    children.push_back(badge);
    Json object = {
        {"name", "Rival"},
        {"tag", "RivalCar"},
        {"components",
         Json::array({{{"type", "RigidBody"},
                       {"mass", 1000},
                       {"useGravity", false},
                       {"drag", 0.1f},
                       {"angularDrag", 0},
                       {"sleepThreshold", 0},
                       {"constraints", Json::array({"FreezePositionY", "FreezeRotation"})}},
                      {{"type", "SpawnableObjectType"}},
                      {{"type", "RivalCar"},
                       {"clampSpeedAt", 300},
                       {"defaultModel", {{"ref", "#model"}}},
                       {"playerAvatarImg", {{"ref", "#avatar"}}}}})},
        {"children", children}};
    object["children"][0]["id"] = "model";
    object["children"].back()["children"][0]["id"] = "avatar";
    return {{"objects", Json::array({object})}};
}

bool WriteModel(modelkit::GeneratedFiles& files, const std::string& name, const MeshBuilder& mb) {
    std::vector<unsigned char> bytes;
    std::string error;
    if (!modelkit::WriteGlb(mb, "lanefire-vehicle-models", bytes, error)) {
        std::fprintf(stderr, "vehicle_models: %s: %s\n", name.c_str(), error.c_str());
        return false;
    }
    return files.Write(fs::path("models") / "vehicles" / (name + ".glb"), bytes);
}

bool WriteVehicle(modelkit::GeneratedFiles& files, const VehicleShape& shape) {
    const VehicleMeshes m = BuildVehicle(shape);
    return WriteModel(files, std::string(shape.file) + "_body", m.body) &&
           WriteModel(files, std::string(shape.file) + "_trim", m.trim) &&
           WriteModel(files, std::string(shape.file) + "_lights", m.lights);
}

} // namespace

int main(int argc, char** argv) {
    modelkit::GeneratorOptions options;
    if (!modelkit::ParseGeneratorOptions(argc, argv, "vehicle_models", {}, options))
        return 2;
    const fs::path& out = options.out;
    const fs::path& check = options.check;
    modelkit::GeneratedFiles files(out, "vehicle_models",
                                   {"models/vehicles", "models/pickups", "templates/cars",
                                    "templates/traffic", "templates/rival"});
    files.ClearFolders();

    bool ok = WriteModel(files, "tyre", BuildTyre());
    ok = ok && files.Write(fs::path("models") / "pickups" / "coin.glb", [] {
        std::vector<unsigned char> bytes;
        std::string error;
        modelkit::WriteGlb(BuildCoin(), "lanefire-vehicle-models", bytes, error);
        return bytes;
    }());
    // The rims the garage offers: five, six and ten spokes, and a dark sport rim.
    ok = ok && WriteModel(files, "rim_0", BuildRim(5, Hex("#c9cfd6")));
    ok = ok && WriteModel(files, "rim_1", BuildRim(6, Hex("#e6c86e")));
    ok = ok && WriteModel(files, "rim_2", BuildRim(10, Hex("#aab2bb")));
    ok = ok && WriteModel(files, "rim_3", BuildRim(4, Hex("#3a3f47")));
    for (const PlayerCar& car : kPlayerCars) {
        ok = ok && WriteVehicle(files, car.shape);
        ok = ok && files.WriteText(fs::path("templates") / "cars" / (std::string(car.id) + ".json"),
                                   PlayerCarTemplate(car).dump(1) + "\n");
    }
    for (const TrafficKind& kind : kTraffic) {
        ok = ok && WriteVehicle(files, kind.shape);
        for (std::size_t c = 0; c < kind.colours.size(); ++c)
            ok = ok &&
                 files.WriteText(fs::path("templates") / "traffic" /
                                     (std::string(kind.name) + std::to_string(c + 1) + ".json"),
                                 TrafficTemplate(kind, kind.colours[c]).dump(1) + "\n");
    }
    ok = ok && files.WriteText(fs::path("templates") / "rival" / "RivalCar.json",
                               RivalTemplate().dump(1) + "\n");
    if (!ok || !files.Ok())
        return 1;
    if (!check.empty())
        return files.CheckAgainst(check, "vehicle_models") ? 0 : 1;
    std::printf("vehicle_models: wrote %zu files under %s\n", files.Written().size(),
                out.string().c_str());
    return 0;
}
