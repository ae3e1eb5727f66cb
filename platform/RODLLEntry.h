#pragma once

// The entry point a server library exports for the library channel. The
// library handles one request stream and hands its reply stream back through
// the writer (so no memory crosses between the two sides).
//
// Answer 0 when the reply is a message (a fault included); any other value
// when the library could not produce a message, the reply then being a
// UTF-8 error text.

#include <cstddef>

extern "C" {
typedef void (*TRODLLReplyWriter)(void *context, const char *data, size_t size);
typedef int (*TRODLLDispatchEntry)(const char *request, size_t requestSize, TRODLLReplyWriter writer,
                                   void *context);
// Optional: given, as the library is loaded, the program's question whether
// the caller of the request being handled still waits for it (0) or not, so
// that a long request breaks off once nobody waits.
typedef int (*TRODLLAbandonedQuestion)(void);
typedef void (*TRODLLSetAbandonedQuestionEntry)(TRODLLAbandonedQuestion question);
}

namespace korv {

inline constexpr char RODLLEntryName[] = "RODLLDispatch";
inline constexpr char RODLLAbandonedQuestionEntryName[] = "RODLLSetAbandonedQuestion";

} // namespace korv
