/*
 * Microbenchmarks of the calculation model and its text helpers: building one short QString as a
 * floor, a full TEfektOEE calculation, Tmytime::SecTcDGM, FormatFloat with a percent pattern,
 * MyStringReplace on a rich text, and SL_Sort_RemoveDuplicate on a large Polish word list. Each
 * benchmark is independent and prepares its inputs before its timed loop, except BM_policz, which
 * builds the object on each pass. The only shared state is the default locale that
 * BM_SortRemoveDuplicate sets, which stays Polish for the rest of the process.
 */
#include "model/UEfektOEE.h"
#include "platform/NumberFormat.h"
#include "platform/StringList.h"
#include "util/TmyStr.h"
#include "util/Tmytime.h"

#include <QLocale>
#include <benchmark/benchmark.h>
#include <random>

// The floor of the text figures: building one short text.
static void BM_floorShortString(benchmark::State& state)
{
    for (auto _ : state) {
        // The explicit length 8 is the character count of "00:15:00", so this is the cost of one
        // allocation and copy, which every text-producing benchmark below also pays.
        QString s(reinterpret_cast<const QChar*>(u"00:15:00"), 8);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_floorShortString);

// One calculation as the main window runs it on every keystroke.
static void BM_policz(benchmark::State& state)
{
    for (auto _ : state) {
        // Built inside the loop, so every pass times a fresh calculation from the default state
        // plus the fields set here, not a repeat on an already computed object.
        TEfektOEE e;
        e.dWe.CzasZamowiony = 28800;
        e.dWe.CSPostojuP = 2100;
        e.dWe.CSPrzezbrajania = 1800;
        e.dWe.CSPostojuNP = 600;
        e.dWe.CSAwarii = 2700;
        e.dWe.CPracy = 18000;
        e.dWe.OptymalnyCzas_P = 900;
        e.dWe.Braki = 200;
        e.dWe.Wykonane = 9000;
        e.TrybStratyPrzezbrajania = TEfektOEE::ChangeoverAboveNorm;
        e.policz();
        // Keeping only dWy.OEE observable is enough to stop the compiler from dropping the whole
        // policz call.
        benchmark::DoNotOptimize(e.dWy.OEE);
    }
}
BENCHMARK(BM_policz);

static void BM_SecTcDGM(benchmark::State& state)
{
    std::int32_t seconds = 25800;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Tmytime::SecTcDGM(seconds));
        // XOR with 1 alternates the argument between 25800 and 25801, so the call cannot be
        // hoisted out of the loop as a constant.
        seconds ^= 1;
    }
}
BENCHMARK(BM_SecTcDGM);

static void BM_FormatFloat(benchmark::State& state)
{
    // The pattern is parsed once, outside the timed loop, so only the formatting of the value is
    // measured.
    const platform::NumberPattern pattern(QStringLiteral("#00.00%"));
    const auto settings = platform::FormatSettings::c();
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::FormatFloat(pattern, 89.583336f, settings));
}
BENCHMARK(BM_FormatFloat);

static void BM_MyStringReplace(benchmark::State& state)
{
    const QString text
        = QStringLiteral("<font color=\"clblue\" ><b>Cz.Operacyjny</b></font> $$1 =$$i <font color=\"clblue\" >"
                         "<b>Cz.Zamówiony</b></font> $$2 - <font color=\"clred\" ><b>Cz.P. Planowanego</b></font>");
    for (auto _ : state)
        benchmark::DoNotOptimize(TmyStr::MyStringReplace(text, QStringLiteral("$$1"), QStringLiteral("[07:10:00]")));
}
BENCHMARK(BM_MyStringReplace);

// 300,000 words of Polish letters in both cases, about one in ten a repeat, under Polish settings.
static void BM_SortRemoveDuplicate(benchmark::State& state)
{
    // Set here rather than in main, so it affects this benchmark and every one that runs after it
    // in the same process.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    const QString letters = QStringLiteral("aąbcćdeęfghijklłmnńoóprsśtuwyzźżAĄBCĆDEĘFGHIJKLŁMNŃOÓPRSŚTUWYZŹŻ");
    std::mt19937 random(17);
    std::vector<QString> words;
    const auto count = static_cast<std::size_t>(state.range(0));
    while (words.size() < count) {
        // About one word in ten is a copy of an earlier one; the first word can never be a copy
        // because the list is still empty.
        if (!words.empty() && random() % 10 == 0) {
            words.push_back(words[random() % words.size()]);
            continue;
        }
        QString word;
        // random() % 9 is 0 to 8, so each new word has 4 to 12 letters.
        for (unsigned n = 4 + random() % 9; n > 0; --n)
            word += letters[static_cast<qsizetype>(random() % letters.size())];
        words.push_back(word);
    }
    for (auto _ : state) {
        // The list is filled while timing is paused, so the figure covers only the sort and the
        // duplicate removal.
        state.PauseTiming();
        platform::TStringList list;
        for (const QString& w : words)
            list.Add(w);
        state.ResumeTiming();
        TmyStr::SL_Sort_RemoveDuplicate(list);
        benchmark::DoNotOptimize(list.Count());
    }
}
// The argument 300000 reaches the body as state.range(0); a single iteration is enough for one
// sort of that size.
BENCHMARK(BM_SortRemoveDuplicate)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
