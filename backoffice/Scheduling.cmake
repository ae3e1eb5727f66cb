# The scheduling data module.
target_sources(backoffice PRIVATE
  dmScheduling.cpp dmScheduling.h
)
