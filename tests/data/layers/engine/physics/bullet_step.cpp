#include "engine/physics/bullet_internal.hpp"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
