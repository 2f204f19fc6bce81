/*
 * Checks how DravisoneDataGrabber turns headband notifications into blocks of microvolts, one list
 * per channel. Tests make integer counts, pack them with HeadbandFrameEncoder as 20-byte frames,
 * 80-byte groups or 6x3 frames, pass them to addData and compare the result with the same counts
 * scaled by microvolts(). The grabber keeps state between calls, namely queued frames, the last
 * counter and the loss total, so the order of notifications matters within a test. Loss messages
 * go to the global console text, which tests clear before they search it.
 */
#include <QtTest>

#include "DravisoneDataGrabber.h"
#include "GlobalConsole.h"
#include "HeadbandFrameEncoder.h"

using Block = QList<QList<float>>;
using Counts = QList<QList<qint32>>;
namespace enc = HeadbandFrameEncoder;

namespace {
// The decoder's scale is given per unit of the sample shifted into the upper
// three bytes, and its double is a hair below 0.0476837158203125 / 256, which
// decides the float rounding of a few values.
float microvolts(qint32 count)
{
    // One count is about 0.0477 microvolts, and the lowest 24-bit count, -8388608, comes to
    // -400000. The product is formed in double and narrowed once, at the end; rounding in between
    // could miss the decoder's result by a float step.
    return float(double(count) * 256.0 * 1.8626451492309568e-4);
}

// Counts of one group for every channel, distinct per group.
Counts groupCounts(int group, int channels)
{
    // Starts with one empty list per channel, so counts[c] is valid before anything is appended.
    Counts counts(channels);
    for (int c = 0; c < channels; ++c) {
        for (int j = 0; j < enc::samplesPerGroup(channels); ++j)
            counts[c].append(enc::testCount(group, c, j));
    }
    return counts;
}

// Scales the counts value by value and keeps the shape: the outer list is the channel, the inner
// one the samples in time order.
Block expectedBlock(const Counts &counts)
{
    Block block;
    for (const QList<qint32> &channel : counts) {
        QList<float> values;
        for (qint32 v : channel)
            values.append(microvolts(v));
        block.append(values);
    }
    return block;
}

// Feeds notifications and joins every block decoded, channel by channel.
Block feed(DravisoneDataGrabber &grabber, const QList<QByteArray> &notifications, int channels)
{
    // Because the lists exist from the start, feeding notifications that decode to nothing returns
    // `channels` empty lists, not an empty block.
    Block joined(channels);
    for (const QByteArray &n : notifications) {
        const Block block = grabber.addData(n, nullptr);
        // A frame that does not complete a group yields an empty block, and the loop then adds
        // nothing. The second bound keeps a block with more channels than asked for from running
        // past joined.
        for (int c = 0; c < block.size() && c < channels; ++c)
            joined[c].append(block[c]);
    }
    return joined;
}

// Builds the expected counterpart of feed(): the groups in order, each channel's samples strung
// together.
Block join(const QList<Counts> &groups, int channels)
{
    Block joined(channels);
    for (const Counts &counts : groups) {
        const Block block = expectedBlock(counts);
        for (int c = 0; c < channels; ++c)
            joined[c].append(block[c]);
    }
    return joined;
}
} // namespace

class tst_DravisoneDataGrabber : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase() { GlobalConsole::freeData(); }

    void sampleConversion_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<float>("microvolts");
        // The explicit length keeps the zero bytes, which would otherwise end the string. The
        // three bytes are a signed number, highest byte first: 00 00 01 is 1 and FF FF FF is -1.
        QTest::newRow("00 00 01") << QByteArray("\x00\x00\x01", 3) << 0.0476837158203125f;
        QTest::newRow("FF FF FF") << QByteArray("\xFF\xFF\xFF", 3) << -0.0476837158203125f;
        // 8388607 counts are about 399999.952, but floats of this size are 0.03125 apart, so the
        // nearest one is 399999.9375.
        QTest::newRow("7F FF FF") << QByteArray("\x7F\xFF\xFF", 3) << 399999.9375f;
        QTest::newRow("80 00 00") << QByteArray("\x80\x00\x00", 3) << -400000.0f;
    }

    void sampleConversion()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(float, microvolts);
        QCOMPARE(DravisoneDataGrabber::sampleMicrovolts(bytes.constData()), microvolts);

        // The same value through a whole one-channel group.
        DravisoneDataGrabber grabber(1, FrameFormatDefault);
        QByteArray group = enc::group80(0, groupCounts(0, 1));
        // Bytes 2 to 4 hold the first sample of the first channel, so the patched value must come
        // out as block[0][0]. The 24 samples of 3 bytes take up 72 of the 80 bytes.
        group.replace(2, 3, bytes);
        const Block block = grabber.addData(group, nullptr);
        QCOMPARE(block.size(), 1);
        QCOMPARE(block[0].size(), 24);
        QCOMPARE(block[0][0], microvolts);
    }

    void defaultLayoutRoundTrip_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("as80");
        for (int channels : {1, 2, 4, 6, 8}) {
            QTest::addRow("%d ch, 20-byte frames", channels) << channels << false;
            QTest::addRow("%d ch, 80-byte groups", channels) << channels << true;
        }
    }

    void defaultLayoutRoundTrip()
    {
        QFETCH(int, channels);
        QFETCH(bool, as80);

        // Counters run through the wrap from 255 to 0.
        DravisoneDataGrabber grabber(channels, FrameFormatDefault);
        QList<Counts> groups;
        QList<QByteArray> notifications;
        for (int g = 0; g < 4; ++g) {
            // The groups start at 248, 252, 0 and 4: 248 + 8 is 256, which the cast to uchar turns
            // into 0.
            const uchar first = uchar(248 + 4 * g);
            groups.append(groupCounts(g, channels));
            if (as80)
                notifications.append(enc::group80(first, groups.last()));
            else
                notifications.append(enc::defaultGroup(first, groups.last()));
        }
        int decodedBlocks = 0;
        Block joined(channels);
        for (const QByteArray &n : notifications) {
            const Block block = grabber.addData(n, nullptr);
            // With 20-byte frames, three of four calls return nothing because the group is still
            // incomplete. With 80-byte groups no call does. Both ways must end at four decoded
            // blocks.
            if (block.isEmpty())
                continue;
            ++decodedBlocks;
            QCOMPARE(block.size(), channels);
            for (int c = 0; c < channels; ++c) {
                QCOMPARE(block[c].size(), enc::samplesPerGroup(channels));
                joined[c].append(block[c]);
            }
        }
        QCOMPARE(decodedBlocks, 4);
        QCOMPARE(joined, join(groups, channels));
        QCOMPARE(grabber.lostFrameCount(), 0);
    }

    void channelCountWithoutLayoutGivesEmptyLists()
    {
        // The notification itself is a valid 80-byte group; it is the channel count of 3 that has
        // no layout. The result still has one list per channel, all of them empty.
        DravisoneDataGrabber grabber(3, FrameFormatDefault);
        const Block block = grabber.addData(enc::group80(0, groupCounts(0, 8)), nullptr);
        QCOMPARE(block, Block(3));
    }

    void misalignedStartIsDroppedFrameByFrame()
    {
        DravisoneDataGrabber grabber(8, FrameFormatDefault);
        grabber.setSourceName(QStringLiteral("ZV8 (0001)"));
        // The console text is shared by the whole process, so lines of earlier tests must go
        // before this one looks for its own.
        GlobalConsole::ClearText();
        // Frames 2 and 3 of group 0, then whole groups from counter 4.
        QList<QByteArray> frames = enc::defaultGroup(0, groupCounts(0, 8)).mid(2);
        const QList<Counts> groups{groupCounts(1, 8), groupCounts(2, 8)};
        frames += enc::defaultGroup(4, groups[0]);
        frames += enc::defaultGroup(8, groups[1]);
        QCOMPARE(feed(grabber, frames, 8), join(groups, 8));
        // The queue first fills with 2, 3, 4, 5, which is no group, so frame 2 is dropped. Then 3,
        // 4, 5, 6 costs frame 3, and 4, 5, 6, 7 decodes. The console lines show these two refused
        // queues as position:counter pairs.
        QCOMPARE(grabber.lostFrameCount(), 2);
        const QString text = GlobalConsole::currentText();
        QVERIFY(text.contains(QStringLiteral("Lost packet [8] ZV8 (0001) 1:2 2:3 3:4 4:5")));
        QVERIFY(text.contains(QStringLiteral("Lost packet [8] ZV8 (0001) 1:3 2:4 3:5 4:6")));
    }

    void lostFrameInTheMiddle()
    {
        DravisoneDataGrabber grabber(2, FrameFormatDefault);
        QList<QByteArray> frames = enc::defaultGroup(0, groupCounts(0, 2));
        QList<QByteArray> damaged = enc::defaultGroup(4, groupCounts(1, 2));
        damaged.removeAt(1); // frame 5 never arrives
        frames += damaged;
        const Counts last = groupCounts(2, 2);
        frames += enc::defaultGroup(8, last);
        // The queue goes through 4, 6, 7, 8, then 6, 7, 8, 9, then 7, 8, 9, 10, losing its oldest
        // frame each time, until 8 to 11 decodes. None of the damaged group reaches the output,
        // not even its frames that did arrive.
        QCOMPARE(feed(grabber, frames, 2), join({groupCounts(0, 2), last}, 2));
        QCOMPARE(grabber.lostFrameCount(), 3); // frames 4, 6 and 7 cannot be used
    }

    void groupAfterLeftoverFramesStaysAligned()
    {
        // Two frames of a group, then the stream switches to 80-byte groups:
        // the leftovers are dropped as losses and every group decodes whole.
        DravisoneDataGrabber grabber(4, FrameFormatDefault);
        QList<QByteArray> notifications = enc::defaultGroup(0, groupCounts(0, 4)).mid(0, 2);
        const QList<Counts> groups{groupCounts(1, 4), groupCounts(2, 4), groupCounts(3, 4)};
        notifications.append(enc::group80(4, groups[0]));
        notifications.append(enc::group80(8, groups[1]));
        notifications.append(enc::group80(12, groups[2]));
        QCOMPARE(feed(grabber, notifications, 4), join(groups, 4));
        QCOMPARE(grabber.lostFrameCount(), 2);
    }

    void counterOf80ByteGroups_data()
    {
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("losses");
        QTest::addColumn<QString>("line");
        QTest::newRow("advances by 4") << 44 << 0 << QString();
        // A repeated counter is not taken for a loss.
        QTest::newRow("repeats") << 40 << 0 << QString();
        QTest::newRow("advances by 8") << 48 << 1
                                       << QStringLiteral("Packets (80 bytes) lost [8] Band before:40 now:48");
        // The number in square brackets is the new counter minus the old one, here 0 - 40.
        QTest::newRow("wraps by 4") << 0 << 1
                                    << QStringLiteral("Packets (80 bytes) lost [-40] Band before:40 now:0");
    }

    void counterOf80ByteGroups()
    {
        QFETCH(int, second);
        QFETCH(int, losses);
        QFETCH(QString, line);

        GlobalConsole::ClearText();
        DravisoneDataGrabber grabber(8, FrameFormatDefault);
        grabber.setSourceName(QStringLiteral("Band"));
        // The first group only sets the counter: nothing to compare it with.
        QCOMPARE(grabber.addData(enc::group80(40, groupCounts(0, 8)), nullptr).size(), 8);
        QCOMPARE(grabber.lostFrameCount(), 0);
        const Counts counts = groupCounts(1, 8);
        // A jump in the counter does not cost the group that reveals it: that group is whole and
        // decodes as usual. The jump is counted as one loss, whatever its size.
        QCOMPARE(grabber.addData(enc::group80(uchar(second), counts), nullptr), expectedBlock(counts));
        QCOMPARE(grabber.lostFrameCount(), losses);
        QCOMPARE(GlobalConsole::currentText().contains(QStringLiteral("Packets (80 bytes) lost")),
                 !line.isEmpty());
        if (!line.isEmpty())
            QVERIFY(GlobalConsole::currentText().contains(line));
    }

    void wrapOf80ByteGroups()
    {
        DravisoneDataGrabber grabber(1, FrameFormatDefault);
        grabber.addData(enc::group80(252, groupCounts(0, 1)), nullptr);
        // 252 + 4 wraps to 0 in a byte, so these groups follow on from each other and nothing is
        // lost.
        grabber.addData(enc::group80(0, groupCounts(1, 1)), nullptr);
        QCOMPARE(grabber.lostFrameCount(), 0);
    }

    void notificationsOfOtherSizes_data()
    {
        QTest::addColumn<int>("size");
        // 40 and 100 are whole numbers of 20-byte frames, yet the default layout takes just 20 or
        // 80 bytes at a time and refuses them as well.
        for (int size : {0, 1, 19, 21, 40, 79, 81, 100, 244})
            QTest::addRow("%d bytes", size) << size;
    }

    void notificationsOfOtherSizes()
    {
        QFETCH(int, size);
        // Default layout: nothing decoded, a loss counted, the queue as it was.
        DravisoneDataGrabber grabber(8, FrameFormatDefault);
        const Counts counts = groupCounts(0, 8);
        const QList<QByteArray> frames = enc::defaultGroup(0, counts);
        QVERIFY(grabber.addData(frames[0], nullptr).isEmpty());
        QVERIFY(grabber.addData(QByteArray(size, char(0xA5)), nullptr).isEmpty());
        QCOMPARE(grabber.lostFrameCount(), 1);
        // Frame 0 was queued before the odd notification; the group can decode here only if it is
        // still there and the odd bytes were not added behind it.
        QCOMPARE(feed(grabber, frames.mid(1), 8), expectedBlock(counts));

        // 6x3 layout: a size that is not whole frames gives six empty lists
        // and a loss.
        if (size == 0 || size % 20 != 0) {
            // Sizes 40 and 100 are left out of this part because the 6x3 layout accepts several
            // 20-byte frames in one notification.
            DravisoneDataGrabber six(6, FrameFormat6x3);
            six.addData(enc::frame6x3(9, {1, 2, 3, 4, 5, 6}), nullptr);
            int lossFlag = 0;
            QCOMPARE(six.addData(QByteArray(size, char(0xA5)), &lossFlag), Block(6));
            QCOMPARE(six.lostFrameCount(), 1);
            QCOMPARE(lossFlag, 1);
        }
    }

    void sixByThreeRoundTrip()
    {
        DravisoneDataGrabber grabber(6, FrameFormat6x3);
        int lossFlag = 0;
        // The first frame only primes the counter.
        QCOMPARE(grabber.addData(enc::frame6x3(254, {9, 9, 9, 9, 9, 9}), &lossFlag), Block(6));
        // Counters 255, 0, 1 are in sequence; two frames in one notification.
        const QList<qint32> a{1, -2, 3, -4, 8388607, -8388608};
        const QList<qint32> b{10, 20, 30, 40, 50, 60};
        const QList<qint32> c{-7, 0, 7, 0, -7, 0};
        // A 6x3 frame carries one sample per channel, so the six values of the frame become six
        // lists of length one.
        QCOMPARE(grabber.addData(enc::frame6x3(255, a), &lossFlag), expectedBlock({{1}, {-2}, {3}, {-4}, {8388607}, {-8388608}}));
        // The frames are split and joined per channel in order of arrival: the first channel gets
        // 10 from the first frame and -7 from the second.
        const Block two = grabber.addData(enc::frame6x3(0, b) + enc::frame6x3(1, c), &lossFlag);
        QCOMPARE(two, expectedBlock({{10, -7}, {20, 0}, {30, 7}, {40, 0}, {50, -7}, {60, 0}}));
        QCOMPARE(lossFlag, 0);
        QCOMPARE(grabber.lostFrameCount(), 0);
    }

    void sixByThreeLoss()
    {
        GlobalConsole::ClearText();
        DravisoneDataGrabber grabber(6, FrameFormat6x3);
        grabber.setSourceName(QStringLiteral("Zindrapo6C (0101)"));
        int lossFlag = 0;
        grabber.addData(enc::frame6x3(10, {0, 0, 0, 0, 0, 0}), &lossFlag);
        grabber.addData(enc::frame6x3(11, {0, 0, 0, 0, 0, 0}), &lossFlag);
        QCOMPARE(lossFlag, 0);
        // Frame 12 is lost; frame 13 still decodes.
        const Block block = grabber.addData(enc::frame6x3(13, {5, 5, 5, 5, 5, 5}), &lossFlag);
        // Unlike the default layout, no group has to be complete here, so the frame after a gap is
        // delivered at once.
        QCOMPARE(block[0], QList<float>{microvolts(5)});
        QCOMPARE(lossFlag, 1);
        QCOMPARE(grabber.lostFrameCount(), 1);
        QVERIFY(GlobalConsole::currentText().contains(
            QStringLiteral("Lost packet [6 ch] Zindrapo6C (0101) n13 o11")));
        // A null flag pointer is fine.
        grabber.addData(enc::frame6x3(20, {0, 0, 0, 0, 0, 0}), nullptr);
        // From 13 to 20 six frames are missing, but the gap adds a single loss.
        QCOMPARE(grabber.lostFrameCount(), 2);
    }

    void copiesKeepTheQueue()
    {
        DravisoneDataGrabber grabber(8, FrameFormatDefault);
        const Counts counts = groupCounts(0, 8);
        const QList<QByteArray> frames = enc::defaultGroup(0, counts);
        grabber.addData(frames[0], nullptr);
        grabber.addData(frames[1], nullptr);
        DravisoneDataGrabber copy = grabber;
        // Feeding the copy first shows that the queues are separate: if both shared one, the copy
        // would use up frames 0 and 1 and the original could not complete its group.
        QCOMPARE(feed(copy, frames.mid(2), 8), expectedBlock(counts));
        QCOMPARE(feed(grabber, frames.mid(2), 8), expectedBlock(counts));
    }

    void lostPacketsAsZeros()
    {
        DravisoneDataGrabber grabber(2, FrameFormatDefault);
        // The argument is a number of samples per channel. For zero or less the result is an empty
        // block, without even the channel lists.
        QCOMPARE(grabber.addLostPackets(3), Block({{0, 0, 0}, {0, 0, 0}}));
        QVERIFY(grabber.addLostPackets(0).isEmpty());
        QVERIFY(grabber.addLostPackets(-1).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_DravisoneDataGrabber)
#include "tst_DravisoneDataGrabber.moc"
