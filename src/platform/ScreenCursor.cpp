/*
 * Keeps the shown cursor in a function-local static starting at crDefault, and calls the installed
 * handler only when a new value differs from it.
 */
#include "platform/ScreenCursor.h"

namespace platform {

namespace {

TCursor& shownCursor()
{
    static TCursor current = crDefault;
    return current;
}

} // namespace

TCursor screenCursor()
{
    return shownCursor();
}

void setScreenCursor(TCursor cursor)
{
    if (shownCursor() == cursor)
        return;
    shownCursor() = cursor;
    if (const ScreenCursorHandler& handler = ScreenCursorHook::installed())
        handler(cursor);
}

} // namespace platform
