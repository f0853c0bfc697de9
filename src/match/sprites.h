// The paddle and ball sprites, drawn once unseen and captured, and the court lines.
#pragma once

#include "machine/screen.h"

extern Sprite leftPaddleSprite;
extern Sprite rightPaddleSprite;
extern Sprite ballSprite;

void DrawPaddlesAndBall();
void BuildSprites();
void DrawCourtLines();
