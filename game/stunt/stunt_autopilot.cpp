#include "game/stunt/stunt_autopilot.hpp"

#include "engine/core/engine.hpp"
#include "engine/math/scalar.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel_collider.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/stunt/car_collider.hpp"
#include "game/stunt/motorbike_controller.hpp"
#include "game/stunt/my_ui.hpp"
#include "game/stunt/stunt_manager.hpp"
#include "game/stunt/stunt_prefs.hpp"
#include "game/stunt/stunt_trigger.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace game {

using engine::Vector3;

namespace {

// How high above the bike the ground rays start, and how far down they look, m.
constexpr float kRayTop = 25.0f;
constexpr float kRayLength = 80.0f;
// The body's origin rides this high over the ground, m: the flight is down below it.
constexpr float kRideHeight = 0.6f;
// A predicted flight this far below the ground's top has met the face of it, not its top, m.
constexpr float kFaceDepth = 1.0f;
// The flight's prediction: step and horizon, s.
constexpr float kFlightStep = 0.04f;
constexpr float kFlightHorizon = 4.0f;
// How far ahead on the ground the rider looks for a gap, and how finely, m.
constexpr float kLookAhead = 40.0f;
constexpr float kLookStep = 1.0f;
// Rear wheel first: the pitch aimed for in the air is this much nose-up of the slope.
constexpr float kLandingNoseUp = 5.0f;
// The pitch spring in the air: pitch error plus this times the rate (degrees per degree
// per second), with a dead band either side.
constexpr float kAirDamping = 0.3f;
constexpr float kAirDeadBand = 4.0f;
// On the ground: a wheelie (nose up) or a nose-dive beyond these, degrees off the slope.
constexpr float kWheelieLimit = -22.0f;
constexpr float kNoseDiveLimit = 20.0f;
constexpr float kGroundDamping = 0.15f;
// Nearly standing on the ground for this long means stuck: a nitro shot, m/s and s.
constexpr float kStuckSpeed = 2.0f;
constexpr float kStuckSeconds = 1.5f;

// What is straight below a point: riding ground (with its height and slope), a gap (a
// trigger that fails the run, or nothing at all), ignoring the bike and other triggers.
struct Ground {
    bool riding = false;
    float y = 0.0f;
    Vector3 normal = Vector3::Up();
};

class GroundProbe {
public:
    GroundProbe(const engine::Engine& engine, float x, float top)
        : physics_(engine.GetService<engine::PhysicsSystem>())
        , mask_(engine::PhysicsSystem::kDefaultRaycastLayers & ~engine.Layers().Mask({"Player"}))
        , x_(x)
        , top_(top) {}

    Ground At(float z) {
        Ground g;
        if (!physics_)
            return g;
        physics_->RaycastAll({x_, top_, z}, Vector3::Down(), hits_, kRayLength, mask_,
                             engine::QueryTriggers::Collide);
        for (const engine::RaycastHit& hit : hits_) {
            const engine::Collider* c = hit.collider;
            if (!c)
                continue;
            if (c->isTrigger) {
                const StuntTrigger* t =
                    hit.object ? hit.object->FindComponent<StuntTrigger>() : nullptr;
                if (t && t->method == "LevelFailed")
                    return g; // under a gap
                continue;
            }
            g.riding = true;
            g.y = hit.point.y;
            g.normal = hit.normal;
            return g;
        }
        return g;
    }

private:
    const engine::PhysicsSystem* physics_;
    engine::LayerMask mask_;
    float x_;
    float top_;
    std::vector<engine::RaycastHit> hits_;
};

// The pitch a bike has on ground of this normal (negative going up along +z).
float PitchOf(const Vector3& normal) {
    return std::atan2(normal.z, normal.y) * engine::scalar::kRad2Deg;
}

struct Landing {
    bool onGround = false;
    float z = 0.0f;
    float pitch = 0.0f;
};

// Where a flight from here comes down: the body moves under gravity and its drag, pushed
// along +z by `push` (m/s^2) while the throttle is held.
// With `slamAt` >= 0, the vertical speed drops by `slam` at that time (a nitro shot's end).
Landing PredictLanding(GroundProbe& probe, Vector3 p, Vector3 v, float push, float drag,
                       float slamAt = -1.0f, float slam = 0.0f) {
    Landing landing;
    for (float t = 0.0f; t < kFlightHorizon; t += kFlightStep) {
        if (slamAt >= 0.0f && t >= slamAt) {
            v.y -= slam;
            slamAt = -1.0f;
        }
        v.z += (push - drag * v.z) * kFlightStep;
        v.y += (-9.81f - drag * v.y) * kFlightStep;
        p += v * kFlightStep;
        if (v.y > 0.0f)
            continue; // still rising: it cannot come down yet
        const Ground g = probe.At(p.z);
        if (!g.riding) {
            if (p.y < -8.0f)
                return landing; // down into the gap
            continue;
        }
        if (p.y - g.y < -kFaceDepth)
            return landing; // came in below the top: into the face of what is ahead
        if (p.y - g.y <= kRideHeight) {
            landing.onGround = true;
            landing.z = p.z;
            landing.pitch = PitchOf(g.normal);
            return landing;
        }
    }
    return landing;
}

std::string SceneName(const engine::Engine& engine) {
    if (const auto* scenes = engine.GetService<engine::SceneManager>())
        return scenes->ActiveSceneName();
    return std::string(engine.ActiveScene().Name());
}

bool WheelDown(const engine::Ref<engine::WheelCollider>& wheel) {
    return wheel && wheel->IsGrounded();
}

} // namespace

StuntView StuntAutopilot::Look(const engine::Engine& engine, const MotorbikeController& bike,
                               const engine::RigidBody& body) {
    StuntView view;
    view.pitch = bike.turnAngleX;
    view.pitchRate = body.AngularVelocity().x * engine::scalar::kRad2Deg;
    view.position = body.Position();
    view.velocity = body.Velocity();
    view.grounded = WheelDown(bike.WColForward) || WheelDown(bike.WColBack);
    const StuntManager* level = StuntManager::Instance();
    view.flipping = level && level->AutoRotate;

    GroundProbe probe(engine, view.position.x, view.position.y + kRayTop);
    const Ground below = probe.At(view.position.z);
    view.groundBelow = below.riding;
    view.height = below.riding ? view.position.y - below.y : 1e9f;
    if (below.riding)
        view.groundPitch = PitchOf(below.normal);

    // The next gap on the way.
    const float ahead = std::max(kLookAhead, view.velocity.z * 1.5f);
    for (float d = kLookStep; d <= ahead; d += kLookStep)
        if (!probe.At(view.position.z + d).riding) {
            view.gapAhead = d;
            break;
        }

    if (!view.grounded) {
        const float mass = body.mass > 0.0f ? body.mass : 1.0f;
        const float push = view.flipping ? 0.0f : bike.ArtificialAcceleration / mass;
        const Landing held = PredictLanding(probe, view.position, view.velocity, push, body.drag);
        const Landing free = PredictLanding(probe, view.position, view.velocity, 0.0f, body.drag);
        view.landsHeld = held.onGround;
        view.landsFree = free.onGround;
        const Landing& used = held.onGround || !free.onGround ? held : free;
        view.landingPitch = used.pitch;
        view.landingZ = used.z;
        if (!held.onGround && !free.onGround) {
            // A nitro shot doubles the speed and kicks it on along +z for a step; it ends
            // with a push down.
            const float step = engine.GetTime().FixedStep();
            const Vector3 shot{view.velocity.x, view.velocity.y * 2.0f,
                               view.velocity.z * 2.0f + StuntManager::kKick * step};
            view.landsWithNitro =
                PredictLanding(probe, view.position, shot, push, body.drag,
                               StuntManager::kNitroSeconds, -StuntManager::kNitroLanding / mass)
                    .onGround;
        }
    }
    return view;
}

StuntControls StuntAutopilot::Decide(const StuntView& view, float stuckSeconds) {
    StuntControls c;
    c.throttle = true;
    if (view.flipping)
        return c; // the level turns the bike; the tilts do nothing meanwhile
    if (!view.grounded) {
        // Held, the flight would overshoot into a gap that let go it would not.
        if (!view.landsHeld && view.landsFree)
            c.throttle = false;
        // Short of the landing either way: a nitro shot, if it would get there.
        c.nitro = !view.landsHeld && !view.landsFree && view.landsWithNitro;
        const bool known = view.landsHeld || view.landsFree;
        const float target = (known ? view.landingPitch : 0.0f) - kLandingNoseUp;
        const float u = (view.pitch - target) + kAirDamping * view.pitchRate;
        if (u > kAirDeadBand)
            c.tiltBackward = true; // the nose is too low: lift it
        else if (u < -kAirDeadBand)
            c.tiltForward = true;
        return c;
    }
    const float slope = view.groundBelow ? view.groundPitch : 0.0f;
    const float u = (view.pitch - slope) + kGroundDamping * view.pitchRate;
    if (u < kWheelieLimit)
        c.tiltForward = true;
    else if (u > kNoseDiveLimit)
        c.tiltBackward = true;
    c.nitro = stuckSeconds >= kStuckSeconds;
    return c;
}

// --- the ride ---

void StuntAutopilot::OnCreate() {
    held_ = {};
}

StuntRunReport& StuntAutopilot::Rep() {
    return report ? *report : own_;
}

void StuntAutopilot::NewAttempt(StuntManager& level) {
    level_ = &level;
    held_ = {};
    riding_ = false;
    attemptOver_ = false;
    stuck_ = 0.0f;
    waitFrames_ = 0;
    Rep().level = SceneName(level.GetEngine());
}

void StuntAutopilot::OnFrame() {
    StuntManager* level = StuntManager::Instance();
    StuntRunReport& rep = Rep();
    if (!level || rep.Done()) {
        if (rep.Done() && quitWhenDone && ++waitFrames_ >= kRestartFrames)
            GetEngine().RequestQuit();
        return;
    }
    if (level != level_.Get())
        NewAttempt(*level);
    const float now = GetEngine().GetTime().SinceStart();
    if (!riding_) {
        const MyUI* ui = MyUI::Instance();
        if ((ui && !ui->isStarted) || !level->Car())
            return; // the countdown
        riding_ = true;
        startedAt_ = now;
        starsAtStart_ = stunt_prefs::Get(stunt_prefs::kTotalStar);
    }
    if (!attemptOver_) {
        rep.seconds = now - startedAt_;
        rep.stars = stunt_prefs::Get(stunt_prefs::kTotalStar) - starsAtStart_;
        if (level->isEnd)
            EndAttempt(*level, true);
        else if (level->Failed() || rep.seconds > timeLimit)
            EndAttempt(*level, false);
        return;
    }
    if (rep.finished)
        return;
    // After a fall: the failed panel shows a moment, then the level again.
    if (++waitFrames_ < kRestartFrames)
        return;
    if (rep.restarts >= maxRestarts) {
        rep.gaveUp = true;
        waitFrames_ = 0;
        return;
    }
    ++rep.restarts;
    waitFrames_ = 0;
    level->Restart();
}

void StuntAutopilot::EndAttempt(StuntManager& level, bool finished) {
    attemptOver_ = true;
    waitFrames_ = 0;
    StuntRunReport& rep = Rep();
    if (finished) {
        rep.finished = true;
        return;
    }
    ++rep.crashes;
    if (const engine::RigidBody* body = level.CarBody())
        rep.crashZ = body->Position().z;
    Release(level);
}

void StuntAutopilot::OnPhysicsStep() {
    StuntManager* level = level_.Get();
    if (!riding_ || attemptOver_ || !level || level != StuntManager::Instance())
        return;
    const MotorbikeController* bike = level->Car();
    const engine::RigidBody* body = level->CarBody();
    if (!bike || !body)
        return;
    const StuntView view = Look(GetEngine(), *bike, *body);
    const float step = GetEngine().GetTime().FixedStep();
    if (view.grounded && view.velocity.Magnitude() < kStuckSpeed)
        stuck_ += step;
    else
        stuck_ = 0.0f;
    const StuntControls want = Decide(view, stuck_);
    if (want.nitro)
        stuck_ = 0.0f;
    Press(*level, want);
}

void StuntAutopilot::Press(StuntManager& level, const StuntControls& want) {
    const MotorbikeController* bike = level.Car();
    // A nitro shot's end lets the throttle go: take it up again.
    if (want.throttle && (!held_.throttle || (bike && !bike->isRunning)))
        level.RaceDown();
    else if (!want.throttle && held_.throttle)
        level.RaceUp();
    // Let go before pressing: both tilts share the centre-of-mass offset.
    if (!want.tiltForward && level.RotForward)
        level.TiltForwardUp();
    if (!want.tiltBackward && level.RotBackward)
        level.TiltBackwardUp();
    if (want.tiltForward && !level.RotForward)
        level.TiltForward();
    if (want.tiltBackward && !level.RotBackward)
        level.TiltBackward();
    if (want.nitro)
        if (MyUI* ui = MyUI::Instance())
            ui->NitroClick();
    held_ = want;
    held_.nitro = false;
}

void StuntAutopilot::Release(StuntManager& level) {
    if (level.RotForward)
        level.TiltForwardUp();
    if (level.RotBackward)
        level.TiltBackwardUp();
    held_ = {};
}

void StuntAutopilot::Describe(engine::TypeBuilder& b) {
    b.Field<&StuntAutopilot::maxRestarts>("maxRestarts")
        .Field<&StuntAutopilot::timeLimit>("timeLimit")
        .Field<&StuntAutopilot::quitWhenDone>("quitWhenDone");
}

bool StartStuntAutopilot(engine::Engine& engine, StuntRunReport* report, bool quitWhenDone,
                         std::string& error) {
    const std::string& scene = SceneName(engine);
    const bool frontEnd = scene == "Loading" || scene == "CarSelection" || scene == "CarSelection2";
    if (!frontEnd && !engine.FindComponent<StuntManager>()) {
        error = "the scene \"";
        error.append(SceneName(engine)).append("\" is not a stunt level");
        return false;
    }
    engine::SceneObject& rider = engine.CreateObject("StuntAutopilot");
    engine.KeepAcrossScenes(rider);
    auto& pilot = rider.AddComponent<StuntAutopilot>();
    pilot.report = report;
    pilot.quitWhenDone = quitWhenDone;
    if (report)
        report->level = SceneName(engine);
    return true;
}

} // namespace game
