/*
 * Reads ZIP members from a file without ever holding a whole member in memory. open scans the
 * file's tail backwards for the end record and switches to the ZIP64 records when a field holds
 * its overflow value. It then parses every central header into entries_. read checks an entry and
 * its local header and returns an EntryReader, which keeps a reference to the archive's QFile,
 * yields output in chunks, counts bytes against the limit and the declared size, and checks the
 * CRC at the end; readAll calls next() until atEnd().
 */
#include "runs/ZipReader.h"

#include "runs/ZipFormat.h"

#include <zlib.h>

#include <algorithm>

namespace runs::zip {

namespace {

// The end record may be followed by a comment of at most this many bytes, so it lies within the
// file's last endSize + longestComment bytes.
constexpr qint64 longestComment = 0xFFFF;
// Office documents have a few dozen parts; a directory past this is no workbook's.
constexpr qint64 largestDirectory = 64 << 20;
constexpr qint64 inputChunk = 64 << 10;
constexpr qint64 outputChunk = 256 << 10;

// Reads width bytes from at as a little-endian number, starting with the last byte and shifting it
// up; the bytes 50 4B 03 04 give 0x04034b50. It checks no bounds, so callers make sure at + width
// fits first.
std::uint64_t le(const QByteArray& bytes, qsizetype at, int width)
{
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | std::uint8_t(bytes[at + i]);
    return value;
}

QString notAWorkbook()
{
    return QStringLiteral("to nie jest skoroszyt XLSX (plik nie jest archiwum ZIP)");
}

QString damaged(const QString& what)
{
    return QStringLiteral("skoroszyt jest uszkodzony (%1)").arg(what);
}

// Returns exactly size bytes from offset, or nothing when the range passes the file's end or the
// seek or read falls short. Comparing size with file.size() - offset, instead of adding the two,
// keeps a huge offset from wrapping.
std::optional<QByteArray> readAt(QFile& file, std::uint64_t offset, qint64 size)
{
    if (offset > std::uint64_t(file.size()) || size > file.size() - qint64(offset) || !file.seek(qint64(offset)))
        return std::nullopt;
    QByteArray bytes = file.read(size);
    if (bytes.size() != size)
        return std::nullopt;
    return bytes;
}

// Sizes and the offset a ZIP64 extra field holds for the fields that overflowed 32 bits.
bool readZip64Extra(const QByteArray& extra, Entry& entry, bool bigSize, bool bigCompressed, bool bigOffset)
{
    // Walks the extra field as blocks, each a 2-byte id and a 2-byte length. The ZIP64 block holds
    // 8-byte values only for the fields flagged big, in the order size, compressed size, local
    // header offset. When only the offset overflowed, its first 8 bytes are that offset.
    qsizetype at = 0;
    while (at + 4 <= extra.size()) {
        const auto id = le(extra, at, 2);
        const auto length = qsizetype(le(extra, at + 2, 2));
        at += 4;
        if (at + length > extra.size())
            return false;
        if (id == zip64ExtraId) {
            qsizetype field = at;
            for (auto [big, target] :
                { std::pair { bigSize, &entry.size }, std::pair { bigCompressed, &entry.compressedSize },
                    std::pair { bigOffset, &entry.localHeader } }) {
                if (!big)
                    continue;
                if (field + 8 > at + length)
                    return false;
                *target = le(extra, field, 8);
                field += 8;
            }
            return true;
        }
        at += length;
    }
    // Without a ZIP64 block the entry is sound only when none of its fields asked for one.
    return !bigSize && !bigCompressed && !bigOffset;
}

} // namespace

// started records whether inflateInit2 succeeded, so inflateEnd runs only on an initialised
// stream. For stored members it stays false, and the z_stream serves only as a cursor over the
// input.
struct EntryReader::Inflater {
    z_stream stream {};
    bool started = false;
    ~Inflater()
    {
        if (started)
            inflateEnd(&stream);
    }
};

Archive::Archive() = default;
Archive::~Archive() = default;

QString Archive::open(const QString& path)
{
    // Clearing first means a failed open keeps no entries from an earlier file, and pointers from
    // find() into the old entries are invalid.
    entries_.clear();
    file_.close();
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly))
        return QStringLiteral("nie można otworzyć pliku: %1").arg(file_.errorString());
    const qint64 size = file_.size();
    if (size < endSize)
        return notAWorkbook();
    // A 1000-byte file is read whole; from a 1 MiB file only the last 65,557 bytes are read, 22
    // for the record and 65,535 for a comment.
    const qint64 tailSize = std::min(size, endSize + longestComment);
    const auto tail = readAt(file_, std::uint64_t(size - tailSize), tailSize);
    if (!tail)
        return notAWorkbook();
    // Scanning backwards from the last place a whole record fits makes the signature nearest the
    // file's end win.
    qsizetype end = tail->size() - endSize;
    while (end >= 0 && le(*tail, end, 4) != endSignature)
        --end;
    if (end < 0)
        return notAWorkbook();

    std::uint64_t count = le(*tail, end + 10, 2);
    std::uint64_t directorySize = le(*tail, end + 12, 4);
    std::uint64_t directoryOffset = le(*tail, end + 16, 4);
    if (count == overflow16 || directorySize == overflow32 || directoryOffset == overflow32) {
        // The ZIP64 locator sits right before the end record, and tail starts at size - tailSize
        // in the file.
        const qint64 locator = size - tailSize + end - end64LocatorSize;
        const auto bytes = locator >= 0 ? readAt(file_, std::uint64_t(locator), end64LocatorSize) : std::nullopt;
        if (!bytes || le(*bytes, 0, 4) != end64LocatorSignature)
            return damaged(QStringLiteral("brak katalogu ZIP64"));
        // Bytes 8 to 15 of the locator give the ZIP64 end record's offset; that record's offsets
        // 32, 40 and 48 replace all three values.
        const auto record = readAt(file_, le(*bytes, 8, 8), end64Size);
        if (!record || le(*record, 0, 4) != end64Signature)
            return damaged(QStringLiteral("brak katalogu ZIP64"));
        count = le(*record, 32, 8);
        directorySize = le(*record, 40, 8);
        directoryOffset = le(*record, 48, 8);
    }
    // The size is bounded before the directory is read into memory, so a damaged size cannot force
    // a huge allocation.
    if (directorySize > std::uint64_t(largestDirectory))
        return damaged(QStringLiteral("katalog archiwum za duży"));
    const auto directory = readAt(file_, directoryOffset, qint64(directorySize));
    if (!directory)
        return damaged(QStringLiteral("katalog archiwum poza plikiem"));

    qsizetype at = 0;
    // count comes from the archive, so each header is bounds-checked; a count larger than the
    // headers present ends in an error instead of a read past the directory.
    for (std::uint64_t i = 0; i < count; ++i) {
        if (at + centralHeaderSize > directory->size() || le(*directory, at, 4) != centralSignature)
            return damaged(QStringLiteral("katalog archiwum"));
        Entry entry;
        // Offsets within a central header: 8 flags, 10 method, 16 CRC, 20 compressed size, 24
        // size, 28, 30 and 32 the name, extra and comment lengths, and 42 the local header offset.
        entry.flags = std::uint16_t(le(*directory, at + 8, 2));
        entry.method = std::uint16_t(le(*directory, at + 10, 2));
        entry.crc = std::uint32_t(le(*directory, at + 16, 4));
        entry.compressedSize = le(*directory, at + 20, 4);
        entry.size = le(*directory, at + 24, 4);
        const auto nameLength = qsizetype(le(*directory, at + 28, 2));
        const auto extraLength = qsizetype(le(*directory, at + 30, 2));
        const auto commentLength = qsizetype(le(*directory, at + 32, 2));
        entry.localHeader = le(*directory, at + 42, 4);
        const qsizetype next = at + centralHeaderSize + nameLength + extraLength + commentLength;
        if (next > directory->size())
            return damaged(QStringLiteral("katalog archiwum"));
        entry.name = QString::fromUtf8(directory->mid(at + centralHeaderSize, nameLength));
        // Only the fields that hold overflow32 are taken from the ZIP64 extra field; the others
        // keep their 32-bit values.
        if (!readZip64Extra(directory->mid(at + centralHeaderSize + nameLength, extraLength), entry,
                entry.size == overflow32, entry.compressedSize == overflow32, entry.localHeader == overflow32))
            return damaged(QStringLiteral("katalog archiwum"));
        entries_.push_back(std::move(entry));
        at = next;
    }
    return {};
}

const Entry* Archive::find(const QString& name) const
{
    for (const Entry& e : entries_) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

std::unique_ptr<EntryReader> Archive::read(const Entry& entry, std::uint64_t limit, QString& problem)
{
    // Bit 0 of the general purpose flags marks an encrypted member.
    if (entry.flags & 1) {
        problem = QStringLiteral("skoroszyt jest zaszyfrowany");
        return nullptr;
    }
    if (entry.method != methodStored && entry.method != methodDeflated) {
        problem = QStringLiteral("nieobsługiwana metoda kompresji (%1) części %2").arg(entry.method).arg(entry.name);
        return nullptr;
    }
    // The declared size is only a first check, because next() also counts the bytes it actually
    // produces.
    if (entry.size > limit) {
        problem = QStringLiteral("część %1 skoroszytu jest za duża (%2 MiB, najwyżej %3 MiB)")
                      .arg(entry.name)
                      .arg(entry.size >> 20)
                      .arg(limit >> 20);
        return nullptr;
    }
    const auto header = readAt(file_, entry.localHeader, localHeaderSize);
    if (!header || le(*header, 0, 4) != localSignature) {
        problem = damaged(entry.name);
        return nullptr;
    }
    // The data starts after the local header's own name and extra field, whose lengths at offsets
    // 26 and 28 may differ from the central header's.
    const std::uint64_t data = entry.localHeader + localHeaderSize + le(*header, 26, 2) + le(*header, 28, 2);
    if (data > std::uint64_t(file_.size()) || entry.compressedSize > std::uint64_t(file_.size()) - data) {
        problem = damaged(entry.name);
        return nullptr;
    }
    return std::make_unique<EntryReader>(file_, entry, data, limit);
}

EntryReader::EntryReader(QFile& file, const Entry& entry, std::uint64_t dataOffset, std::uint64_t limit)
    : file_(file)
    , entry_(entry)
    , position_(dataOffset)
    , compressedLeft_(entry.compressedSize)
    , limit_(limit)
    , crc_(std::uint32_t(crc32(0, nullptr, 0)))
    , inflater_(std::make_unique<Inflater>())
{
    if (entry_.method == methodDeflated) {
        // Negative window bits select raw deflate without a zlib header, as ZIP stores it. On
        // failure, done_ is set, so next() returns nothing and problem() holds the reason.
        if (inflateInit2(&inflater_->stream, -MAX_WBITS) != Z_OK)
            fail(QStringLiteral("brak pamięci"));
        else
            inflater_->started = true;
    }
}

EntryReader::~EntryReader() = default;

bool EntryReader::fail(const QString& reason)
{
    // Only the first reason is kept, and done_ stops any further reads.
    if (problem_.isEmpty())
        problem_ = reason;
    done_ = true;
    return false;
}

bool EntryReader::finish()
{
    done_ = true;
    if (produced_ != entry_.size || crc_ != entry_.crc)
        return fail(damaged(entry_.name));
    return true;
}

QByteArray EntryReader::next()
{
    if (done_)
        return {};
    z_stream& z = inflater_->stream;
    QByteArray out(outputChunk, Qt::Uninitialized);
    qsizetype filled = 0;
    bool ended = false;
    while (filled < out.size() && !ended) {
        // Input is refilled only once the last block is used up. input_ is a member because
        // z.next_in keeps pointing into it across calls.
        if (z.avail_in == 0 && compressedLeft_ > 0) {
            const qint64 want = qint64(std::min<std::uint64_t>(compressedLeft_, inputChunk));
            // The seek comes before every read because the same QFile is shared with the archive
            // and with any other reader.
            if (!file_.seek(qint64(position_)) || (input_ = file_.read(want)).size() != want) {
                fail(damaged(entry_.name));
                return {};
            }
            position_ += std::uint64_t(want);
            compressedLeft_ -= std::uint64_t(want);
            z.next_in = reinterpret_cast<Bytef*>(input_.data());
            z.avail_in = uInt(want);
        }
        auto* target = reinterpret_cast<Bytef*>(out.data() + filled);
        const auto room = uInt(out.size() - filled);
        if (entry_.method == methodStored) {
            const uInt n = std::min(room, z.avail_in);
            std::copy_n(z.next_in, n, target);
            z.next_in += n;
            z.avail_in -= n;
            filled += n;
            ended = z.avail_in == 0 && compressedLeft_ == 0;
            continue;
        }
        z.next_out = target;
        z.avail_out = room;
        const int status = inflate(&z, Z_NO_FLUSH);
        filled += room - z.avail_out;
        if (status == Z_STREAM_END) {
            ended = true;
        } else if (status == Z_BUF_ERROR && z.avail_in == 0 && compressedLeft_ > 0) {
            continue;
        } else if (status != Z_OK) {
            fail(damaged(entry_.name));
            return {};
        }
    }
    out.resize(filled);
    produced_ += std::uint64_t(filled);
    // The chunk that crosses the limit or the declared size is dropped, so a caller never receives
    // more than either.
    if (produced_ > limit_ || produced_ > entry_.size) {
        fail(produced_ > limit_ ? QStringLiteral("część %1 skoroszytu jest za duża").arg(entry_.name)
                                : damaged(entry_.name));
        return {};
    }
    crc_ = std::uint32_t(crc32(crc_, reinterpret_cast<const Bytef*>(out.constData()), uInt(filled)));
    if (ended && !finish())
        return {};
    return out;
}

// The loop ends because each call to next() either fills a whole chunk, reaches the end or fails,
// and the last two set done_.
std::optional<QByteArray> readAll(Archive& archive, const Entry& entry, std::uint64_t limit, QString& problem)
{
    const std::unique_ptr<EntryReader> reader = archive.read(entry, limit, problem);
    if (!reader)
        return std::nullopt;
    QByteArray all;
    while (!reader->atEnd())
        all.append(reader->next());
    if (!reader->problem().isEmpty()) {
        problem = reader->problem();
        return std::nullopt;
    }
    return all;
}

} // namespace runs::zip
