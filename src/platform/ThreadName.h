#pragma once

#include <pthread.h>

namespace platform {

// Names the calling thread, so that profilers, `top -H` and a debugger tell the program's
// threads apart. Linux keeps at most 15 characters; a longer name is refused and the thread
// keeps the program's name.
inline void nameThisThread(const char* name)
{
    pthread_setname_np(pthread_self(), name);
}

} // namespace platform
