# The bay scheduler page and the conflict check.
target_sources(backoffice_widgets PRIVATE
  fSchedule.cpp fSchedule.h
  fCheckSchedule.cpp fCheckSchedule.h
)
