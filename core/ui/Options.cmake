# The options dialog and its pages.
target_sources(core_widgets PRIVATE
  fFolderOptions.cpp fFolderOptions.h fFolderOptions.ui
  fIntegrationOptions.cpp fIntegrationOptions.h fIntegrationOptions.ui
  fInterfaceOptions.cpp fInterfaceOptions.h fInterfaceOptions.ui
  fOptions.cpp fOptions.h fOptions.ui
  fOptionsBase.cpp fOptionsBase.h
  fProductOptions.cpp fProductOptions.h fProductOptions.ui
  fUnitOptions.cpp fUnitOptions.h fUnitOptions.ui
)
# The product page lists the catalogue's manufacturers.
target_link_libraries(core_widgets PUBLIC catalog)
