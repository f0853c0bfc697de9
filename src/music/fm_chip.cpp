// Access to the YM3812 FM chip: every register write of the game goes through here.
#include "music/fm_chip.h"

#include "machine/host.h"

int ModulatorOffset(int channel) {
  const int chipChannel = channel - 1;
  return chipChannel % 3 + 8 * (chipChannel / 3);
}

// The chip sees only 8-bit register numbers and values. The real chip also wanted a pause
// after each port write; the emulation takes every write at once, so there is none here.
void WriteFmRegister(int16_t reg, int16_t value) {
  HostWriteFmRegister(static_cast<uint8_t>(reg & 0xFF), static_cast<uint8_t>(value & 0xFF));
}

// Zeroes every register from 0x01 to 0xF4: no key is on and every operator is blank.
void ResetFmChip() {
  for (int16_t reg = 0x01; reg <= 0xF4; ++reg) WriteFmRegister(reg, 0);
}

// 0xB0..0xBF: key-on bits of all nine channels, and the rhythm register 0xBD with them.
void AllKeysOff() {
  for (int16_t i = 0; i <= 15; ++i) WriteFmRegister(static_cast<int16_t>(0xB0 + i), 0);
}

void ProgramInstrument(int channel, const FmInstrument& instrument) {
  const int16_t m = static_cast<int16_t>(ModulatorOffset(channel));
  WriteFmRegister(static_cast<int16_t>(0x20 + m), instrument.modulatorCharacter);
  WriteFmRegister(static_cast<int16_t>(0x23 + m), instrument.carrierCharacter);
  WriteFmRegister(static_cast<int16_t>(0x40 + m), instrument.modulatorLevel);
  WriteFmRegister(static_cast<int16_t>(0x43 + m), instrument.carrierLevel);
  WriteFmRegister(static_cast<int16_t>(0x60 + m), instrument.modulatorAttackDecay);
  WriteFmRegister(static_cast<int16_t>(0x63 + m), instrument.carrierAttackDecay);
  WriteFmRegister(static_cast<int16_t>(0x80 + m), instrument.modulatorSustainRelease);
  WriteFmRegister(static_cast<int16_t>(0x83 + m), instrument.carrierSustainRelease);
}
