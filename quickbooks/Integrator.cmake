# Our own layer in place of the QuickBooks integrator: components, errors,
# the transport.
target_sources(quickbooks PRIVATE
  ibqErrors.h
  ibqTransport.cpp ibqTransport.h
  ibqComponents.cpp ibqComponents.h
  ibqQBMSAuthorize.cpp ibqQBMSAuthorize.h
)
