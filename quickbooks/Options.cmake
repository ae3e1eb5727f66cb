# What the set-up wizard and the options share with the scheduling data:
# its operations and the remote connector text.
target_sources(quickbooks PRIVATE
  uQBSchedulingServices.cpp uQBSchedulingServices.h
  uQBConnectorText.cpp uQBConnectorText.h
)
