#pragma once

#include "platform/Hook.h"

#include <QString>
#include <functional>

// The simple message box of the platform: one text and an OK button. The program installs
// a handler that shows a real box; tests install a recorder. Without a handler the text
// goes to standard error.
namespace platform {

using MessageHandler = std::function<void(const QString&)>;

void ShowMessage(const QString& text);

using MessageHook = Hook<MessageHandler, struct MessageTag>;
// Replaces the handler; returns the previous one.
inline MessageHandler setMessageHandler(MessageHandler handler)
{
    return MessageHook::replace(std::move(handler));
}
using ScopedMessageHandler = MessageHook::Scoped;

} // namespace platform
