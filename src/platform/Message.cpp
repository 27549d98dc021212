/*
 * Passes each message to the installed handler, or writes it to standard error when none is
 * installed.
 */
#include "platform/Message.h"

#include <cstdio>

namespace platform {

void ShowMessage(const QString& text)
{
    const MessageHandler& h = MessageHook::installed();
    if (h)
        h(text);
    else
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace platform
