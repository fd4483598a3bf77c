/*
 * Defines the shared globals; resetting assigns fresh defaults, which also empties tapWriter's
 * image, and repoints both streams without closing them.
 */
#include "driver/run_state.h"

RunSettings runSettings;
ProgramRequirements programRequirements;
ConversionState conversionState;
TapWriterState tapWriter;
FILE* errorStream = stderr;
FILE* messageStream = stdout;

void ResetRunState() {
  runSettings = RunSettings{};
  programRequirements = ProgramRequirements{};
  conversionState = ConversionState{};
  tapWriter = TapWriterState{};
  errorStream = stderr;
  messageStream = stdout;
}
