// Brace escapes: {INK 2}, {A}, {+3}, {(C)}, {7F} and the rest.
#pragma once

#include "tokeniser/number.h"

// At a '{': expands one escape. 1: its bytes written, cursor past the '}'
// (and past the spaces behind it when skipSpacesAfter, except after {CODE}
// and {CAT}). 0: no escape here, nothing moved (a warning is printed for
// braces that hold no known form). -1: UDG T or U in a 128K program,
// message printed, nothing written.
int ExpandBraceSequence(RunState& run, int lineNumber, const char*& cursor, LineBody& body,
                        bool skipSpacesAfter);

// At a statement start only the colour and position controls may stand
// before the keyword. 1: expanded, spaces behind skipped. 0: not one of them
// (no warning).
int ExpandControlEscape(const char*& cursor, LineBody& body);
