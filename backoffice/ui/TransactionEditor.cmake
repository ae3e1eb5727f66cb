# The transaction header frame and the work order lookup.
target_sources(backoffice_widgets PRIVATE
  fScheduledTransaction.cpp fScheduledTransaction.h
  fWorkOrderLookup.cpp fWorkOrderLookup.h
)
