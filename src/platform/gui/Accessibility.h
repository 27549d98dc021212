#pragma once

#include "platform/Hook.h"

#include <functional>

class QAccessibleEvent;
class QObject;

// What a screen reader reads of our own widgets: names, roles, values, texts and links,
// through QAccessible interfaces, and the change events that let it follow a result.
namespace platform::accessibility {

// Installs the interfaces of our widgets; each widget calls it when it is made, so any
// program that shows one is readable. Safe to call again.
void install();

// Whether anyone listens to change events; a widget asks before it builds one.
bool listening();
// Passes a change event on to the listener.
void notify(QAccessibleEvent& event);
// Tells the listener that the value of a control has changed (a spin edit, the dial).
void announceValue(QObject* control);

// The listener of change events: the platform's accessibility bus unless a test installs a
// recorder (there is no bus on the offscreen platform). While one is installed,
// listening() is true.
using Listener = std::function<void(QAccessibleEvent&)>;
using ListenerHook = Hook<Listener, struct ListenerTag>;
using ScopedListener = ListenerHook::Scoped;

} // namespace platform::accessibility
