/*
 * Defines the translation limit and its square, initially 2 and 4.
 */
#include "box2d/b2_settings.h"

float b2_userMaxTranslation = 2.0f;
float b2_userMaxTranslationSquared = 4.0f;

void b2SetMaxTranslation(float value)
{
	b2_userMaxTranslation = value;
	b2_userMaxTranslationSquared = value * value;
}
