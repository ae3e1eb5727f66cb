# The home page's address and links, and the translation service client.
target_sources(browser PRIVATE
  uHomePage.cpp uHomePage.h
  uTranslation.cpp uTranslation.h
  uSystemInformation.cpp uSystemInformation.h
)
target_link_libraries(browser PUBLIC contracts_translation)
