# The user-interface pieces (target platform_widgets, links Widgets).

# What logic code needs of them without a window: private window messages,
# the framework's invalid-operation error and the crash reporter's filter chain.
target_sources(platform PRIVATE
  CrashReporter.cpp CrashReporter.h
  InvalidOperation.h
  PrivateMessage.cpp PrivateMessage.h
)

add_library(platform_widgets STATIC
  widgets/ActionButton.cpp widgets/ActionButton.h
  widgets/CrashDialog.cpp widgets/CrashDialog.h
  widgets/DataGrid.cpp widgets/DataGrid.h
  widgets/DesktopAlert.cpp widgets/DesktopAlert.h
  widgets/FlowPanel.cpp widgets/FlowPanel.h
  widgets/GizmoHeader.cpp widgets/GizmoHeader.h
  widgets/GizmoPanel.cpp widgets/GizmoPanel.h
  widgets/GridFilter.cpp widgets/GridFilter.h
  widgets/GridFooter.cpp widgets/GridFooter.h
  widgets/GridGroupingModel.cpp widgets/GridGroupingModel.h
  widgets/GuardedApplication.cpp widgets/GuardedApplication.h
  widgets/IconTheme.cpp widgets/IconTheme.h
  widgets/ImageManifest.cpp widgets/ImageManifest.h
  widgets/MessageBox.cpp widgets/MessageBox.h
  widgets/NavigationBar.cpp widgets/NavigationBar.h
  widgets/PrintingSystem.cpp widgets/PrintingSystem.h
  widgets/PrintStyle.cpp widgets/PrintStyle.h
  widgets/ReportLink.cpp widgets/ReportLink.h
  widgets/Ribbon.cpp widgets/Ribbon.h
  widgets/RibbonApplicationMenu.cpp widgets/RibbonApplicationMenu.h
  widgets/StatusBar.cpp widgets/StatusBar.h
  widgets/TaskDialog.cpp widgets/TaskDialog.h
)
target_include_directories(platform_widgets PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(platform_widgets PUBLIC platform Qt6::Widgets)
# The printing layer's preview, print dialog and PDF output.
target_link_libraries(platform_widgets PUBLIC Qt6::PrintSupport)
