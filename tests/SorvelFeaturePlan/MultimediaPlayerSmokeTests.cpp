/*
 * Writes a tiny silent WAV file to a temporary directory and plays it through the default player,
 * checking that it reaches its end without a failure. It needs a real audio output and skips
 * itself where there is none.
 */
#include "SorvelFeaturePlan/Narration/NarrationAudioPlayer.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// Half a second of silence: 16-bit mono PCM at 8 kHz.
QByteArray silentWav()
{
    const quint32 samples = 4000;
    const quint32 dataBytes = samples * 2;
    QByteArray wav;
    // The parameter is a copy, so it can be converted in place; its bytes are then appended in
    // little-endian order on any host.
    const auto le32 = [&](quint32 v) { wav.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 4); };
    const auto le16 = [&](quint16 v) { wav.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 2); };
    wav.append("RIFF");
    // The RIFF size counts what follows this field: 36 header bytes plus 8000 data bytes, 8036 in
    // all.
    le32(36 + dataBytes);
    wav.append("WAVEfmt ");
    le32(16);
    le16(1);
    le16(1);
    le32(8000);
    // Bytes per second: 8000 samples of 2 bytes each. It has to agree with the rate before it and
    // the block size after it.
    le32(16000);
    le16(2);
    le16(16);
    wav.append("data");
    le32(dataBytes);
    wav.append(QByteArray(int(dataBytes), '\0'));
    return wav;
}

} // namespace

TEST(MultimediaNarrationPlayer, PlaysAShortWavToItsEnd)
{
    sorvel::testing::ensureCoreApplication();
    if (QMediaDevices::audioOutputs().isEmpty())
        GTEST_SKIP() << "no audio output on this machine; the real player is not exercised";
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("n.wav")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(silentWav());
    // Closing flushes the buffered bytes, so the player finds the whole file when it opens it by
    // name.
    file.close();
    auto player = NarrationAudioPlayer::makeDefault();
    bool finished = false;
    QString failure;
    QObject::connect(player.get(), &NarrationAudioPlayer::finished, [&] { finished = true; });
    QObject::connect(player.get(), &NarrationAudioPlayer::itemFailed, [&](const QString& m) { failure = m; });
    player->setSource(QUrl::fromLocalFile(file.fileName()));
    player->play();
    // Either signal ends the wait, so a playback error is reported at once with its message and
    // does not use up the ten seconds.
    EXPECT_TRUE(sorvel::testing::processEventsUntil([&] { return finished || !failure.isEmpty(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}
