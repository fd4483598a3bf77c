// Why a long option was refused, for the line behind "Invalid option":
// "address 70000 is above 65535". Both executables print it.
#pragma once

#include <cstring>
#include <string>

#include "base/long_options.h"

// arg is the whole argument ("--code=game.bin@70000"), kind and valueName
// those of its row in the option table. "" when there is nothing to add.
std::string InvalidOptionReason(const char* arg, OptionValue kind, const char* valueName);

// The reason for arg by its row in table; "" when no row has its name or
// there is nothing to add. --help and --version keep the message of their
// refusal alone: what they do needs no explaining.
template <typename Context, size_t N>
std::string InvalidLongOptionReason(const LongOption<Context> (&table)[N], const char* arg) {
  const char* name = arg + 2;
  const char* equals = std::strchr(name, '=');
  size_t length = equals ? static_cast<size_t>(equals - name) : std::strlen(name);
  for (const LongOption<Context>& option : table) {
    if (std::strlen(option.name) != length || std::strncmp(option.name, name, length) != 0) {
      continue;
    }
    if (std::strcmp(option.name, "help") == 0 || std::strcmp(option.name, "version") == 0) {
      return "";
    }
    return InvalidOptionReason(arg, option.value, option.valueName);
  }
  return "";
}
