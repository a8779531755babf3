#pragma once
// Shortcuts that show, place, fade, move, scale, rotate and tween interface and scene
// objects, and small helpers on lists, flags and numbers.

#include "engine/core/asset.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vector3.hpp"
#include "engine/tween/easing.hpp"

#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
class Sprite;
} // namespace engine

namespace game {

/// The game's one-line animation and interface helpers. Each takes the object it works on
/// first. Tweens run on the engine's TweenSystem (none: one error line and nothing
/// happens); `scriptRef` names the object whose components get the `onComplete` (and
/// `onUpdate`) method calls, and a null `scriptRef` or an empty name calls nothing. "Shows"
/// means the object is made active first; "placed" means it is first put at the world
/// position of `startPosObj`. A missing interface or animation component is skipped.
struct ExtensionMethods {
    using Object = engine::SceneObject;
    using ObjectList = std::vector<engine::SceneObject*>;

    // --- moves (world positions, linear unless an ease is given) ---
    /// Shows, places, and moves to `endPosObj` over and over (restarting).
    static void arrowhandAnim(Object& obj, Object& startPosObj, Object& endPosObj, float time);
    /// Shows, places, and moves to `endPosObj`.
    static void moveTo(Object& obj, Object& startPosObj, Object& endPosObj, float time);
    static void moveTo(Object& obj, Object& startPosObj, Object& endPosObj, float time,
                       Object* scriptRef, std::string_view onComplete);
    static void moveTo(Object& obj, Object& startPosObj, Object& endPosObj, float time,
                       Object* scriptRef, std::string_view onComplete, int paramInt);
    /// Places and moves to `position` (not shown).
    static void moveTo(Object& obj, Object& startPosObj, const engine::Vector3& position,
                       float time);
    static void moveTo(Object& obj, Object& startPosObj, const engine::Vector3& position,
                       float time, Object* scriptRef, std::string_view onComplete);
    /// Places and moves by (addX, addY) from the start, ending at z = 0.
    static void moveTo(Object& obj, Object& startPosObj, float addX, float addY, float time);
    /// Shows, places, and moves to `endPosObj` and back, over and over.
    static void moveToLoop(Object& obj, Object& startPosObj, Object& endPosObj, float time);
    /// Shows, places, and moves to `endPosObj` with `easeType`.
    static void moveToEffect(Object& obj, Object& startPosObj, Object& endPosObj,
                             engine::EaseType easeType, float time);
    static void moveToEffect(Object& obj, Object& startPosObj, Object& endPosObj,
                             engine::EaseType easeType, float time, Object* scriptRef,
                             std::string_view onComplete);
    static void moveToEffect(Object& obj, Object& startPosObj, Object& endPosObj,
                             engine::EaseType easeType, float time, Object* scriptRef,
                             std::string_view onComplete, int paramInt);
    /// Shows, jumps to `endPosObj` and comes back home to where it stood.
    static void moveToEffectHome(Object& obj, Object& startPosObj, Object& endPosObj,
                                 engine::EaseType easeType, float time, Object* scriptRef,
                                 std::string_view onComplete, int paramInt);
    /// Shows, jumps to `startPosObj` and comes back to where it stood.
    static void moveFromEffect(Object& obj, Object& startPosObj, engine::EaseType easeType,
                               float time);
    static void moveFromEffect(Object& obj, Object& startPosObj, engine::EaseType easeType,
                               float time, Object* scriptRef, std::string_view onComplete);
    static void moveFromEffect(Object& obj, Object& startPosObj, engine::EaseType easeType,
                               float time, Object* scriptRef, std::string_view onComplete,
                               int paramInt);
    /// Moves to `position` over 0.3 s. `hideAfterAnim` is kept for callers and not used.
    static void resetObjPos(Object& obj, const engine::Vector3& position, bool hideAfterAnim);

    // --- scales (local, linear unless said) ---
    static void scaleTo(Object& obj, float x, float y, float z, float time);
    static void scaleTo(Object& obj, float x, float y, float z, float time, Object* scriptRef,
                        std::string_view onComplete);
    static void scaleTo(Object& obj, float x, float y, float z, float time, Object* scriptRef,
                        std::string_view onComplete, int paramInt);
    /// Scales there and back, over and over.
    static void scaleToLoop(Object& obj, float x, float y, float z, float time);
    /// Shows at `startScale` on every axis and springs to `endScale` on every axis.
    static void popUp(Object& obj, float startScale, float endScale, float time);
    static void popUp(Object& obj, float startScale, float endScale, float time, Object* scriptRef,
                      std::string_view onComplete);
    static void popUp(Object& obj, float startScale, float endScale, float time, Object* scriptRef,
                      std::string_view onComplete, int paramInt);
    /// An interface panel arriving: shows at `startScale` on every axis and grows to 1,
    /// a little past it and back, in real time (a pause or slow motion does not hold it).
    static void arriveIn(Object& obj, float startScale, float time);
    /// Shows and grows from nothing to its x scale on every axis in 1 s, overshooting.
    static void DreamShow(Object& obj);
    /// Shows and shrinks to nothing in 1 s (it stays active).
    static void DreamHide(Object& obj);

    // --- rotations (world, the default ease) ---
    /// Takes `startRotation`'s world rotation at once and turns to `endRotation`'s world
    /// Euler angles.
    static void RotateTo(Object& obj, Object& startRotation, Object& endRotation, float time);
    static void RotateTo(Object& obj, Object& startRotation, Object& endRotation, float time,
                         Object* scriptRef, std::string_view onComplete);
    static void RotateTo(Object& obj, Object& startRotation, Object& endRotation, float time,
                         Object* scriptRef, std::string_view onComplete, int paramInt);
    /// As RotateTo, turning to `startRotation`'s x and y angles with `endRotation` as z.
    static void RotateToZ(Object& obj, Object& startRotation, float endRotation, float time);

    // --- values ---
    /// Runs a number from `fromValue` to `toValue` (linear), sending each value to
    /// `scriptRef`'s method `onUpdate`, then calling `onComplete` when given.
    static void ValueUpdate(Object& obj, float fromValue, float toValue, float time,
                            Object* scriptRef, std::string_view onUpdate,
                            std::string_view onComplete);
    static void ValueUpdate(Object& obj, float fromValue, float toValue, float time,
                            Object* scriptRef, std::string_view onUpdate);
    /// Stops every tween on the object and hides it.
    static void HideHand(Object& obj);

    // --- interface placement and groups ---
    /// Puts the interface position at (-370, -180) / at `pos` (x and y), then hides.
    static void HAdHideAndSetDefaultPos(Object& obj);
    static void HAdHideAndSetPos(Object& obj, const engine::Vector3& pos);
    /// Gives the object an interface group if it has none; the group takes input and
    /// blocks pointer hits when `mode` is true. Null list entries are skipped.
    static void EnableDrag(Object& obj, bool mode);
    static void EnableDrag(ObjectList& objs, bool mode);
    /// As EnableDrag, and the group's opacity becomes 1 or 0; the single form also makes
    /// the group ignore the groups above it when `mode` is true.
    static void VisibleObj(Object& obj, bool mode);
    static void VisibleObj(ObjectList& objs, bool mode);
    /// The interface group's opacity (1 without a group); the list form sums them.
    static float getAlpha(Object& obj);
    static float getAlpha(ObjectList& objs);
    /// Sets the interface group's opacity (nothing without a group).
    static void setAlpha(Object& obj, float alpha);
    static void setAlpha(ObjectList& objs, float alpha);

    // --- images ---
    static void SetRenderAlpha(Object& obj, float value);
    /// Shows, sets the image's render opacity to `startVal` and fades it to `endVal` over
    /// `time` seconds of real time (slow motion and pause do not slow it).
    static void FadeTo(Object& obj, float startVal, float endVal, float time);
    static void FadeTo(ObjectList& objs, float startVal, float endVal, float time);
    /// Sets the picture, sizes the rectangle to its world size times `ratio`, and shows or
    /// hides the object.
    static void SetSprite(Object& obj, const engine::AssetRef<engine::Sprite>& spr, float ratio,
                          bool visible);
    static void SetSprite(ObjectList& objs, const engine::AssetRef<engine::Sprite>& spr,
                          float ratio, bool visible);
    /// SetSprite with ratio 100, visibility unchanged.
    static void ChangSprite(Object& obj, const engine::AssetRef<engine::Sprite>& spr);
    /// The picture (null without an image or picture).
    static engine::AssetRef<engine::Sprite> GetSprite(Object& obj);
    static void SetColor(Object& obj, const engine::Color& targetColor);
    /// The image's colour (white without an image).
    static engine::Color GetColor(Object& obj);
    static void FillValue(Object& obj, float fillValue);
    static void SetFill(Object& obj, float fillValue);
    /// The image's fill amount (0 without an image).
    static float GetFill(Object& obj);

    // --- numbers ---
    /// Where `value` lies between the two limits: 0 at the start, 1 at the end (0, with an
    /// error line, when the limits are equal).
    static float SetRange(float value, float orgStartLimit, float orgEndLimit);
    /// The same share mapped onto newStartLimit..newEndLimit.
    static float SetRange(float value, float orgStartLimit, float orgEndLimit, float newStartLimit,
                          float newEndLimit);

    // --- transforms ---
    static engine::Vector3 GetScale(Object& obj);
    /// The sum of the local scales (null entries skipped).
    static engine::Vector3 GetScale(ObjectList& objs);
    static void SetScale(Object& obj, float scale);
    static void SetScale(Object& obj, float x, float y, float z);
    static void SetScale(Object& obj, Object& targetObj);
    /// World rotation from Euler angles in degrees / copied from another object.
    static void SetRotation(Object& obj, float rotValueX, float rotValueY, float rotValueZ);
    static void SetRotation(Object& obj, Object& targetObj);
    static void SetPosition(Object& obj, const engine::Vector3& position);
    static void SetPosition(Object& obj, float x, float y, float z);
    static void SetPosition(Object& obj, Object& targetObj);
    static void SetLocalPosition(Object& obj, const engine::Vector3& position);
    static void SetLocalPosition(Object& obj, float x, float y, float z);
    /// Takes `targetObj`'s local position.
    static void SetLocalPosition(Object& obj, Object& targetObj);
    static engine::Vector3 GetPosition(Object& obj);
    static engine::Vector3 GetLocalPosition(Object& obj);
    /// Moves to `targetObj`, shows or hides, and lets `targetObj` take input.
    static void SetPositionAndVisible(Object& obj, Object& targetObj, bool visible);
    /// Shifts the world position by (x, y, 0).
    static void ObjectOffset(Object& obj, float x, float y);
    /// Puts the object at the world point under the pointer, 100 m in front of the camera
    /// of the object named "Main Camera".
    static void getMousePosition(Object& obj);
    /// The distance between the two world positions in x and y only.
    static float getDistance(Object& obj, Object& targetObj);
    /// True when both the x and the y distance are below their limits.
    static bool CheckHit(Object& obj, Object& targetObj, float maxX, float maxY);
    /// Copies `targetObj`'s interface pivot.
    static void SetPivot(Object& obj, Object& targetObj);

    // --- children ---
    /// Copies the children into `list` in child order, growing it to the child count when
    /// it is shorter (entries past the children stay as they were).
    static ObjectList& getObjectsFromGroup(Object& obj, ObjectList& list);
    /// The number of children.
    static int Length(Object& obj);

    // --- animation and effects ---
    /// Shows or hides, enables the animator and plays `stateName` from its start.
    static void Play(Object& obj, std::string_view stateName, bool visible);
    static void EnableAnimation(Object& obj, bool mode);
    static void EnableAnimation(ObjectList& objs, bool mode);
    /// Moves the object named "Reward Particle" here and plays its particles.
    static void PlayRewardParticle(Object& obj);

    // --- activity, flags and lists ---
    /// The single form does nothing; the list form shows or hides every entry.
    static void Active(Object& obj, bool mode);
    static void Active(ObjectList& objs, bool mode);
    static void BoolControl(std::vector<bool>& flags, bool mode);
    /// Flag i becomes true unless character i of `str` is '0'; the list grows to the
    /// string's length when shorter.
    static std::vector<bool>& CheckLevels(std::vector<bool>& flags, std::string_view str);
    /// True when the object's name is a whole number (of int's range).
    static bool NameCheck(Object& obj);
    /// With n = `maxN` (the list's length when 0): the first n entries become 0..n-1 in a
    /// random order, each drawn evenly from the values not used yet. The list grows to n.
    static std::vector<int>& GenerateRandArray(std::vector<int>& ary, int maxN);
    /// Puts the entries in a random order the same way.
    static std::vector<int>& ShuffleArray(std::vector<int>& ary);
};

} // namespace game
