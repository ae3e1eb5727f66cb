# What logic code needs of the user-interface pieces without a window:
# private window messages, the framework's invalid-operation error and the
# crash reporter's filter chain. The pieces themselves are widgets/.
target_sources(platform PRIVATE
  CrashReporter.cpp CrashReporter.h
  InvalidOperation.h
  PrivateMessage.cpp PrivateMessage.h
)
