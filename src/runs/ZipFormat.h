#pragma once

#include <QString>
#include <cstdint>

// The records of a ZIP archive that both the reader and the writer know: their signatures,
// their fixed sizes, and the values that say a field overflowed into a ZIP64 record.
namespace runs::zip {

constexpr std::uint32_t localSignature = 0x04034b50;
constexpr std::uint32_t descriptorSignature = 0x08074b50;
constexpr std::uint32_t centralSignature = 0x02014b50;
constexpr std::uint32_t end64Signature = 0x06064b50;
constexpr std::uint32_t end64LocatorSignature = 0x07064b50;
constexpr std::uint32_t endSignature = 0x06054b50;

constexpr std::int64_t localHeaderSize = 30;
constexpr std::int64_t centralHeaderSize = 46;
constexpr std::int64_t end64Size = 56;
constexpr std::int64_t end64LocatorSize = 20;
constexpr std::int64_t endSize = 22;

// A 32-bit size or offset, or a 16-bit count, with this value is held in a ZIP64 record.
constexpr std::uint32_t overflow32 = 0xFFFFFFFF;
constexpr std::uint16_t overflow16 = 0xFFFF;
constexpr std::uint16_t zip64ExtraId = 1;

// General purpose flag: sizes and CRC follow the data in a data descriptor.
constexpr std::uint16_t flagDescriptor = 1 << 3;
constexpr std::uint16_t methodStored = 0;
constexpr std::uint16_t methodDeflated = 8;
// Versions needed to extract: 2.0 for deflate, 4.5 for ZIP64.
constexpr std::uint16_t versionDeflate = 20;
constexpr std::uint16_t versionZip64 = 45;

// A member as the central directory describes it.
struct Entry {
    QString name;
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint64_t localHeader = 0;
};

} // namespace runs::zip
