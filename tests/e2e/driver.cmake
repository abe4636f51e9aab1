# wizard_driver.exe: drives the real setup window from outside, for the
# end-to-end tests and for the demo's screenshots.
add_executable(wizard_driver ${CMAKE_CURRENT_LIST_DIR}/wizard_driver_win32.cc)
target_link_libraries(wizard_driver PRIVATE user32 gdi32 shell32)
