# Tests of the text units, the message dispatcher, history, prompt overrides,
# XML object persistence and CRC-32.
korv_add_test(test_core_text
  SOURCES
    StringFuncsTest.cpp
    StringCipherTest.cpp
    DispatcherAndHistoryTest.cpp
    PromptOverridesTest.cpp
    XObjectsTest.cpp
  LIBS core)
