#pragma once

#include <QByteArray>
#include <QMetaMethod>
#include <QObject>
#include <QSet>
#include <QTest>

#include <cstdio>
#include <initializer_list>
#include <vector>

// Runs several Qt Test classes in one program and keeps Qt Test's command line: options
// go to every class, and a test function named on the command line ("name" or
// "name:tag") runs in the class that has it, so any single test function can be run by name.
inline int runTestObjects(std::initializer_list<QObject*> tests, int argc, char** argv)
{
    // Qt Test options that take a value: the value is not a function name.
    static const QSet<QByteArray> optionsWithValue { "-o", "-maxwarnings", "-eventdelay", "-keydelay", "-mousedelay",
        "-iterations", "-median", "-minimumvalue", "-minimumtotal", "-seed", "-platform" };
    std::vector<char*> options { argv[0] };
    std::vector<char*> functions;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith('-')) {
            options.push_back(argv[i]);
            if (optionsWithValue.contains(arg) && i + 1 < argc)
                options.push_back(argv[++i]);
        } else {
            functions.push_back(argv[i]);
        }
    }
    const auto hasFunction = [](const QObject* test, const char* function) {
        QByteArray name(function);
        name.truncate(name.indexOf(':') < 0 ? name.size() : name.indexOf(':'));
        const QMetaObject* meta = test->metaObject();
        const int index = meta->indexOfMethod(name + "()");
        return index >= 0 && meta->method(index).methodType() == QMetaMethod::Slot;
    };

    int failures = 0;
    for (char* function : functions) {
        bool found = false;
        for (const QObject* test : tests)
            found = found || hasFunction(test, function);
        if (!found) {
            std::fprintf(stderr, "Unknown test function: %s\n", function);
            ++failures;
        }
    }
    for (QObject* test : tests) {
        std::vector<char*> args = options;
        for (char* function : functions)
            if (hasFunction(test, function))
                args.push_back(function);
        if (!functions.empty() && args.size() == options.size())
            continue;
        failures += QTest::qExec(test, static_cast<int>(args.size()), args.data());
    }
    return failures == 0 ? 0 : 1;
}
