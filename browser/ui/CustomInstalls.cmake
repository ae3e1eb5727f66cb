# The custom installs page, the information page's Installs sheet and the
# name-and-description dialogs.
target_sources(browser_widgets PRIVATE
  fDescriptionBase.cpp fDescriptionBase.h fDescriptionBase.ui
  fInstallDescription.ui fImageDescription.ui
  fInstallsBase.cpp fInstallsBase.h
  fInstalls.cpp fInstalls.h
  fInstallsInfo.cpp fInstallsInfo.h
)
# The dialogs' forms go through uic, which the target needs named.
target_link_libraries(browser_widgets PUBLIC Qt6::Widgets)
