#pragma once

#include "runs/ZipFormat.h"

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A ZIP archive written member by member, each deflated as it streams in, so that a large
// member never sits in memory. The deflating and the writing run on a thread of their own
// while the caller makes the next bytes.
namespace runs::zip {

class Writer {
public:
    // Creates (or truncates) the file at `path`. Sizes and offsets from `zip64From` on go
    // into ZIP64 records (a smaller value is for tests). Every method throws platform::Error
    // with the system's reason (no path) when the file cannot be written.
    explicit Writer(const QString& path, std::uint64_t zip64From = overflow32);
    // Closes the file, complete or not; the caller removes an incomplete one.
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Adds a whole member.
    void add(const QString& name, const QByteArray& content);

    // Begins a member whose content comes in chunks, ended by end().
    void begin(const QString& name);
    // Hands over the bytes of `chunk` and leaves it empty, with capacity kept from an
    // earlier chunk where there is one, ready to be filled again.
    void write(std::string& chunk);
    void end();

    // Writes the central directory and flushes the file to the disk. Each call throws the
    // first error met so far, here or on the writing thread.
    void finish();

private:
    struct Deflater;

    // Runs `task` on the writing thread after those handed over before it.
    void post(std::function<void()> task);
    // Waits until every task handed over is done.
    void drain();
    void rethrow();
    void work();

    void put(const char* bytes, std::size_t size);
    void flushOutput();
    void startMember(const QString& name);
    void deflateChunk(const std::string& chunk);
    // Deflates into the output buffer, flushed first when full; zlib's status.
    int deflateInto(int flush);
    void endMember();
    void writeDirectory();
    bool big(std::uint64_t value) const { return value >= zip64From_; }

    QString path_;
    int fd_ = -1;
    std::uint64_t zip64From_;
    std::uint16_t dosTime_ = 0;
    std::uint16_t dosDate_ = 0;

    // Used on the writing thread only while it runs tasks.
    std::unique_ptr<Deflater> deflater_;
    std::vector<Entry> members_;
    std::unique_ptr<char[]> output_;
    std::size_t outputUsed_ = 0;
    std::uint64_t offset_ = 0; // of the next byte, written or buffered

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::string> spare_;
    bool busy_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

} // namespace runs::zip
