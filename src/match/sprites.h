// The paddle and ball sprites, drawn once unseen and captured, and the court lines.
#pragma once

#include "platform/screen.h"

extern Sprite leftPaddleSprite;
extern Sprite rightPaddleSprite;
extern Sprite ballSprite;

void DrawPaddlesAndBall();
void BuildSprites();
void DrawCourtLines();
