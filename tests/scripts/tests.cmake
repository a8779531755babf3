# The interface scripts of tests/scripts, each run headless over the real game by
# `lanefire --script`, in the scene it names (the racer's) or the default start, and in a
# data folder of its own (made empty first). settings_kept.uis reads what
# settings_change.uis stored, and run_kept.uis what whole_run.uis won, in a second start
# of the game on the same folder.
set(LANEFIRE_SCRIPT_DATA "${CMAKE_CURRENT_BINARY_DIR}/test-data/scripts")

function(lanefire_script_test name)
  cmake_parse_arguments(ARG "AUTOPILOT" "FOLDER;SETUP;REQUIRES;SCENE" "" ${ARGN})
  set(scene)
  if(ARG_SCENE)
    set(scene --scene "${ARG_SCENE}")
  endif()
  if(ARG_AUTOPILOT)
    list(APPEND scene --autopilot)
  endif()
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER "${name}")
  endif()
  set(folder "${LANEFIRE_SCRIPT_DATA}/${ARG_FOLDER}")
  add_test(NAME ui_script_${name}
           COMMAND lanefire --headless --script "${CMAKE_CURRENT_SOURCE_DIR}/scripts/${name}.uis"
                   --data-dir "${folder}" ${scene})
  set_tests_properties(ui_script_${name} PROPERTIES ENVIRONMENT "${LANEFIRE_TEST_ENV}"
                       PASS_REGULAR_EXPRESSION "script .* passed")
  if(ARG_SETUP)
    set_tests_properties(ui_script_${name} PROPERTIES FIXTURES_SETUP ${ARG_SETUP})
  endif()
  if(ARG_REQUIRES)
    set_tests_properties(ui_script_${name} PROPERTIES FIXTURES_REQUIRED ${ARG_REQUIRES})
  endif()
  if(NOT ARG_REQUIRES)
    add_test(NAME ui_script_${name}_fresh
             COMMAND "${CMAKE_COMMAND}" -E rm -rf "${folder}")
    set_tests_properties(ui_script_${name}_fresh PROPERTIES FIXTURES_SETUP ui_script_${name}_fresh)
    set_tests_properties(ui_script_${name} PROPERTIES FIXTURES_REQUIRED ui_script_${name}_fresh)
  endif()
endfunction()

# The racer's scripts start in the racer scene; plain `lanefire` opens the splash.
lanefire_script_test(menus_tour SCENE Racer)
lanefire_script_test(play_race SCENE Racer)
lanefire_script_test(settings_change SETUP ui_settings_stored SCENE Racer)
lanefire_script_test(settings_kept FOLDER settings_change REQUIRES ui_settings_stored SCENE Racer)
lanefire_script_test(whole_run SETUP ui_run_won SCENE Racer)
lanefire_script_test(run_kept FOLDER whole_run REQUIRES ui_run_won SCENE Racer)
lanefire_script_test(online_race SCENE Racer)
# The default start: the splash, the stunt front end and a level ridden by the autopilot.
lanefire_script_test(stunt_front AUTOPILOT)

# The garage script starts on a fresh folder holding 3,000 coins.
add_test(NAME ui_script_garage_race_fresh
         COMMAND "${CMAKE_COMMAND}" -E rm -rf "${LANEFIRE_SCRIPT_DATA}/garage_race")
set_tests_properties(ui_script_garage_race_fresh PROPERTIES FIXTURES_SETUP ui_garage_fresh)
add_test(NAME ui_script_garage_race_coins
         COMMAND lanefire prefs set _COINS_ 3000 --data-dir "${LANEFIRE_SCRIPT_DATA}/garage_race")
set_tests_properties(ui_script_garage_race_coins PROPERTIES ENVIRONMENT "${LANEFIRE_TEST_ENV}"
                     FIXTURES_REQUIRED ui_garage_fresh FIXTURES_SETUP ui_garage_coins)
lanefire_script_test(garage_race REQUIRES ui_garage_coins SCENE Racer)

# A failing step ends the run with exit code 1 and a line naming the step.
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/scripts/failing.uis"
     "wait-for text:Play\n# the landing page has no such button\nclick text:Nowhere\n")
add_test(NAME ui_script_failure_names_step
         COMMAND lanefire --headless --script "${CMAKE_CURRENT_BINARY_DIR}/scripts/failing.uis"
                 --scene Racer --data-dir "${LANEFIRE_SCRIPT_DATA}/failing")
set_tests_properties(ui_script_failure_names_step PROPERTIES ENVIRONMENT "${LANEFIRE_TEST_ENV}"
  WILL_FAIL TRUE)
add_test(NAME ui_script_failure_line
         COMMAND lanefire --headless --script "${CMAKE_CURRENT_BINARY_DIR}/scripts/failing.uis"
                 --scene Racer --data-dir "${LANEFIRE_SCRIPT_DATA}/failing-line")
set_tests_properties(ui_script_failure_line PROPERTIES ENVIRONMENT "${LANEFIRE_TEST_ENV}"
  PASS_REGULAR_EXPRESSION "failed at line 3: `click text:Nowhere`: nothing shows the text \"Nowhere\"")

# A script that does not parse is refused before the game runs, naming the line.
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/scripts/unparsable.uis" "wait 1\nwait soon\n")
add_test(NAME ui_script_parse_error_line
         COMMAND lanefire --headless --scene Racer --script "${CMAKE_CURRENT_BINARY_DIR}/scripts/unparsable.uis"
                 --data-dir "${LANEFIRE_SCRIPT_DATA}/unparsable")
set_tests_properties(ui_script_parse_error_line PROPERTIES ENVIRONMENT "${LANEFIRE_TEST_ENV}"
  PASS_REGULAR_EXPRESSION "unparsable.uis line 2: `wait soon`: the seconds must be a number")
add_test(NAME ui_script_parse_error_exit
         COMMAND lanefire --headless --scene Racer --script "${CMAKE_CURRENT_BINARY_DIR}/scripts/unparsable.uis"
                 --data-dir "${LANEFIRE_SCRIPT_DATA}/unparsable-exit")
set_tests_properties(ui_script_parse_error_exit PROPERTIES ENVIRONMENT "${LANEFIRE_TEST_ENV}"
  WILL_FAIL TRUE)
