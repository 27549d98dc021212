/*
 * Splits a file into lines through a fixed buffer that fill refills, calling the before-read hook
 * first. next appends each piece up to the limit, skips the rest of an overlong line, and drops a
 * leading UTF-8 byte order mark and one trailing carriage return.
 */
#include "runs/LineReader.h"

#include <cstring>

namespace runs {

LineReader::LineReader(std::FILE* file, qsizetype maxLine)
    : file_(file)
    , maxLine_(maxLine)
{
}

bool LineReader::fill()
{
    if (beforeRead_)
        beforeRead_();
    begin_ = 0;
    end_ = std::fread(buffer_, 1, bufferSize, file_);
    return end_ > 0;
}

bool LineReader::next(QByteArray& line)
{
    line.resize(0);
    cut_ = false;
    bool any = false;
    for (;;) {
        if (begin_ == end_ && !fill())
            break;
        if (lineNumber_ == 0 && !any && end_ - begin_ >= 3 && std::memcmp(buffer_ + begin_, "\xEF\xBB\xBF", 3) == 0) {
            begin_ += 3;
            byteOrderMark_ = true;
        }
        any = true;
        const char* start = buffer_ + begin_;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
        const std::size_t length = newline ? static_cast<std::size_t>(newline - start) : end_ - begin_;
        // Bytes past the limit are consumed but not kept. With a limit of 4, "abcdef\n" gives
        // "abcd", and the next call starts after the newline.
        const qsizetype room = maxLine_ - line.size();
        if (static_cast<qsizetype>(length) > room)
            cut_ = true;
        line.append(start, std::min<qsizetype>(static_cast<qsizetype>(length), room));
        begin_ += length;
        if (newline) {
            ++begin_;
            break;
        }
    }
    if (!any)
        return false;
    if (line.endsWith('\r'))
        line.chop(1);
    ++lineNumber_;
    return true;
}

} // namespace runs
