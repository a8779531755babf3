# Included by tests/CMakeLists.txt: the platform's tests push events through SDL itself,
# as the operating system would.
target_link_libraries(lanefire_engine_tests PRIVATE PkgConfig::SDL2)

# The executable with a window (or none), off screen, recording and replaying, and what
# its console and its log file show.
foreach(mode IN ITEMS no-display record-replay bad-replay screenshot quiet-console)
  add_test(NAME lanefire_platform_${mode}
           COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/engine/platform/cli_test.sh" ${mode}
                   "$<TARGET_FILE:lanefire>" "${CMAKE_CURRENT_BINARY_DIR}/test-data/platform-${mode}")
  set_tests_properties(lanefire_platform_${mode} PROPERTIES
    ENVIRONMENT "${LANEFIRE_TEST_ENV}" SKIP_RETURN_CODE 77)
endforeach()
