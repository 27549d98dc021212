#include "util/TmyGraph.h"
#include "util/Tmytime.h"
#include "util/ValtorX.h"

#include <QString>
#include <cstdio>

// Exercises one helper from each of the Qt Core, Qt Gui and Qt SQL parts of the library and
// the holder, so that every installed static library and its Qt dependencies must link.
int main()
{
    int failures = 0;
    const auto expect = [&failures](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "consumer: %s\n", what);
            ++failures;
        }
    };
    expect(Vsys != nullptr && Vsys->myFib != nullptr, "the holder Vsys and its database helper exist");
    expect(Tmytime::SecTcDGM(90061) == QStringLiteral("1D 01:01:01"), "SecTcDGM(90061) is \"1D 01:01:01\"");
    expect(TmyGraph::Darker(0x00FFFFFF, 100) == 0, "Darker(white, 100) is black");
    expect(TmyFibDataBase::FiltrColor(QString(), 0) == 0x00FFFFFF, "an empty filter box is white");
    if (failures == 0)
        std::puts("consumer: the installed OeeUtil library works");
    return failures == 0 ? 0 : 1;
}
