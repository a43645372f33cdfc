# The door kit's tests (included from tests/CMakeLists.txt).
#
# kit_tests: the example door in-process on the harness, built from its
# sources against the build tree's layers.
tempora_test_module(kit)
target_sources(kit_tests PRIVATE ${PROJECT_SOURCE_DIR}/examples/hello-door/wall.cpp)
target_include_directories(kit_tests PRIVATE ${PROJECT_SOURCE_DIR}/examples/hello-door)
target_link_libraries(kit_tests PRIVATE tempora_kit)

# The example's pty test: a program of its own, run by the install test
# below on each build of the example.
add_executable(kit_example_pty_test ${CMAKE_CURRENT_SOURCE_DIR}/kit/example_on_pty.cpp
                                    ${PROJECT_SOURCE_DIR}/examples/hello-door/wall.cpp)
target_include_directories(kit_example_pty_test PRIVATE ${PROJECT_SOURCE_DIR}/examples/hello-door)
target_link_libraries(kit_example_pty_test PRIVATE tempora_harness tempora_kit GTest::gtest)
target_compile_definitions(kit_example_pty_test PRIVATE TEMPORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# Install, build the example from the prefix alone, run it on a pty.
set(tempora_kit_flags "")
if(TEMPORA_SANITIZE)
  set(tempora_kit_flags "-fsanitize=address,undefined -fno-omit-frame-pointer")
endif()
add_test(NAME DoorKit.InstalledExampleOnPty
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/kit/installed_example.sh ${PROJECT_BINARY_DIR}
                 ${PROJECT_SOURCE_DIR} ${CMAKE_COMMAND} ${CMAKE_GENERATOR} ${CMAKE_CXX_COMPILER}
                 $<TARGET_FILE:kit_example_pty_test> "${tempora_kit_flags}")
set_tests_properties(DoorKit.InstalledExampleOnPty PROPERTIES
  FIXTURES_SETUP tempora_kit_prefix TIMEOUT 300 COST 10 RESOURCE_LOCK tempora_kit_scratch)

# The bank built against the installed headers only; and the check itself
# refuses a source that includes a private one.
set(tempora_kit_include ${PROJECT_BINARY_DIR}/kit-scratch/prefix/${CMAKE_INSTALL_INCLUDEDIR}/tempora-door)
add_test(NAME DoorKit.BankUsesOnlyPublicHeaders
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/kit/check_public_headers.sh ${CMAKE_CXX_COMPILER}
                 ${tempora_kit_include} ${PROJECT_SOURCE_DIR}/src)
add_test(NAME DoorKit.HeaderCheckRefusesAPrivateHeader
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/kit/check_public_headers.sh ${CMAKE_CXX_COMPILER}
                 ${tempora_kit_include} ${CMAKE_CURRENT_SOURCE_DIR}/kit/private_include
                 app/uses_serial_line.cpp)
set_tests_properties(DoorKit.BankUsesOnlyPublicHeaders DoorKit.HeaderCheckRefusesAPrivateHeader
  PROPERTIES FIXTURES_REQUIRED tempora_kit_prefix RESOURCE_LOCK tempora_kit_scratch)
set_tests_properties(DoorKit.HeaderCheckRefusesAPrivateHeader PROPERTIES
  PASS_REGULAR_EXPRESSION "app/uses_serial_line.cpp needs a header the door kit does not publish: machine/serial_line.h")
