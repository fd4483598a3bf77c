// The program's bytes alone, lines as the Spectrum keeps them, for tools
// and assemblers that include them.
#pragma once

#include "media/byte_sink.h"
#include "media/medium_files.h"

// False when the sink failed.
bool WriteRaw(const MediumFile& program, ByteSink& sink);
