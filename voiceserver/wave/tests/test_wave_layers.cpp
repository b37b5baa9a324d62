#include "wave_fixture.h"

using namespace wavetest;

TEST_F(WaveLayerTest, ASecondLayerNeverTakesTheFirstsCompletions) {
    Owner second;
    second.step = &steps;
    auto other = std::make_unique<TWAVE>(loop, devices);
    second.attach(*other);
    ASSERT_EQ(other->TMediaInitialize(), WaveCode::Ok);

    uint32_t mine = 0, theirs = 0;
    const std::string minute = pattern(60 * kRate, 1);
    ASSERT_EQ(wave->TMediaPlayFile(0, writeWave("a.wav", minute), mine), WaveCode::Ok);
    ASSERT_EQ(other->TMediaPlayFile(1, writeWave("b.wav", pattern(400, 2)), theirs), WaveCode::Ok);
    ASSERT_TRUE(stepUntil([&] { return second.count(MediaCode::PlayFinished) == 1; }));
    other.reset();
    ASSERT_EQ(wave->OutPorts().Find(0)->State, PortState::Busy) << "the first layer still plays";
    ASSERT_EQ(wave->TMediaStopPlay(mine), WaveCode::Ok);
    ASSERT_TRUE(stepUntil([&] { return owner.count(MediaCode::PlayFinished) == 1; }));
    EXPECT_EQ(owner.find(MediaCode::PlayFinished)->record.MHwnd, mine);
    EXPECT_EQ(second.count(MediaCode::PlayFinished), 1u);
    EXPECT_EQ(captured(1), pattern(400, 2));
    EXPECT_EQ(minute.compare(0, captured(0).size(), captured(0)), 0);
}

TEST_F(WaveLayerTest, DestroyingTheLayerMidPlayEndsItsThreadsAndFreesTheDevice) {
    uint32_t h = 0;
    ASSERT_EQ(wave->TMediaPlayFile(0, writeWave("a.wav", pattern(8000, 3)), h), WaveCode::Ok);
    stepFor(100);
    wave.reset(); // 300 and the play still pending
    platform::WaveHandle handle = 0;
    EXPECT_EQ(devices.open(
                  WaveDirection::Out, 0, platform::WaveFormat::pcm(1, kRate, 8),
                  [](platform::WaveHandle, platform::WaveMessage, platform::WaveHeader*) {}, handle),
              platform::WaveResult::Ok);
    devices.close(handle);
}

TEST_F(WaveLayerTest, InitialisingReadsTheDevicesInOrder) {
    EXPECT_EQ(wave->TMediaInitialize(), WaveCode::Failure) << "already initialised";
    ASSERT_EQ(wave->InPorts().Count(), 2u);
    EXPECT_EQ(wave->OutPorts()[1].ProductName, "Line 1");

    std::vector<int64_t> walked;
    for (bool more = wave->TMediaSetFirstDeviceInList(kDeviceKindOut); more;
         more = wave->TMediaSetNextDeviceInList(kDeviceKindOut))
        walked.push_back(wave->TMediaGetCurDeviceInList(kDeviceKindOut));
    EXPECT_EQ(walked, (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(wave->TMediaGetCurDeviceInList(kDeviceKindIn), 0) << "the in walk has not begun";
    EXPECT_EQ(wave->TMediaGetCurDeviceInList(3), -1);

    uint32_t h = 0;
    ASSERT_EQ(wave->TMediaPlayFile(0, writeWave("a.wav", pattern(800, 4)), h), WaveCode::Ok);
    EXPECT_EQ(wave->TMediaUninitialize(), WaveCode::Failure) << "a port is busy";
    ASSERT_TRUE(stepUntil([&] { return owner.count(MediaCode::PlayFinished) == 1; }));
    EXPECT_EQ(wave->TMediaUninitialize(), WaveCode::Ok);
    EXPECT_EQ(wave->TMediaUninitialize(), WaveCode::Failure);
    EXPECT_EQ(static_cast<int>(wave->TMediaPlayFile(0, file("a.wav"), h)), -2);
    EXPECT_EQ(static_cast<int>(wave->TMediaRecordStore(0, file("b.wav"))), -2);
}

TEST(WaveLayerDevices, NoWaveInDeviceFailsInitialisation) {
    platform::ManualClock manual;
    platform::ScopedClock scoped{manual};
    platform::WaveDevices devices;
    devices.addDevice(WaveDirection::Out, 0);
    platform::PollLoop loop;
    TWAVE wave(loop, devices);
    EXPECT_EQ(wave.TMediaInitialize(), WaveCode::Failure);
    EXPECT_FALSE(wave.TMediaIsInitialized());
}
