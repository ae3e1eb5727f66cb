# The data-table layer: the data stream with its hand-written fixture, the
# tables, data sources, business rules and the remote adapter.
korv_add_test(test_platform_datatables SOURCES DataStreamTest.cpp DataTableTest.cpp ROStreamTest.cpp LIBS platform)
