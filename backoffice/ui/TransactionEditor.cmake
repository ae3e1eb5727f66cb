# The transaction header frame and the work order lookup.
target_sources(backoffice_widgets PRIVATE
  fScheduledTransaction.cpp fScheduledTransaction.h
  fWorkOrderLookup.cpp fWorkOrderLookup.h
)
# The transaction editor window and the beep of a disabled window.
target_sources(backoffice_widgets PRIVATE
  fTransactionEditor.cpp fTransactionEditor.h
  uDisabledBeep.cpp uDisabledBeep.h
)
