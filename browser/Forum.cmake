# Forum post bodies: conversions and rendering.
target_sources(browser PRIVATE
  uForumPost.cpp uForumPost.h uHtmlEntities.inc
)
target_link_libraries(browser PUBLIC catalog)
