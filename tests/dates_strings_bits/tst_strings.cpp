/*
 * Unit tests, run with Qt Test, for locale-aware comparison, the TStringList container and the
 * TmyStr string and byte helpers. Data-driven tests pair a _data function, which declares columns
 * and rows, with a test function that fetches one row per run. Before every run, init installs a
 * Polish LocaleGuard, so collation follows Polish letter order unless a row sets its own locale.
 * The helpers listOf and objectsOf tag each string with its original index as its object, so
 * reordering and deduplication can be traced back to input positions. DeleteSubStringInString is
 * also checked exhaustively against a simple reference removal.
 */
#include "LocaleGuard.h"
#include "platform/CodePage.h"
#include "platform/StringList.h"
#include "platform/TextCompare.h"
#include "util/TmyStr.h"

#include <QTest>
#include <cstdint>
#include <optional>

using platform::EStringListError;
using platform::TDuplicates;
using platform::TStringList;

namespace {

// Builds an unsorted list whose object at each entry is its input index; after sorting or
// deduplication these indexes show which original entry ended up where.
TStringList listOf(const QStringList& strings)
{
    TStringList list;
    for (qsizetype i = 0; i < strings.size(); ++i)
        list.AddObject(strings[i], static_cast<int>(i));
    return list;
}

// Reads each entry's object as an int; an entry without a valid object would read as 0.
QList<int> objectsOf(const TStringList& list)
{
    QList<int> out;
    for (int i = 0; i < list.Count(); ++i)
        out.append(list.Objects(i).toInt());
    return out;
}

// The removal exactly as described: delete the first occurrence, search again from the start.
QString removeRepeatedly(const QString& sub, QString text)
{
    // The search restarts at the beginning after every removal, so joins created by a removal are
    // removed too: "xaabbx" with "ab" loses index 2 to give "xabx", then index 1 to give "xx".
    for (qsizetype p = text.indexOf(sub); p >= 0; p = text.indexOf(sub))
        text.remove(p, sub.size());
    return text;
}

} // namespace

// Each private slot is one Qt Test function, and each slot ending in _data supplies rows to the
// slot of the same name without the suffix.
class TestStrings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void localeOrder_data();
    void localeOrder();
    void sortedListDuplicates();
    void listKeepsObjectsAndChecksIndexes();
    void turningSortingOnIsStable();
    void sortRemoveDuplicate_data();
    void sortRemoveDuplicate();
    void sortRemoveDuplicateKeepsListSettings();

    void firstWord_data();
    void firstWord();
    void wordCount_data();
    void wordCount();
    void characters();
    void dropFinalCharacter_data();
    void dropFinalCharacter();
    void diacritics();
    void deleteSubstring_data();
    void deleteSubstring();
    void deleteSubstringMatchesRepeatedRemoval();
    void lineBreaks();
    void spaces_data();
    void spaces();
    void eightBit_data();
    void eightBit();
    void digitAndHexTests_data();
    void digitAndHexTests();

private:
    // Holds the Polish LocaleGuard for the current test run; init replaces it before every run.
    std::optional<LocaleGuard> polish_;
};

// Qt Test calls init before each test function and before each data row, so every run starts under
// the Polish locale.
void TestStrings::init()
{
    polish_.reset();
    polish_.emplace(QLocale(QLocale::Polish, QLocale::Poland));
}

// Expected values are signs only: ignoringCase is the expected sign for AnsiCompareText(a, b) and
// withCase for AnsiCompareStr(a, b). The "ź before ż" row expects 1 because "żaba" sorts after
// "ŹDŹBŁO", whose first letter Ź precedes Ż.
void TestStrings::localeOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("ignoringCase");
    QTest::addColumn<int>("withCase");
    QTest::newRow("case only") << "abc"
                               << "ABC" << 0 << -1;
    QTest::newRow("a before ą") << "a"
                                << "ą" << -1 << -1;
    QTest::newRow("ą before b") << "Ą"
                                << "b" << -1 << -1;
    QTest::newRow("l before ł before m") << "łania"
                                         << "mama" << -1 << -1;
    QTest::newRow("ź before ż") << "żaba"
                                << "ŹDŹBŁO" << 1 << 1;
    QTest::newRow("empty first") << ""
                                 << "a" << -1 << -1;
}

void TestStrings::localeOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, ignoringCase);
    QFETCH(int, withCase);
    // Normalises any comparison result to -1, 0 or 1, because the compare functions may return any
    // magnitude: -7 gives 0 - 1 = -1.
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    QCOMPARE(sign(platform::AnsiCompareText(a, b)), ignoringCase);
    // Swapping the arguments must flip the sign; for equal strings the expected value stays 0.
    QCOMPARE(sign(platform::AnsiCompareText(b, a)), -ignoringCase);
    QCOMPARE(sign(platform::AnsiCompareStr(a, b)), withCase);
}

// In a sorted list, Add returns the index where the string landed. Each of these three goes to
// index 0 because the Polish order is l, ł, m.
void TestStrings::sortedListDuplicates()
{
    TStringList list;
    list.setSorted(true);
    QCOMPARE(list.Add(QStringLiteral("mama")), 0);
    QCOMPARE(list.Add(QStringLiteral("łania")), 0);
    QCOMPARE(list.Add(QStringLiteral("lama")), 0);
    QCOMPARE(list.toStringList(), QStringList({ "lama", "łania", "mama" }));

    // dupIgnore is the default: the equal string is not added, its place is returned.
    QCOMPARE(list.AddObject(QStringLiteral("ŁANIA"), 7), 1);
    // The ignored duplicate leaves the count unchanged, and its object 7 is not attached to the
    // existing entry.
    QCOMPARE(list.Count(), 3);
    QVERIFY(!list.Objects(1).isValid());
    // Lookup ignores case by default, but ł and l are different letters, so "lania" is not found.
    QCOMPARE(list.IndexOf(QStringLiteral("MAMA")), 2);
    QCOMPARE(list.IndexOf(QStringLiteral("lania")), -1);

    // With dupError, a duplicate under the case-insensitive rule throws, and the list keeps its
    // three entries.
    list.setDuplicates(TDuplicates::dupError);
    QVERIFY_THROWS_EXCEPTION(EStringListError, list.Add(QStringLiteral("Lama")));
    QCOMPARE(list.Count(), 3);

    // With dupAccept, each new equal string goes after the equal strings already present: "LAMA"
    // lands at 1 behind "lama", then "Lama" at 2.
    list.setDuplicates(TDuplicates::dupAccept);
    QCOMPARE(list.AddObject(QStringLiteral("LAMA"), 1), 1);
    QCOMPARE(list.AddObject(QStringLiteral("Lama"), 2), 2);
    QCOMPARE(list.toStringList(), QStringList({ "lama", "LAMA", "Lama", "łania", "mama" }));

    // A sorted list rejects insertion at an explicit index.
    QVERIFY_THROWS_EXCEPTION(EStringListError, list.Insert(0, QStringLiteral("a")));

    // Once case-sensitive, IndexOf finds only the exact spelling. The expected index is taken from
    // the list itself rather than written as a literal.
    list.setCaseSensitive(true);
    QCOMPARE(list.IndexOf(QStringLiteral("LAMA")), list.toStringList().indexOf(QStringLiteral("LAMA")));
    QCOMPARE(list.IndexOf(QStringLiteral("lAMA")), -1);
}

// Insert accepts any index from 0 to Count, where Count appends, and the object may be any value,
// here a string. Entries shifted by an insert keep their objects, so "y" still carries 1. After
// the Delete, the valid indexes are 0 to 2, each rejected call throws, and the count stays 3.
void TestStrings::listKeepsObjectsAndChecksIndexes()
{
    TStringList list = listOf({ "x", "y" });
    list.Insert(1, QStringLiteral("między"), QStringLiteral("obiekt"));
    list.Insert(3, QStringLiteral("koniec"));
    QCOMPARE(list.toStringList(), QStringList({ "x", "między", "y", "koniec" }));
    QCOMPARE(list.Objects(1).toString(), QStringLiteral("obiekt"));
    QCOMPARE(list.Objects(2).toInt(), 1);
    list.Delete(0);
    QCOMPARE(list.Strings(0), QStringLiteral("między"));
    QCOMPARE(list.IndexOf(QStringLiteral("Y")), 1);
    QVERIFY_THROWS_EXCEPTION(EStringListError, list.Strings(3));
    QVERIFY_THROWS_EXCEPTION(EStringListError, list.Objects(-1));
    QVERIFY_THROWS_EXCEPTION(EStringListError, list.Delete(3));
    QVERIFY_THROWS_EXCEPTION(EStringListError, list.Insert(5, QStringLiteral("z")));
    QCOMPARE(list.Count(), 3);
}

// Turning sorting on reorders the existing entries without dropping duplicates. Ties keep their
// input order: "A" (index 1) stays before "a" (index 2), and "b" (index 0) before "B" (index 3).
void TestStrings::turningSortingOnIsStable()
{
    TStringList list = listOf({ "b", "A", "a", "B", "ą" });
    list.setSorted(true);
    // Duplicates already in the list stay; equal strings keep their order.
    QCOMPARE(list.toStringList(), QStringList({ "A", "a", "ą", "b", "B" }));
    QCOMPARE(objectsOf(list), QList<int>({ 1, 2, 4, 0, 3 }));
}

// The objects column lists the input indexes of the surviving entries in result order. In the
// first row, sorting gives A(1), a(2), b(0), B(3), and the first of each equal group survives,
// leaving A(1) and b(0).
void TestStrings::sortRemoveDuplicate_data()
{
    QTest::addColumn<QStringList>("strings");
    QTest::addColumn<QStringList>("sorted");
    QTest::addColumn<QList<int>>("objects");
    QTest::addColumn<QLocale>("locale");
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    QTest::newRow("first of equal strings stays")
        << QStringList { "b", "A", "a", "B" } << QStringList { "A", "b" } << QList<int> { 1, 0 } << polish;
    // Base and accented letters stay distinct, so only zebra and ZEBRA collapse, keeping zebra
    // (1). Ź sorts before ż.
    QTest::newRow("diacritics are not duplicates")
        << QStringList { "żaba", "zebra", "Źródło", "ZEBRA", "ąb", "ab" }
        << QStringList { "ab", "ąb", "zebra", "Źródło", "żaba" } << QList<int> { 5, 4, 1, 2, 0 } << polish;
    QTest::newRow("empty strings collapse")
        << QStringList { "", "x", "" } << QStringList { "", "x" } << QList<int> { 0, 1 } << polish;
    QTest::newRow("empty list") << QStringList {} << QStringList {} << QList<int> {} << polish;
    // The C locale's collation keys keep the case, so its comparison has the last word.
    QTest::newRow("C locale ignores case too")
        << QStringList { "b", "a", "B", "ą", "A" } << QStringList { "a", "b", "ą" } << QList<int> { 1, 0, 3 }
        << QLocale::c();
}

// The LocaleGuard for this row is built after the Polish one from init and lives until the end of
// the function.
void TestStrings::sortRemoveDuplicate()
{
    QFETCH(QStringList, strings);
    QFETCH(QStringList, sorted);
    QFETCH(QList<int>, objects);
    QFETCH(QLocale, locale);
    const LocaleGuard guard(locale);
    TStringList list = listOf(strings);
    TmyStr::SL_Sort_RemoveDuplicate(list);
    QCOMPARE(list.toStringList(), sorted);
    QCOMPARE(objectsOf(list), objects);
}

// On an unsorted list, sorting with deduplication does not switch sorting on. The later Add of "A"
// therefore appends at the end, even though "a" is already present.
void TestStrings::sortRemoveDuplicateKeepsListSettings()
{
    TStringList plain = listOf({ "b", "a" });
    TmyStr::SL_Sort_RemoveDuplicate(plain);
    QVERIFY(!plain.Sorted());
    plain.Add(QStringLiteral("A"));
    QCOMPARE(plain.toStringList(), QStringList({ "a", "b", "A" }));

    // A case-sensitive sorted list receives the case-insensitive result and keeps its rule.
    TStringList strict;
    strict.setCaseSensitive(true);
    strict.setDuplicates(TDuplicates::dupAccept);
    strict.setSorted(true);
    // All three strings are kept because the list is case-sensitive and accepts duplicates.
    // Afterwards "B" is gone, since the deduplication ignores case.
    for (const char* s : { "b", "B", "a" })
        strict.Add(QString::fromLatin1(s));
    TmyStr::SL_Sort_RemoveDuplicate(strict);
    QCOMPARE(strict.toStringList(), QStringList({ "a", "b" }));
    QVERIFY(strict.Sorted() && strict.CaseSensitive());
    QCOMPARE(strict.Duplicates(), TDuplicates::dupAccept);
}

// Only spaces separate words. Leading spaces are skipped, while a tab counts as part of the word:
// "\talfa\tbeta gamma" yields "\talfa\tbeta".
void TestStrings::firstWord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");
    QTest::newRow("leading spaces") << "   alfa beta"
                                    << "alfa";
    QTest::newRow("single word") << "  alfa"
                                 << "alfa";
    QTest::newRow("spaces only") << "   "
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("a tab is not a space") << "\talfa\tbeta gamma"
                                          << "\talfa\tbeta";
}

void TestStrings::firstWord()
{
    QFETCH(QString, text);
    QFETCH(QString, word);
    QCOMPARE(TmyStr::FirstWord(text), word);
}

// Both a space and the given delimiter separate words, and a run of separators counts as one gap.
// A tab separates nothing, so "a\tb c" has 2 words.
void TestStrings::wordCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<int>("words");
    QTest::newRow("space and delimiter mixed") << " a;b  c; " << QChar(u';') << 3;
    QTest::newRow("delimiters only") << ";;" << QChar(u';') << 0;
    QTest::newRow("empty") << "" << QChar(u';') << 0;
    QTest::newRow("one word") << "słowo" << QChar(u',') << 1;
    QTest::newRow("tab separates nothing") << "a\tb c" << QChar(u',') << 2;
}

void TestStrings::wordCount()
{
    QFETCH(QString, text);
    QFETCH(QChar, delimiter);
    QFETCH(int, words);
    QCOMPARE(TmyStr::WordInString(text, delimiter), words);
}

// Matching is exact and case-sensitive. Only the final lowercase ł of "Łódź ł" matches, and
// "aAaąa" counts 3 because neither A nor ą is counted.
void TestStrings::characters()
{
    QVERIFY(TmyStr::IsCharInString(u'ł', QStringLiteral("Łódź ł")));
    QVERIFY(!TmyStr::IsCharInString(u'a', QStringLiteral("ABC")));
    QVERIFY(!TmyStr::IsCharInString(u'a', QString()));
    QCOMPARE(TmyStr::CountCharInStr(u'a', QStringLiteral("aAaąa")), 3);
    QCOMPARE(TmyStr::CountCharInStr(u'x', QString()), 0);
}

// Trailing spaces are trimmed first. Then the last character is removed only if it equals znak and
// more than one character remains, which leaves the spaces before it in place: "a ,  " becomes "a
// ". A znak that is empty or longer than one character never matches, although the trim still
// happens. Only one character is removed, and case matters.
void TestStrings::dropFinalCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("znak");
    QTest::addColumn<QString>("result");
    QTest::newRow("trailing spaces then comma") << "1,2,3, "
                                                << ","
                                                << "1,2,3";
    QTest::newRow("last is not the character") << "1,2,3"
                                               << ","
                                               << "1,2,3";
    QTest::newRow("single character stays") << ","
                                            << ","
                                            << ",";
    QTest::newRow("single character after trim") << ",   "
                                                 << ","
                                                 << ",";
    QTest::newRow("spaces before it remain") << "a ,  "
                                             << ","
                                             << "a ";
    QTest::newRow("empty znak never matches") << "ab "
                                              << ""
                                              << "ab";
    QTest::newRow("longer znak never matches") << "a,,"
                                               << ",,"
                                               << "a,,";
    QTest::newRow("only one removed") << "a;;"
                                      << ";"
                                      << "a;";
    QTest::newRow("case matters") << "abC"
                                  << "c"
                                  << "abC";
}

void TestStrings::dropFinalCharacter()
{
    QFETCH(QString, text);
    QFETCH(QString, znak);
    QFETCH(QString, result);
    QCOMPARE(TmyStr::WywalOstatniZnak(text, znak), result);
}

// ą, ę, ś, ć, ó, ż and ź lose their marks in both cases, while ł, Ł, ń and Ń are left unchanged.
void TestStrings::diacritics()
{
    QCOMPARE(TmyStr::WywalOgonki(QStringLiteral("Żółć Łódź")), QStringLiteral("Zołc Łodz"));
    QCOMPARE(TmyStr::WywalOgonki(QStringLiteral("ąĄęĘśŚćĆóÓżŻźŹłŁńŃ")), QStringLiteral("aAeEsScCoOzZzZłŁńŃ"));
}

// Expected results follow repeated removal from the start: "aaaaa" with "aa" becomes "aaa", then
// "a". An empty substring leaves the text unchanged.
void TestStrings::deleteSubstring_data()
{
    QTest::addColumn<QString>("substring");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("removal creates another") << "ab"
                                             << "xaabbx"
                                             << "xx";
    QTest::newRow("nested to nothing") << "ab"
                                       << "aabb"
                                       << "";
    QTest::newRow("empty substring") << ""
                                     << "abc"
                                     << "abc";
    QTest::newRow("missing") << "q"
                             << "abc"
                             << "abc";
    QTest::newRow("case matters") << "AB"
                                  << "abAB"
                                  << "ab";
    QTest::newRow("overlapping run") << "aa"
                                     << "aaaaa"
                                     << "a";
}

void TestStrings::deleteSubstring()
{
    QFETCH(QString, substring);
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(TmyStr::DeleteSubStringInString(substring, text), result);
}

void TestStrings::deleteSubstringMatchesRepeatedRemoval()
{
    // Every text of up to 10 letters over {a, b} against each pattern.
    const QStringList patterns = { "ab", "aab", "aba", "abab", "bba" };
    // Lengths 0 to 10 give 2047 texts in all, each tested against 5 patterns.
    for (int length = 0; length <= 10; ++length) {
        // Bit i of bits selects letter i, and a set bit means 'b': length 3 with bits 5 (binary
        // 101) gives "bab".
        for (int bits = 0; bits < (1 << length); ++bits) {
            QString text;
            for (int i = 0; i < length; ++i)
                text += (bits >> i & 1) ? u'b' : u'a';
            for (const QString& p : patterns) {
                if (TmyStr::DeleteSubStringInString(p, text) != removeRepeatedly(p, text))
                    QFAIL(qPrintable(QStringLiteral("%1 from %2").arg(p, text)));
            }
        }
    }
}

// Each \r and each \n becomes one space, so "\r\n" yields two spaces. A tab is kept.
void TestStrings::lineBreaks()
{
    const QString text = QStringLiteral("a\r\nb\nc\r");
    QCOMPARE(TmyStr::DeleteLineBreaks(text), QStringLiteral("a  b c "));
    QCOMPARE(text, QStringLiteral("a\r\nb\nc\r"));
    QCOMPARE(TmyStr::DeleteLineBreaks(QStringLiteral("\tx")), QStringLiteral("\tx"));
}

void TestStrings::spaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("none");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("left");
    QTest::newRow("both ends and inside") << "  a b  "
                                          << "ab"
                                          << "  a b"
                                          << "a b  ";
    QTest::newRow("spaces only") << "   "
                                 << ""
                                 << ""
                                 << "";
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "";
    QTest::newRow("tabs and no-break spaces stay") << "\t a\u00A0 "
                                                   << "\ta\u00A0"
                                                   << "\t a\u00A0"
                                                   << "\t a\u00A0 ";
}

void TestStrings::spaces()
{
    QFETCH(QString, text);
    QFETCH(QString, none);
    QFETCH(QString, right);
    QFETCH(QString, left);
    QCOMPARE(TmyStr::BezSpacji(text), none);
    QCOMPARE(TmyStr::BezSpacjiZPrawej(text), right);
    QCOMPARE(TmyStr::BezSpacjiZLewej(text), left);
}

// StrAfter and StrBefore work on the 8-bit bytes from platform::toAnsi and split at the first
// occurrence. A missing or empty sub gives an empty "after" and the whole text as "before". The
// Polish row finds "ło=" because each letter converts to one byte.
void TestStrings::eightBit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("before");
    QTest::newRow("found") << "klucz=wartosc"
                           << "="
                           << "wartosc"
                           << "klucz";
    QTest::newRow("missing") << "klucz=wartosc"
                             << "#"
                             << ""
                             << "klucz=wartosc";
    QTest::newRow("empty substring is missing") << "klucz=wartosc"
                                                << ""
                                                << ""
                                                << "klucz=wartosc";
    QTest::newRow("first occurrence") << "a=b=c"
                                      << "="
                                      << "b=c"
                                      << "a";
    QTest::newRow("at the end") << "ab="
                                << "="
                                << ""
                                << "ab";
    QTest::newRow("Polish letters are one byte each") << "źródło=żółć"
                                                      << "ło="
                                                      << "żółć"
                                                      << "źród";
}

void TestStrings::eightBit()
{
    QFETCH(QString, text);
    QFETCH(QString, sub);
    QFETCH(QString, after);
    QFETCH(QString, before);
    const QByteArray s = platform::toAnsi(text);
    QCOMPARE(platform::fromAnsi(TmyStr::StrAfter(platform::toAnsi(sub), s)), after);
    QCOMPARE(platform::fromAnsi(TmyStr::StrBefore(platform::toAnsi(sub), s)), before);

    // Positions and counts are bytes of the 8-bit text.
    const QByteArray word = platform::toAnsi(QStringLiteral("żółw"));
    // Four letters give four bytes, which confirms one byte per Polish letter.
    QCOMPARE(word.size(), 4);
    // StrRestOf counts from 1: start 3 of "żółw" gives "łw". A start of 1 or lower gives the whole
    // text, and a start past the last byte, even INT32_MAX, gives an empty result.
    QCOMPARE(TmyStr::StrRestOf(word, 3), platform::toAnsi(QStringLiteral("łw")));
    QCOMPARE(TmyStr::StrRestOf(word, 1), word);
    QCOMPARE(TmyStr::StrRestOf(word, -5), word);
    QCOMPARE(TmyStr::StrRestOf(word, 4), platform::toAnsi(QStringLiteral("w")));
    QCOMPARE(TmyStr::StrRestOf(word, 5), QByteArray());
    QCOMPARE(TmyStr::StrRestOf(word, INT32_MAX), QByteArray());
    // StrLeft clamps its count: 0 or less gives nothing, and more than the size gives the whole
    // text.
    QCOMPARE(TmyStr::StrLeft(word, 2), platform::toAnsi(QStringLiteral("żó")));
    QCOMPARE(TmyStr::StrLeft(word, 0), QByteArray());
    QCOMPARE(TmyStr::StrLeft(word, -1), QByteArray());
    QCOMPARE(TmyStr::StrLeft(word, INT32_MAX), word);
}

// StrIsHex expects every character in 0-9, a-f or A-F, and StrIsAlpha expects ASCII digits only.
// StrIsRealAlpha also accepts ',' and '.' in any number and position, but not '-' or blanks. All
// three reject the empty string and non-ASCII digits or letters.
void TestStrings::digitAndHexTests_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<bool>("digits");
    QTest::addColumn<bool>("real");
    QTest::newRow("empty") << "" << false << false << false;
    QTest::newRow("digits") << "0123456789" << true << true << true;
    QTest::newRow("letter a") << "a" << true << false << false;
    QTest::newRow("hex letters") << "09afAF" << true << false << false;
    QTest::newRow("g is not hex") << "0fg" << false << false << false;
    QTest::newRow("decimal comma") << "12,5" << false << false << true;
    QTest::newRow("lone comma") << "," << false << false << true;
    QTest::newRow("several points") << "1.2.3" << false << false << true;
    QTest::newRow("minus sign") << "-12" << false << false << false;
    QTest::newRow("blank") << "1 2" << false << false << false;
    QTest::newRow("Arabic-Indic digit") << "1\u0662" << false << false << false;
    QTest::newRow("fullwidth A") << "\uFF21" << false << false << false;
}

void TestStrings::digitAndHexTests()
{
    QFETCH(QString, text);
    QFETCH(bool, hex);
    QFETCH(bool, digits);
    QFETCH(bool, real);
    QCOMPARE(TmyStr::StrIsHex(text), hex);
    QCOMPARE(TmyStr::StrIsAlpha(text), digits);
    QCOMPARE(TmyStr::StrIsRealAlpha(text), real);
    // The single-character checks run only on one-character rows and reuse the same expectations.
    if (text.size() == 1) {
        QCOMPARE(TmyStr::CharIsHex(text[0]), hex);
        QCOMPARE(TmyStr::CharIsAlpha(text[0]), digits);
    }
}

// Provides main with a non-GUI application object. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestStrings)
#include "tst_strings.moc"
