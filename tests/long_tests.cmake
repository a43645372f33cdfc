# Read by ctest after the test programs' lists of tests: the tests that take
# a second or more are given their usual time as their cost, so that a run
# without the times of a last one (a fresh build tree, CI) starts them first,
# as ctest -j does once it has those times. A long test started last would
# make the whole run as long as itself. (WebDemo.BrowserSession has its cost
# where it is added.)
set(tempora_long_tests
  "^CallerWhoStopsReading\\." 3
  "^DoorFiles/PlantedFiles\\." 25
  "^Steps/FaultsAtEveryStep\\.LineCutAfterEveryByteSent/" 2.5
  "^Cases/DiskFull\\." 2
  "^HangUpSignalsRealRun\\.InTheSysopsChatAndShell$" 2
  "^SendTimeout\\.ASlowReaderKeepsTheLine$" 1.5
  "^SendTimeout\\." 1
  "^Steps/FaultsAtEveryStep\\." 1
  "^GamesRealRun\\." 1
  "^HeldLocks?\\." 1
  "^RaceOdds\\." 1
  "^Cases/WwivTimeStopped\\." 4)
foreach(tempora_test IN LISTS machine_tests_TESTS dropfile_tests_TESTS display_tests_TESTS
                              door_tests_TESTS app_tests_TESTS tools_tests_TESTS)
  set(tempora_rest ${tempora_long_tests})
  while(tempora_rest)
    list(POP_FRONT tempora_rest tempora_pattern tempora_cost)
    if(tempora_test MATCHES "${tempora_pattern}")
      set_tests_properties("${tempora_test}" PROPERTIES COST ${tempora_cost})
      break()
    endif()
  endwhile()
endforeach()
