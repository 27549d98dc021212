#include "platform/CodePage.h"
#include "util/Tmyfile.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

constexpr qsizetype fileSize = 50 * 1024 * 1024;

// About 50 MB of Polish settings: many sections of entries, the wanted one at the very end,
// so a read goes through the whole file.
QString settingsText()
{
    QString text;
    text.reserve(fileSize + 1024);
    for (int s = 0; text.size() < fileSize; ++s) {
        text += QStringLiteral("[Sekcja %1]\n").arg(s);
        for (int k = 0; k < 20; ++k)
            text += QStringLiteral("Klucz%1=Zażółć gęślą jaźń, wartość %2\n").arg(k).arg(s * 20 + k);
    }
    return text + QStringLiteral("[Ostatnia]\nSzukany=Łódź\n");
}

struct SettingsFiles {
    QTemporaryDir dir;
    QString utf8 = dir.filePath(QStringLiteral("utf8.ini"));
    QString windows1250 = dir.filePath(QStringLiteral("cp1250.ini"));

    SettingsFiles()
    {
        const QString text = settingsText();
        write(utf8, text.toUtf8());
        write(windows1250, platform::toAnsi(text));
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
};

const SettingsFiles& files()
{
    static const SettingsFiles f;
    return f;
}

// Peak resident memory (kB) since the last reset; the reset makes the kernel start the
// peak again from the current size.
long peakKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    }
    return 0;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void readLastEntry(benchmark::State& state, const QString& path)
{
    resetPeak();
    const long before = peakKiB("VmRSS:");
    for (auto _ : state) {
        const QString value = Tmyfile::IniReadString(path, QStringLiteral("Ostatnia"), QStringLiteral("Szukany"));
        if (value != QStringLiteral("Łódź"))
            state.SkipWithError("wrong value");
        benchmark::DoNotOptimize(value);
    }
    const double fileBytes = double(QFile(path).size());
    state.counters["file_MB"] = fileBytes / (1024 * 1024);
    state.counters["peak_over_file"] = double(peakKiB("VmHWM:") - before) * 1024 / fileBytes;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(fileBytes));
}

void BM_IniReadString_Utf8(benchmark::State& state)
{
    readLastEntry(state, files().utf8);
}
BENCHMARK(BM_IniReadString_Utf8)->Unit(benchmark::kMillisecond);

void BM_IniReadString_Windows1250(benchmark::State& state)
{
    readLastEntry(state, files().windows1250);
}
BENCHMARK(BM_IniReadString_Windows1250)->Unit(benchmark::kMillisecond);

// A write at the end of the same file: read, one line changed, written to a new file that is
// flushed to the disk and renamed over the old one.
void BM_IniWriteString_Windows1250(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state)
        Tmyfile::IniWriteInteger(files().windows1250, QStringLiteral("Ostatnia"), QStringLiteral("Licznik"), ++n);
}
BENCHMARK(BM_IniWriteString_Windows1250)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
