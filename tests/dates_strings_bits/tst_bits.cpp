/*
 * Qt Test cases for TmyLogic's byte and flag helpers. ByteToBin and BinToByte map a byte to a TVec
 * of eight flags and back, with element k holding bit k, so element 0 is the lowest bit. TestBit
 * and ChangeBit read and write one bit, and bit numbers above 7 read false and leave the byte
 * unchanged. BoolTxt returns its third argument for true and its second for false. Each
 * data-driven pair has a _data slot that adds named columns and rows, and a test slot that fetches
 * them by name with QFETCH.
 */
#include "util/TmyLogic.h"

#include <QTest>

using TVec = TmyLogic::TVec;

// Registers TVec with Qt's meta-type system so QTest::addColumn<TVec> and QFETCH can carry it in
// data rows.
Q_DECLARE_METATYPE(TVec)

class TestBits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyByteRoundTrips();
    void flagsToByte_data();
    void flagsToByte();
    void testBit_data();
    void testBit();
    void changeBit_data();
    void changeBit();
    void bitNumbersAboveSeven();
    void boolTxt();
};

void TestBits::everyByteRoundTrips()
{
    // Checks all 256 byte values, comparing each flag k with bit k of b, then converts back to the
    // same byte.
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const TVec flags = TmyLogic::ByteToBin(byte);
        for (int k = 0; k < 8; ++k)
            QCOMPARE(int(flags[k]), (b >> k) & 1);
        QCOMPARE(TmyLogic::BinToByte(flags), byte);
    }
}

void TestBits::flagsToByte_data()
{
    QTest::addColumn<TVec>("flags");
    QTest::addColumn<int>("byte");
    QTest::newRow("5, element 0 first") << TVec { 1, 0, 1, 0, 0, 0, 0, 0 } << 5;
    QTest::newRow("element 7 is the top bit") << TVec { 0, 0, 0, 0, 0, 0, 0, 1 } << 128;
    // Only elements equal to 1 set their bit: indexes 1, 3 and 7 give 2 + 8 + 128 = 138, while 2,
    // 255 and 0x81 add nothing.
    QTest::newRow("values other than 1 count as false") << TVec { 2, 1, 255, 1, 0x81, 0, 0, 1 } << (2 + 8 + 128);
}

void TestBits::flagsToByte()
{
    QFETCH(TVec, flags);
    QFETCH(int, byte);
    const TVec copy = flags;
    QCOMPARE(int(TmyLogic::BinToByte(flags)), byte);
    // Confirms that BinToByte leaves the vector it was given unchanged.
    QVERIFY(flags == copy);
}

void TestBits::testBit_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("bit");
    QTest::addColumn<bool>("set");
    QTest::newRow("128 bit 7") << 128 << 7 << true;
    QTest::newRow("128 bit 0") << 128 << 0 << false;
    QTest::newRow("1 bit 0") << 1 << 0 << true;
    // 0x5A is 0101 1010 in binary, so bit 3 (value 8) is set and bit 2 (value 4) is clear.
    QTest::newRow("0x5A bit 3") << 0x5A << 3 << true;
    QTest::newRow("0x5A bit 2") << 0x5A << 2 << false;
}

void TestBits::testBit()
{
    QFETCH(int, byte);
    QFETCH(int, bit);
    QFETCH(bool, set);
    QCOMPARE(TmyLogic::TestBit(static_cast<std::uint8_t>(byte), static_cast<std::uint8_t>(bit)), set);
}

void TestBits::changeBit_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("bit");
    QTest::addColumn<bool>("state");
    QTest::addColumn<int>("result");
    QTest::newRow("0 set bit 3") << 0 << 3 << true << 8;
    QTest::newRow("255 clear bit 0") << 255 << 0 << false << 254;
    QTest::newRow("5 set bit 2 already set") << 5 << 2 << true << 5;
    QTest::newRow("5 clear bit 1 already clear") << 5 << 1 << false << 5;
    // Clearing the top bit of 255 removes 128, leaving 127.
    QTest::newRow("255 clear bit 7") << 255 << 7 << false << 127;
}

void TestBits::changeBit()
{
    QFETCH(int, byte);
    QFETCH(int, bit);
    QFETCH(bool, state);
    QFETCH(int, result);
    QCOMPARE(int(TmyLogic::ChangeBit(static_cast<std::uint8_t>(byte), static_cast<std::uint8_t>(bit), state)), result);
}

void TestBits::bitNumbersAboveSeven()
{
    // Bit 8 and beyond lie outside a byte: TestBit reports false even for 255, and ChangeBit
    // returns the byte untouched for either state.
    QVERIFY(!TmyLogic::TestBit(255, 8));
    QVERIFY(!TmyLogic::TestBit(255, 255));
    QCOMPARE(int(TmyLogic::ChangeBit(0x5A, 8, true)), 0x5A);
    QCOMPARE(int(TmyLogic::ChangeBit(0x5A, 200, false)), 0x5A);
}

void TestBits::boolTxt()
{
    // Same two strings in both calls, so only the flag decides which one comes back.
    QCOMPARE(TmyLogic::BoolTxt(true, QStringLiteral("nie"), QStringLiteral("tak")), QStringLiteral("tak"));
    QCOMPARE(TmyLogic::BoolTxt(false, QStringLiteral("nie"), QStringLiteral("tak")), QStringLiteral("nie"));
}

QTEST_GUILESS_MAIN(TestBits)
#include "tst_bits.moc"
