korv_add_test(test_browser_forum
  SOURCES ForumPostTest.cpp
  LIBS browser)

# The Community page, topics and post frames and the post editor, offscreen,
# against the data module's test services as a server library.
korv_add_test(test_browser_forum_pages
  SOURCES ForumPagesTest.cpp
  LIBS browser_widgets testsvc_accounts PkgConfig::HTTPLIB Qt6::Test
  TIMEOUT 120)
add_dependencies(test_browser_forum_pages VehicleDataServer)
target_compile_definitions(test_browser_forum_pages PRIVATE FORUM_SERVER_DLL="$<TARGET_FILE:VehicleDataServer>")
target_include_directories(test_browser_forum_pages PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
