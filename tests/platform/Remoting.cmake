# Tests of the remoting layer: the binary message and the registries. The
# generated contract types are tested in tests/contracts.
korv_add_test(test_platform_remoting SOURCES RemotingTest.cpp LIBS platform)
