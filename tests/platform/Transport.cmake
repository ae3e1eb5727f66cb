# Tests of the transport layer: the wire formats against hand-made fixtures.
korv_add_test(test_platform_transport_wire
  SOURCES EnvelopeAndZlibTest.cpp SOAPMessageTest.cpp
  LIBS platform)
