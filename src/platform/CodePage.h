#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// 8-bit text. The system's 8-bit ("ANSI") code page is Windows-1250. Both directions convert
// a whole text in one pass through tables built once from iconv.
namespace platform {

// UTF-16 to Windows-1250. A character the code page cannot represent becomes '?', one per
// code point; so do U+0080..U+009F, which the code page gives no place (its bytes 0x80..0x9F
// hold other characters such as "€" and "Š").
QByteArray toAnsi(const QString& text);
// toAnsi, except that the five code points fromAnsi gives the undefined bytes 0x81, 0x83,
// 0x88, 0x90 and 0x98 go back to those bytes, so every byte survives fromAnsi and this.
QByteArray toAnsiKeepingUndefinedBytes(const QString& text);
// Windows-1250 to UTF-16. The five undefined bytes become U+0081 and the like.
QString fromAnsi(QByteArrayView bytes);

// Converts bytes between two single-byte iconv code pages ("CP1250", "ISO-8859-2"). A byte
// sequence that has no equivalent in the target becomes `substitute`, one per input byte.
// Returns an empty array when iconv does not know one of the code pages.
QByteArray convertCodePage(const QByteArray& bytes, const char* from, const char* to, char substitute = '?');

} // namespace platform
