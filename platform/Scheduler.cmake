# The scheduler's appointment storage with its labels, texts and view
# settings; the scheduler widget shows it.
target_sources(platform PRIVATE
  SchedulerStorage.cpp SchedulerStorage.h
)
