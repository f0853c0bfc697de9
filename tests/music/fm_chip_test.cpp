// The register sequences the game writes to the FM chip.
#include "music/fm_chip.h"

#include "support/music_test_support.h"

using namespace music_test;

namespace {

// Write i goes to register i + 1, so 244 writes end at 0xF4 and register 0 is left out. The size
// is asserted first because the loop runs over whatever was logged.
TEST(FmChip, ResetZeroesRegistersOneToF4InOrder) {
  BeginQuietReplay();
  ResetFmChip();
  const auto writes = LoggedWrites();
  ASSERT_EQ(writes.size(), 244u);
  for (size_t i = 0; i < writes.size(); ++i) {
    EXPECT_EQ(writes[i], (RegValue{static_cast<int>(i) + 1, 0})) << "write " << i;
  }
}

// Comparing whole lists fixes the order and the count as well: 16 writes, with the rhythm register
// 0xBD among them.
TEST(FmChip, AllKeysOffClearsB0ToBfRhythmRegisterIncluded) {
  BeginQuietReplay();
  AllKeysOff();
  std::vector<RegValue> expected;
  for (int reg = 0xB0; reg <= 0xBF; ++reg) expected.push_back({reg, 0});
  EXPECT_EQ(LoggedWrites(), expected);
}

// Channels count from 1 and come in threes, each group 8 registers further on. Channel 5 is the
// second of the second group: 8 + 1 = 9. The gaps leave room for the carriers, 3 above their
// modulators.
TEST(FmChip, ModulatorOffsetsOfTheNineChannels) {
  const int expected[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
  for (int channel = 1; channel <= 9; ++channel) {
    EXPECT_EQ(ModulatorOffset(channel), expected[channel - 1]) << "channel " << channel;
  }
}

// The registers are listed in the order of writing and must number eight, since the test indexes 0
// to 7.
struct InstrumentCase {
  int channel;
  std::vector<int> registers;
};

void PrintTo(const InstrumentCase& c, std::ostream* os) {
  *os << "channel " << c.channel << ", registers";
  // Hex stays set on a stream, so it is switched back after each number.
  for (const int reg : c.registers) *os << " 0x" << std::hex << reg << std::dec;
}

class ProgramInstrumentOrder : public testing::TestWithParam<InstrumentCase> {};

TEST_P(ProgramInstrumentOrder, WritesModulatorThenCarrierForEachGroup) {
  // Every field a different value, so a field written to the wrong register shows.
  FmInstrument instrument;
  instrument.carrierCharacter = 0x12;
  instrument.carrierLevel = 0x34;
  instrument.carrierAttackDecay = 0x56;
  instrument.carrierSustainRelease = 0x78;
  instrument.modulatorCharacter = 0x9A;
  instrument.modulatorLevel = 0xBC;
  instrument.modulatorAttackDecay = 0xDE;
  instrument.modulatorSustainRelease = 0xF1;
  // Modulator and carrier alternate, unlike the fields above, where all carrier values come first.
  const int values[8] = {0x9A, 0x12, 0xBC, 0x34, 0xDE, 0x56, 0xF1, 0x78};

  BeginQuietReplay();
  ProgramInstrument(GetParam().channel, instrument);
  std::vector<RegValue> expected;
  for (int i = 0; i < 8; ++i) expected.push_back({GetParam().registers[i], values[i]});
  EXPECT_EQ(LoggedWrites(), expected);
}

// Channel 9 has offset 18, or 0x12: its first modulator register is 0x20 + 0x12 = 0x32 and its
// last carrier register 0x80 + 0x12 + 3 = 0x95.
INSTANTIATE_TEST_SUITE_P(
    Channels, ProgramInstrumentOrder,
    testing::Values(InstrumentCase{1, {0x20, 0x23, 0x40, 0x43, 0x60, 0x63, 0x80, 0x83}},
                    InstrumentCase{4, {0x28, 0x2B, 0x48, 0x4B, 0x68, 0x6B, 0x88, 0x8B}},
                    InstrumentCase{9, {0x32, 0x35, 0x52, 0x55, 0x72, 0x75, 0x92, 0x95}}),
    [](const auto& info) { return "Channel" + std::to_string(info.param.channel); });

TEST(FmChip, OnlyTheLowBytesOfRegisterAndValueReachTheChip) {
  BeginQuietReplay();
  WriteFmRegister(0x1B0, 0x134);
  WriteFmRegister(0x20, -1);
  FmInstrument instrument;
  instrument.modulatorCharacter = 0x134;
  instrument.carrierLevel = -0x100;
  ProgramInstrument(1, instrument);
  const auto writes = LoggedWrites();
  // Two direct writes plus the instrument's eight. Index 2 is therefore the modulator's character
  // and index 5 the carrier's level, where -0x100 has a low byte of 0.
  ASSERT_EQ(writes.size(), 10u);
  EXPECT_EQ(writes[0], (RegValue{0xB0, 0x34}));
  EXPECT_EQ(writes[1], (RegValue{0x20, 0xFF}));
  EXPECT_EQ(writes[2], (RegValue{0x20, 0x34}));
  EXPECT_EQ(writes[5], (RegValue{0x43, 0x00}));
}

}  // namespace
