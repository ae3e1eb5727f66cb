# The appointment search: the scheduling service's search and the sales
# orders it is given to search by.
target_sources(backoffice PRIVATE
  uScheduleSearch.cpp uScheduleSearch.h
)
