// Physics settings of the game, read by Box2D's settings header.
#ifndef B2_USER_SETTINGS_H
#define B2_USER_SETTINGS_H

#include <stdarg.h>
#include <stdint.h>

#include "box2d/b2_types.h"
#include "box2d/b2_api.h"

#define b2_lengthUnitsPerMeter 1.0f
#define b2_maxPolygonVertices 8

// Collision and constraint tolerance; the polygon radius is twice this.
#define b2_userLinearSlop 0.05f
// A body slower than this (and than the angular tolerance) for b2_timeToSleep seconds sleeps.
#define b2_userLinearSleepTolerance 0.1f
#define b2_userTimeToSleep 0.25f

// The per-step translation limit is a variable: the game sets it while it runs.
B2_API extern float b2_userMaxTranslation;
B2_API extern float b2_userMaxTranslationSquared;

// Sets the per-step translation limit and its square together.
B2_API void b2SetMaxTranslation(float value);

struct B2_API b2BodyUserData
{
	uintptr_t pointer = 0;
};

struct B2_API b2FixtureUserData
{
	uintptr_t pointer = 0;
};

struct B2_API b2JointUserData
{
	uintptr_t pointer = 0;
};

B2_API void* b2Alloc_Default(int32 size);
B2_API void b2Free_Default(void* mem);
B2_API void b2Log_Default(const char* string, va_list args);

inline void* b2Alloc(int32 size) { return b2Alloc_Default(size); }
inline void b2Free(void* mem) { b2Free_Default(mem); }

inline void b2Log(const char* string, ...)
{
	va_list args;
	va_start(args, string);
	b2Log_Default(string, args);
	va_end(args);
}

#endif
