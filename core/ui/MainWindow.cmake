# Start-up and shutdown, the central data module, the main window with its
# page shell, the page base classes, the splash and the small visual
# components.
target_sources(core_widgets PRIVATE
  dmApplication.cpp dmApplication.h
  fAddFavorite.cpp fAddFavorite.h fAddFavorite.ui
  fUpdatedData.cpp fUpdatedData.h fUpdatedData.ui
  DownloadDialog.cpp DownloadDialog.h
  uApplicationWindow.cpp uApplicationWindow.h
  fBase.cpp fBase.h
  fLog.cpp fLog.h
  fMain.cpp fMain.h fMain.ui
  MainFormTables.cpp MainFormTables.h
  fNavigatorBase.cpp fNavigatorBase.h
  fSplash.cpp fSplash.h fSplash.ui
  FormSaver.cpp FormSaver.h
  FormFitter.cpp FormFitter.h
  GridViewDefaults.cpp GridViewDefaults.h
  ScrollBoxEx.cpp ScrollBoxEx.h
  uImageEx.cpp uImageEx.h
  uPageControl.cpp uPageControl.h
  uStartup.cpp uStartup.h
  uVehicleSelectors.cpp uVehicleSelectors.h
)
# The data module registers the vehicle and document contracts when created
# and owns their client-side models.
target_link_libraries(core_widgets PUBLIC contracts_vehicles vehicles catalog Qt6::Charts)
