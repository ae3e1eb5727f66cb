# Sources of the remoting layer: types, registries, serializer, messages,
# channels, proxies and event sinks.
target_sources(platform PRIVATE
  ROTypes.cpp ROTypes.h
  ROStream.cpp ROStream.h
  ROArray.cpp ROArray.h
  ROExceptions.cpp ROExceptions.h
  RORegistry.cpp RORegistry.h
  ROSerializer.cpp ROSerializer.h
  ROMessage.cpp ROMessage.h
  ROChannel.cpp ROChannel.h
  ROProxy.cpp ROProxy.h
  ROEvents.cpp ROEvents.h
  ROEventPolling.cpp ROEventPolling.h
  ROEventReceiver.cpp ROEventReceiver.h
  ROBinSerializer.cpp ROBinSerializer.h
  ROBinMessage.cpp ROBinMessage.h
)
