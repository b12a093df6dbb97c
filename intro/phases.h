// The phases of the intro, in the order IntroSequence runs them, and the
// procedures they share.
#pragma once

#include "intro/intro_state.h"

namespace relief {

// Runs the whole intro. It does not return: its last step, endProgram, ends the program.
void IntroSequence(IntroState& state);

// The program's entry: builds the program-wide state and runs IntroSequence.
void runIntro(RunTimeServices& runTime, PortIo& ports, IntroOptions options = {});

// Colour registers and retrace pacing. Arguments are the caller's variables.
void setDacEntry(IntroState& state, std::int16_t& index, std::int16_t& red, std::int16_t& green,
                 std::int16_t& blue);
void getDacEntry(IntroState& state, std::int16_t& index, std::int16_t& red, std::int16_t& green,
                 std::int16_t& blue);
// Returns at the start of the count-th vertical retrace that begins after the call.
void waitRetrace(IntroState& state, std::int16_t& count);

void loadPalette(IntroState& state);
void loadImage(IntroState& state);
// Points rowOffset, sourceHalf and screenHalf at row y (0 to 199).
void selectRow(IntroState& state, std::int16_t y);
void probeSpeed(IntroState& state);
void buildLightTable(IntroState& state);
void runBumpSweep(IntroState& state);
// One frame of the sweep for the light where it stands, rows 1 to 199.
void drawSweepFrame(IntroState& state);
void revealLogo(IntroState& state);
void fadePalette(IntroState& state);
// The colour-register work of fade step `outer` (1 to 319), without its retrace wait.
void fadeStep(IntroState& state);

// The probe's rating for an elapsed time in seconds.
std::int16_t speedRatingFor(float elapsedSeconds);

}  // namespace relief
