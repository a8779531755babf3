# Included by tests/CMakeLists.txt: extra entries for the preference store.

# Its tests open database files themselves, as another program would: to build foreign
# and damaged files and to hold the write lock.
target_link_libraries(lanefire_engine_tests PRIVATE SQLite::SQLite3)

# `lanefire prefs` end to end: the real executable on data folders in the build tree.
add_test(NAME lanefire_prefs_command
         COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/engine/prefs/prefs_command_test.sh"
                 "$<TARGET_FILE:lanefire>" "${CMAKE_CURRENT_BINARY_DIR}/test-data/prefs-command")
set_tests_properties(lanefire_prefs_command PROPERTIES ENVIRONMENT "${LANEFIRE_TEST_ENV}")
