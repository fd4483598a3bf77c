#include "media/raw_writer.h"

bool WriteRaw(const MediumFile& program, ByteSink& sink) { return Put(sink, program.data); }
