// Numeric literals and the hidden five-byte form behind each of them.
#pragma once

#include <cstdint>
#include <vector>

#include "base/run_state.h"

using LineBody = std::vector<uint8_t>;

// Writes the five-byte form of v (0 <= v, finite) to out. False when v is
// outside the form's range once rounded to its 32 significant bits.
bool FiveByteForm(double v, uint8_t out[5]);

// The value a five-byte form holds: the reverse of FiveByteForm.
double FiveByteValue(const uint8_t form[5]);

// At a digit or '.': copies the literal, then NUMBER_MARKER and the form.
// With afterBin (a BIN token was written last) a literal starting with 0 or
// 1 is a run of binary digits. 1: written, cursor past the literal (spaces
// not skipped). 0: no literal here. -1: "Number too big" printed; the
// characters are written.
int EncodeNumber(RunState& run, int lineNumber, const char*& cursor, LineBody& body,
                 bool afterBin);

