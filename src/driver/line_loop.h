// Turns the listing, one text line at a time, into LineRecords.
#pragma once

#include <cstdio>

#include "tokeniser/number.h"

// Reads and converts the whole source, writing each line's record through
// the TAP writer; leaves conversionState.conversionOk / sourceLineCount.
void ConvertListing(FILE* source, FILE* output);

// Scans the statements of WorkLine from cursor on into body (without the
// final 13). False after an error message.
bool TokeniseLine(int lineNumber, const char* cursor, LineBody& body);
