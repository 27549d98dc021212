#pragma once

#include <QProcessEnvironment>
#include <QString>

// A child process of a sanitized test runs without the leak checker: its tracer cannot
// stop the threads the embedded database engine keeps at exit (it crashes now and then),
// nor run under another tracer. The test process itself goes on checking for leaks.
inline void withoutLeakChecker(QProcessEnvironment& environment)
{
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
        asan + (asan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("detect_leaks=0"));
}
