/*
 * Writes a ZIP archive through a worker thread. The caller's begin, write, end and finish calls
 * only post tasks to a bounded queue, and the worker runs them in order, deflating into a 1 MiB
 * buffer that is written at the file offset where it belongs. A member needs begin, any number of
 * write calls and end, and finish comes once after the last member. The CRC and sizes are known
 * only after the data, so each member's data descriptor carries them, and members_ keeps them for
 * the central directory that finish writes. The first exception in the worker is kept in failure_
 * and rethrown to the caller.
 */
#include "runs/ZipWriter.h"

#include "platform/Errors.h"
#include "platform/FileIo.h"
#include "platform/ThreadName.h"

#include <QDateTime>
#include <QFile>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace runs::zip {

namespace {

// The fastest level: the sheets' XML is so repetitive that it deflates to a tenth even so,
// and the slower levels would take several times as long for a few percent less.
constexpr int level = Z_BEST_SPEED;
// Size of the output buffer, and so the most that one write to the file carries.
constexpr std::size_t outputChunk = 1 << 20;
// Chunks handed over and not yet deflated: enough to keep both threads busy, few enough
// that a slow disk holds back the caller rather than fill the memory.
constexpr std::size_t queuedTasks = 3;
// The high byte of "version made by" names the host system, 3 for Unix, so readers take the
// external attributes as a Unix mode.
constexpr std::uint16_t madeByUnix = 3 << 8;
// Octal mode of a regular file that everyone can read and only its owner can write; it goes in the
// high 16 bits of the external attributes.
constexpr std::uint32_t regularFileMode = 0100644;

// Falls back to EIO when errno is 0, so a failure that left errno unset still reports a reason.
QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EIO));
}

// The field width comes from T, so callers cast the value to choose it; std::uint16_t(0x032D)
// becomes the bytes 2D 03.
template <class T> void appendLe(std::vector<char>& out, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(char((std::uint64_t(value) >> (8 * i)) & 0xFF));
}

} // namespace

// One z_stream serves every member through deflateReset. crc and size cover the uncompressed
// content of the current member.
struct Writer::Deflater {
    z_stream stream {};
    bool started = false;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    ~Deflater()
    {
        if (started)
            deflateEnd(&stream);
    }
};

Writer::Writer(const QString& path, std::uint64_t zip64From)
    : path_(path)
    , zip64From_(zip64From)
    , deflater_(std::make_unique<Deflater>())
{
    // Raw deflate, selected by the negative window bits, as ZIP stores it; 8 is zlib's default
    // memory level.
    if (deflateInit2(&deflater_->stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw platform::Error(QStringLiteral("brak pamięci"));
    deflater_->started = true;
    fd_ = platform::fileio::openRetrying(QFile::encodeName(path), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        throw platform::Error(systemReason());
    output_ = std::make_unique<char[]>(outputChunk);

    const QDateTime now = QDateTime::currentDateTime();
    const QDate day = now.date();
    const QTime time = now.time();
    // A DOS date keeps the year as a 7-bit offset from 1980, so any year outside 1980 to 2107 is
    // clamped. The time keeps seconds halved in 5 bits. This one timestamp is used for every
    // member.
    const int year = std::clamp(day.year(), 1980, 2107);
    dosDate_ = std::uint16_t((year - 1980) << 9 | day.month() << 5 | day.day());
    dosTime_ = std::uint16_t(time.hour() << 11 | time.minute() << 5 | time.second() / 2);

    // The thread starts last because an exception thrown earlier skips the destructor, and
    // destroying a joinable std::thread ends the program.
    thread_ = std::thread([this] {
        platform::nameThisThread("zip writer");
        work();
    });
}

// Queued tasks are discarded, so an archive that was not finished is left incomplete. A task that
// is already running completes before join returns.
Writer::~Writer()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        tasks_.clear();
    }
    changed_.notify_all();
    thread_.join();
    if (fd_ >= 0)
        ::close(fd_);
}

// The worker returns only when it wakes to an empty queue, which after the destructor clears it
// means stopping. After a failure, tasks are still popped but skipped, so blocked posts and drains
// keep seeing progress. busy_ lets drain wait for the running task and not only for an empty
// queue.
void Writer::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty())
            return;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        const bool skip = failure_ != nullptr;
        busy_ = true;
        lock.unlock();
        std::exception_ptr error;
        if (!skip) {
            try {
                task();
            } catch (...) {
                error = std::current_exception();
            }
        }
        task = nullptr;
        lock.lock();
        if (error && !failure_)
            failure_ = error;
        busy_ = false;
        changed_.notify_all();
    }
}

// Blocks while three tasks are queued. A recorded failure wakes it and is rethrown, so the caller
// learns of the failure at its next call.
void Writer::post(std::function<void()> task)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return tasks_.size() < queuedTasks || failure_; });
    if (failure_)
        std::rethrow_exception(failure_);
    tasks_.push_back(std::move(task));
    changed_.notify_all();
}

void Writer::drain()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return (tasks_.empty() && !busy_) || failure_; });
    if (failure_)
        std::rethrow_exception(failure_);
}

void Writer::rethrow()
{
    const std::lock_guard lock(mutex_);
    if (failure_)
        std::rethrow_exception(failure_);
}

// Copies the content into a std::string because write() takes ownership of the chunk.
void Writer::add(const QString& name, const QByteArray& content)
{
    begin(name);
    std::string chunk(content.constData(), std::size_t(content.size()));
    write(chunk);
    end();
}

void Writer::begin(const QString& name)
{
    post([this, name] { startMember(name); });
}

// The chunk moves into the task. The caller's string is replaced either by a buffer that a
// finished task returned to spare_ or by an empty one that reserves the old capacity. This lets a
// caller who fills the same string over and over reuse buffers instead of reallocating.
void Writer::write(std::string& chunk)
{
    const std::size_t capacity = chunk.capacity();
    post([this, data = std::move(chunk)]() mutable {
        deflateChunk(data);
        data.clear();
        const std::lock_guard lock(mutex_);
        spare_.push_back(std::move(data));
    });
    const std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
        chunk = std::move(spare_.back());
        spare_.pop_back();
    } else {
        chunk = std::string();
        chunk.reserve(capacity);
    }
}

void Writer::end()
{
    post([this] { endMember(); });
}

// The directory, the last flush, the fsync and the close run as one task after every member. fd_
// becomes -1 before close, so the destructor does not close it again. drain() returns only when
// this task is done, or rethrows its failure.
void Writer::finish()
{
    post([this] {
        writeDirectory();
        flushOutput();
        if (!platform::fileio::syncFile(fd_))
            throw platform::Error(systemReason());
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0)
            throw platform::Error(systemReason());
    });
    drain();
}

// offset_ counts every byte handed over, whether flushed or not, so it is always the file position
// where the next byte will land.
void Writer::put(const char* bytes, std::size_t size)
{
    while (size > 0) {
        if (outputUsed_ == outputChunk)
            flushOutput();
        const std::size_t n = std::min(size, outputChunk - outputUsed_);
        std::memcpy(output_.get() + outputUsed_, bytes, n);
        outputUsed_ += n;
        offset_ += n;
        bytes += n;
        size -= n;
    }
}

void Writer::flushOutput()
{
    if (outputUsed_ == 0)
        return;
    // The buffer's first byte belongs at offset_ - outputUsed_. errno is cleared so that
    // systemReason() reports only this write's error.
    const std::uint64_t at = offset_ - outputUsed_;
    errno = 0;
    if (!platform::fileio::writeFully(fd_, output_.get(), std::int64_t(outputUsed_), std::int64_t(at)))
        throw platform::Error(systemReason());
    outputUsed_ = 0;
}

// Records the member at offset_, where its local header is about to start. In the header, the
// three zero words are the CRC and both sizes.
void Writer::startMember(const QString& name)
{
    Entry member;
    member.name = name;
    member.method = methodDeflated;
    member.flags = flagDescriptor;
    member.localHeader = offset_;
    members_.push_back(member);
    if (deflateReset(&deflater_->stream) != Z_OK)
        throw platform::Error(QStringLiteral("błąd kompresji"));
    deflater_->crc = std::uint32_t(crc32(0, nullptr, 0));
    deflater_->size = 0;

    // The CRC and the sizes are not known yet: they follow the data in a descriptor.
    const QByteArray utf8 = name.toUtf8();
    std::vector<char> header;
    appendLe(header, localSignature);
    appendLe(header, versionDeflate);
    appendLe(header, member.flags);
    appendLe(header, member.method);
    appendLe(header, dosTime_);
    appendLe(header, dosDate_);
    appendLe(header, std::uint32_t(0));
    appendLe(header, std::uint32_t(0));
    appendLe(header, std::uint32_t(0));
    appendLe(header, std::uint16_t(utf8.size()));
    appendLe(header, std::uint16_t(0));
    header.insert(header.end(), utf8.begin(), utf8.end());
    put(header.data(), header.size());
}

// CRC and size are taken over the uncompressed chunk. It is fed in slices of at most 1 GiB because
// avail_in is a uInt, so a 3 GiB chunk takes three slices. deflateInto runs until each slice is
// consumed, flushing the buffer whenever it fills.
void Writer::deflateChunk(const std::string& chunk)
{
    z_stream& z = deflater_->stream;
    deflater_->crc = std::uint32_t(crc32_z(deflater_->crc, reinterpret_cast<const Bytef*>(chunk.data()), chunk.size()));
    deflater_->size += chunk.size();
    const char* in = chunk.data();
    std::size_t left = chunk.size();
    while (left > 0) {
        const auto n = uInt(std::min<std::size_t>(left, std::size_t(1) << 30));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
        z.avail_in = n;
        while (z.avail_in > 0) {
            if (deflateInto(Z_NO_FLUSH) == Z_STREAM_ERROR)
                throw platform::Error(QStringLiteral("błąd kompresji"));
        }
        in += n;
        left -= n;
    }
}

// Flushes only a full buffer, so deflate always gets some room; the bytes it produced advance both
// outputUsed_ and offset_.
int Writer::deflateInto(int flush)
{
    if (outputUsed_ == outputChunk)
        flushOutput();
    z_stream& z = deflater_->stream;
    const auto room = uInt(outputChunk - outputUsed_);
    z.next_out = reinterpret_cast<Bytef*>(output_.get() + outputUsed_);
    z.avail_out = room;
    const int status = deflate(&z, flush);
    outputUsed_ += room - z.avail_out;
    offset_ += room - z.avail_out;
    return status;
}

void Writer::endMember()
{
    z_stream& z = deflater_->stream;
    z.next_in = nullptr;
    z.avail_in = 0;
    // Z_FINISH is repeated until Z_STREAM_END, since the end of the stream may need more than the
    // buffer's free room.
    for (int status = Z_OK; status != Z_STREAM_END;) {
        status = deflateInto(Z_FINISH);
        if (status == Z_STREAM_ERROR)
            throw platform::Error(QStringLiteral("błąd kompresji"));
    }
    Entry& member = members_.back();
    member.crc = deflater_->crc;
    member.size = deflater_->size;
    // Everything written since the local header is compressed data, except the header's 30 fixed
    // bytes and the name. A header at 0 with a 5-byte name and offset_ at 135 gives 100.
    member.compressedSize
        = offset_ - member.localHeader - std::uint64_t(localHeaderSize) - std::uint64_t(member.name.toUtf8().size());

    std::vector<char> descriptor;
    appendLe(descriptor, descriptorSignature);
    appendLe(descriptor, member.crc);
    if (big(member.size) || big(member.compressedSize)) {
        appendLe(descriptor, member.compressedSize);
        appendLe(descriptor, member.size);
    } else {
        appendLe(descriptor, std::uint32_t(member.compressedSize));
        appendLe(descriptor, std::uint32_t(member.size));
    }
    put(descriptor.data(), descriptor.size());
}

void Writer::writeDirectory()
{
    const std::uint64_t directoryOffset = offset_;
    std::vector<char> out;
    for (const Entry& m : members_) {
        const QByteArray name = m.name.toUtf8();
        std::vector<char> extra;
        // The ZIP64 extra field holds only the big values, in the order size, compressed size,
        // offset, which is the order the reader expects.
        for (const std::uint64_t value : { m.size, m.compressedSize, m.localHeader }) {
            if (big(value))
                appendLe(extra, value);
        }
        const bool zip64 = !extra.empty();
        if (zip64) {
            std::vector<char> field;
            appendLe(field, zip64ExtraId);
            appendLe(field, std::uint16_t(extra.size()));
            extra.insert(extra.begin(), field.begin(), field.end());
        }
        const std::uint16_t version = zip64 ? versionZip64 : versionDeflate;
        appendLe(out, centralSignature);
        appendLe(out, std::uint16_t(madeByUnix | version));
        appendLe(out, version);
        appendLe(out, m.flags);
        appendLe(out, m.method);
        appendLe(out, dosTime_);
        appendLe(out, dosDate_);
        appendLe(out, m.crc);
        appendLe(out, big(m.compressedSize) ? overflow32 : std::uint32_t(m.compressedSize));
        appendLe(out, big(m.size) ? overflow32 : std::uint32_t(m.size));
        appendLe(out, std::uint16_t(name.size()));
        appendLe(out, std::uint16_t(extra.size()));
        appendLe(out, std::uint16_t(0)); // comment
        appendLe(out, std::uint16_t(0)); // disk
        appendLe(out, std::uint16_t(0)); // internal attributes
        appendLe(out, std::uint32_t(regularFileMode << 16));
        appendLe(out, big(m.localHeader) ? overflow32 : std::uint32_t(m.localHeader));
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), extra.begin(), extra.end());
    }
    const std::uint64_t directorySize = out.size();
    const std::uint64_t count = members_.size();
    // A count of overflow16 or more cannot go in the 16-bit field, since that value itself means
    // overflow. In that case, the ZIP64 end record and locator are written.
    const bool zip64 = count >= overflow16 || big(directorySize) || big(directoryOffset);
    if (zip64) {
        const std::uint64_t end64Offset = directoryOffset + directorySize;
        appendLe(out, end64Signature);
        // The record's size field counts neither its signature nor itself: 56 - 12 = 44.
        appendLe(out, std::uint64_t(end64Size - 12));
        appendLe(out, std::uint16_t(madeByUnix | versionZip64));
        appendLe(out, versionZip64);
        appendLe(out, std::uint32_t(0)); // this disk
        appendLe(out, std::uint32_t(0)); // the directory's disk
        appendLe(out, count);
        appendLe(out, count);
        appendLe(out, directorySize);
        appendLe(out, directoryOffset);
        appendLe(out, end64LocatorSignature);
        appendLe(out, std::uint32_t(0));
        // The locator points at the ZIP64 end record, which starts right after the directory.
        appendLe(out, end64Offset);
        appendLe(out, std::uint32_t(1)); // disks
    }
    appendLe(out, endSignature);
    appendLe(out, std::uint16_t(0));
    appendLe(out, std::uint16_t(0));
    // The classic end record always closes the file, with overflow values in its count, size and
    // offset fields when ZIP64 is used.
    appendLe(out, zip64 ? overflow16 : std::uint16_t(count));
    appendLe(out, zip64 ? overflow16 : std::uint16_t(count));
    appendLe(out, zip64 ? overflow32 : std::uint32_t(directorySize));
    appendLe(out, zip64 ? overflow32 : std::uint32_t(directoryOffset));
    appendLe(out, std::uint16_t(0)); // comment
    put(out.data(), out.size());
}

} // namespace runs::zip
