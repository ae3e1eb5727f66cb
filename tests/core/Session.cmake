# Tests of the session manager against the test account service, as a server
# library and behind the HTTP host in the test process.
add_library(session_peer STATIC SessionPeerService.cpp SessionPeerService.h)
target_link_libraries(session_peer PUBLIC testsvc_accounts)

korv_add_server_library(SessionPeerServer SOURCES SessionServerLibrary.cpp LIBS session_peer)

korv_add_test(test_core_session
  SOURCES SessionManagerTest.cpp
  LIBS core session_peer testsvc)
add_dependencies(test_core_session SessionPeerServer)
target_compile_definitions(test_core_session PRIVATE SESSION_PEER_DLL="$<TARGET_FILE:SessionPeerServer>")
