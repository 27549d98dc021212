#include "tst_markup.h"
#include "tst_widgets.h"

#include "platform/gui/ErrorHandler.h"

#include "RunTestObjects.h"

// Runs every test class under the application object of the program, so that the
// default error handler is the one events go through.
int main(int argc, char** argv)
{
    platform::TApplication app(argc, argv);
    TestMarkup markup;
    TestWidgets widgets;
    TestErrorHandler errors;
    return runTestObjects({ &markup, &widgets, &errors }, argc, argv);
}
