# The scheduler page's search frames and their options, and the Scheduling
# group's month calendar.
target_sources(backoffice_widgets PRIVATE
  fScheduleSearchBase.cpp fScheduleSearchBase.h
  fScheduleCustomerSearch.cpp fScheduleCustomerSearch.h
  fScheduleSearchOptions.cpp fScheduleSearchOptions.h
  fScheduleMonths.cpp fScheduleMonths.h
)
