# Text helpers, string cipher, message dispatcher, navigation history, prompt
# overrides, XML object persistence and CRC-32.
target_sources(core PRIVATE
  Tokenizer.cpp Tokenizer.h
  qelStringFuncs.cpp qelStringFuncs.h
  kxMessageDispatcher.cpp kxMessageDispatcher.h
  qelHistory.cpp qelHistory.h
  uPromptOverrides.cpp uPromptOverrides.h
  XmlDocument.cpp XmlDocument.h
  XObjects.cpp XObjects.h OwnedList.h
  FileCRC32.cpp FileCRC32.h
)
target_link_libraries(core PRIVATE ZLIB::ZLIB)
