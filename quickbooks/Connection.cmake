# The connection, the list and entry bases, constants, money and requests.
target_sources(quickbooks PRIVATE
  uQBConst.cpp uQBConst.h
  uQBConnection.cpp uQBConnection.h
  uQBEntity.cpp uQBEntity.h
  uQBMoney.cpp uQBMoney.h
  uQBRequest.cpp uQBRequest.h
)
