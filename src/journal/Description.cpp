/*
 * Checks a run's description before it is stored. The date must be valid, and each text must be
 * made of whole UTF-16 characters, hold no NUL and stay within a per-field limit. That limit is
 * counted in characters the way the engine counts them. checkDescription stops at the first
 * failing field, so its journal::Error names that field alone.
 */
#include "journal/Description.h"

#include "journal/Store.h"

namespace journal {

namespace {

// Characters as the engine counts them: a surrogate pair is one.
qsizetype characters(const QString& s)
{
    // Every UTF-16 unit counts except a low surrogate, so a pair counts once: a letter followed by
    // an emoji is three QChars but two characters here.
    qsizetype n = 0;
    for (const QChar c : s)
        if (!c.isLowSurrogate())
            ++n;
    return n;
}

// A lone surrogate has no UTF-8 form: it would be stored as another character.
bool wholeCharacters(const QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate()) {
            // A high surrogate must be followed by a low one; reaching the end of the string
            // counts as a missing partner.
            if (i + 1 >= s.size() || !s.at(i + 1).isLowSurrogate())
                return false;
            // Steps over the low half just checked, so it is not taken for a lone one on the next
            // pass.
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// The checks run in this order (whole characters, no NUL, then length), so a length message is
// only given for a text that could otherwise be stored.
void checkText(const QString& value, const QString& field, qsizetype limit)
{
    if (!wholeCharacters(value))
        throw Error(QStringLiteral("Pole „%1” zawiera nieprawidłowy znak (niesparowany surogat UTF-16); "
                                   "popraw tekst i zapisz ponownie.")
                        .arg(field));
    if (value.contains(QChar(0)))
        throw Error(QStringLiteral("Pole „%1” zawiera znak o kodzie 0; popraw tekst i zapisz ponownie.").arg(field));
    const qsizetype n = characters(value);
    if (n > limit)
        throw Error(QStringLiteral("Pole „%1” może mieć najwyżej %2 znaków (ma %3).").arg(field).arg(limit).arg(n));
}

} // namespace

void checkDescription(const runs::Description& d)
{
    if (!d.date.isValid())
        throw Error(QStringLiteral("Przebieg musi mieć prawidłową datę."));
    // The limits are in characters, not bytes: a line of 100 Polish letters passes, though its
    // UTF-8 form is longer than 100 bytes.
    checkText(d.line, QStringLiteral("Linia"), 100);
    checkText(d.shift, QStringLiteral("Zmiana"), 50);
    checkText(d.order, QStringLiteral("Zlecenie"), 200);
    checkText(d.note, QStringLiteral("Uwagi"), 100000);
    checkText(d.savedBy, QStringLiteral("Zapisał"), 100);
}

} // namespace journal
