# Included by tests/CMakeLists.txt: the executable's own code, and the executable itself.
target_link_libraries(lanefire_app_tests PRIVATE lanefire_app)

foreach(mode IN ITEMS rejects_bad_flags refuses_unknown_scene refuses_missing_assets
                      refuses_bad_scene_files lists_scenes holds_its_data_folder)
  add_test(NAME lanefire_${mode}
           COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/app/command_line_test.sh" ${mode}
                   "$<TARGET_FILE:lanefire>" "${CMAKE_CURRENT_BINARY_DIR}/test-data/cli-${mode}")
  set_tests_properties(lanefire_${mode} PROPERTIES ENVIRONMENT "${LANEFIRE_TEST_ENV}")
endforeach()
