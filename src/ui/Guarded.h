#pragma once

#include "platform/gui/ErrorHandler.h"

// Event handlers of the windows run under the platform's default error handler.
using platform::guarded;
using platform::onEvent;
