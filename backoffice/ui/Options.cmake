# The sales and scheduling options dialog and its frames.
target_sources(backoffice_widgets PRIVATE
  fSchedulingOptions.cpp fSchedulingOptions.h
  fBayOptions.cpp fBayOptions.h
  fWorkDayOptions.cpp fWorkDayOptions.h
  fActivityControl.cpp fActivityControl.h
  fSchedulerOptions.cpp fSchedulerOptions.h
  fPrintOutOptions.cpp fPrintOutOptions.h
)
