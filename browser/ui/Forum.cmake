# The Community page, its topics frame, posts and post editor, and the
# vehicle page's Community tab.
target_sources(browser_widgets PRIVATE
  fCommunityInfo.cpp fCommunityInfo.h
  fForumPost.cpp fForumPost.h
  fForums.cpp fForums.h
  fForumTopics.cpp fForumTopics.h
  fThread.cpp fThread.h
)
