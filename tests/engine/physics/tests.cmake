# Included by tests/CMakeLists.txt: the broadphase's own test drives it through Bullet's
# interface, as the worlds do.
target_link_libraries(lanefire_engine_tests PRIVATE PkgConfig::BULLET)
get_target_property(LANEFIRE_TEST_BULLET_INCLUDES PkgConfig::BULLET INTERFACE_INCLUDE_DIRECTORIES)
target_include_directories(lanefire_engine_tests SYSTEM PRIVATE ${LANEFIRE_TEST_BULLET_INCLUDES})
