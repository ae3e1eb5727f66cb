# The scheduling data module's dialogs and the registration.
target_sources(backoffice_widgets PRIVATE
  BackOfficeUi.cpp BackOfficeUi.h
  SchedulingDialogs.cpp SchedulingDialogs.h
)
