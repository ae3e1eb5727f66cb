# Transport layer of the remoting: compression, envelopes, the SOAP message,
# the channels and the server-side dispatcher.
target_sources(platform PRIVATE
  ROTransportErrors.h
  ROLimits.h
  ROZlib.cpp ROZlib.h
  ROEnvelope.cpp ROEnvelope.h
  ROAESEnvelope.cpp ROAESEnvelope.h
  StringCipher.cpp StringCipher.h
  ROSOAPMessage.cpp ROSOAPMessage.h
  ROStreamChannel.cpp ROStreamChannel.h
  ROHTTPClient.cpp ROHTTPClient.h
  ROWinInetHTTPChannel.cpp ROWinInetHTTPChannel.h
  RODLLEntry.h
  RODLLLibrary.cpp RODLLLibrary.h
  RODLLChannel.cpp RODLLChannel.h
  ROServer.cpp ROServer.h
)
target_link_libraries(platform PRIVATE ZLIB::ZLIB PkgConfig::CRYPTOPP CURL::libcurl ${CMAKE_DL_LIBS})
