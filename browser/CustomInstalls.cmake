# Custom installs on the local disk: projects, pictures and descriptions.
target_sources(browser PRIVATE
  uCustomInstalls.cpp uCustomInstalls.h
)
