# The data-table layer: tables, the data stream they travel and are cached
# in, data sources (item models), business rules and the remote adapter.
target_sources(platform PRIVATE
  DADataStream.cpp DADataStream.h
  DADataTable.cpp DADataTable.h
  DADataSource.cpp DADataSource.h
  DABusinessRules.cpp DABusinessRules.h
  DABusinessProcessorRules.cpp DABusinessProcessorRules.h
  DARemoteDataAdapter.cpp DARemoteDataAdapter.h
)
