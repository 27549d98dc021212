#pragma once

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace runs {

// Reads a file line by line through a buffer of its own, so that a file of any size is
// read in bounded memory: a line longer than `maxLine` bytes is cut there and reported.
class LineReader {
public:
    explicit LineReader(std::FILE* file, qsizetype maxLine = defaultMaxLine);

    // The next line without its "\n" or "\r\n"; false at the end of the file or on a read
    // error. A UTF-8 byte order mark at the start of the file is taken off.
    bool next(QByteArray& line);
    // The number of the line `next` gave last, from 1.
    std::int64_t lineNumber() const { return lineNumber_; }
    // Whether the last line was longer than the limit (and cut).
    bool lastLineCut() const { return cut_; }
    bool hadByteOrderMark() const { return byteOrderMark_; }
    bool readFailed() const { return std::ferror(file_) != 0; }
    // Called each time before the file is read, which may wait for more input.
    void setBeforeRead(std::function<void()> beforeRead) { beforeRead_ = std::move(beforeRead); }

    static constexpr qsizetype defaultMaxLine = qsizetype { 1 } << 20;

private:
    bool fill();

    std::FILE* file_;
    qsizetype maxLine_;
    std::function<void()> beforeRead_;
    static constexpr std::size_t bufferSize = 1 << 16;
    char buffer_[bufferSize];
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::int64_t lineNumber_ = 0;
    bool cut_ = false;
    bool byteOrderMark_ = false;
};

} // namespace runs
