// Access to the YM3812 FM chip: register writes, reset, all keys off, instruments.
#pragma once

#include <cstdint>

struct FmInstrument {
  int16_t carrierCharacter = 0;
  int16_t carrierLevel = 0;
  int16_t carrierAttackDecay = 0;
  int16_t carrierSustainRelease = 0;
  int16_t modulatorCharacter = 0;
  int16_t modulatorLevel = 0;
  int16_t modulatorAttackDecay = 0;
  int16_t modulatorSustainRelease = 0;
};

// Modulator operator offset of channel 1..9; the carrier's is 3 more.
int ModulatorOffset(int channel);

void WriteFmRegister(int16_t reg, int16_t value);
void ResetFmChip();
void AllKeysOff();
void ProgramInstrument(int channel, const FmInstrument& instrument);
