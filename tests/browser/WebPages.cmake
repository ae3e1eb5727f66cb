# The home and preview pages on a fake web view, the about box, the system
# information window, and the translate panel against the test service.
korv_add_test(test_browser_webpages
  SOURCES WebPagesTest.cpp TranslationTest.cpp FakeWebView.h
  LIBS browser_widgets testsvc_translation PkgConfig::HTTPLIB Qt6::Test)
# The same pages on the real web engine (it starts a process of its own).
korv_add_test(test_browser_webengine
  SOURCES WebEngineTest.cpp
  LIBS browser_widgets platform_webengine testsvc_homepage PkgConfig::HTTPLIB Qt6::Test
  TIMEOUT 120)
target_compile_definitions(test_browser_webengine PRIVATE KORV_HOMEPAGE_DIR="${PROJECT_SOURCE_DIR}/browser/Homepage")
