# The program-wide look controller.
target_sources(core_widgets PRIVATE
  LookController.cpp LookController.h
)
