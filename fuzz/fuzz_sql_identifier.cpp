// The SQL identifier check of the database helper against its grammar.
#include "FuzzText.h"
#include "platform/db/SqlIdentifier.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString name = fuzz::decode(data, size);
    // Unquoted: an ASCII letter, then letters, digits, "_" or "$". Quoted: at least one
    // character, a doubled quote for a quote. Parts joined by dots.
    static const QRegularExpression grammar(QStringLiteral(
        R"(\A(?:[A-Za-z][A-Za-z0-9_$]*|"(?:[^"]|"")+")(?:\.(?:[A-Za-z][A-Za-z0-9_$]*|"(?:[^"]|"")+"))*\z)"));
    FUZZ_CHECK(platform::isSqlIdentifier(name) == grammar.match(name).hasMatch());
    return 0;
}
