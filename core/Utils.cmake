# Program, file and folder helpers.
target_sources(core PRIVATE
  qelMiscFuncs.cpp qelMiscFuncs.h
)
# The program title, the data folders and the support mail.
target_sources(core PRIVATE
  uDataFolders.cpp uDataFolders.h
  uProgramTitle.cpp uProgramTitle.h
  uSupportMail.cpp uSupportMail.h
)
