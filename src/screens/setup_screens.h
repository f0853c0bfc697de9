// The setup screens: player names, the controls question and pages, difficulty, speed
// and the reading page.
#pragma once

void AskOnePlayerName();
void AskTwoPlayerNames();
void FinishPlayerLabels();
void AskShowControls();
void ShowOnePlayerControls();
void ShowTwoPlayerControls();
void DifficultyScreen();
void SpeedScreen();
void ReadingScreen();
