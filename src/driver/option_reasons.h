// Why an option beyond the spec's switches was refused, for the line
// behind "Invalid option": "address 70000 is above 65535".
#pragma once

#include <string>

#include "base/long_options.h"

// arg is the whole argument ("--code=game.bin@70000"), kind and valueName
// those of its row in the option table. "" when there is nothing to add.
std::string InvalidOptionReason(const char* arg, OptionValue kind, const char* valueName);
