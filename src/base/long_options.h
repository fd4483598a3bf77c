// Long options, "--NAME" or "--NAME=VALUE", shared by both executables. Each
// executable keeps one table of them; adding an option is adding a row.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

enum class OptionValue {
  NONE,      // "--name" only; "--name=x" is invalid
  REQUIRED,  // "--name=x" only
  OPTIONAL,  // either
};

template <typename Context>
struct LongOption {
  const char* name;  // without the leading "--"
  OptionValue value;
  const char* valueName;  // as --help shows it ("FILE"); null for none
  const char* help;  // one line for --help, after the name
  // value is null when none was given. False for a malformed value.
  bool (*apply)(Context& context, const char* value);
};

enum class LongOptionResult { APPLIED, UNKNOWN, INVALID };

// arg starts with "--" and is not "--" alone. Never takes the next argument.
template <typename Context, size_t N>
LongOptionResult ApplyLongOption(const LongOption<Context> (&table)[N],
                                 const char* arg, Context& context) {
  const char* name = arg + 2;
  const char* equals = std::strchr(name, '=');
  size_t nameLength = equals ? static_cast<size_t>(equals - name) : std::strlen(name);
  for (const LongOption<Context>& option : table) {
    if (std::strlen(option.name) != nameLength ||
        std::memcmp(option.name, name, nameLength) != 0) {
      continue;
    }
    const char* value = equals ? equals + 1 : nullptr;
    if ((value && option.value == OptionValue::NONE) ||
        (!value && option.value == OptionValue::REQUIRED)) {
      return LongOptionResult::INVALID;
    }
    return option.apply(context, value) ? LongOptionResult::APPLIED
                                        : LongOptionResult::INVALID;
  }
  return LongOptionResult::UNKNOWN;
}

// One line per option, for --help, the texts lined up behind the longest.
template <typename Context, size_t N>
void PrintLongOptions(const LongOption<Context> (&table)[N], FILE* out) {
  std::string shown[N];
  size_t width = 0;
  for (size_t i = 0; i < N; ++i) {
    const LongOption<Context>& option = table[i];
    shown[i] = std::string("--") + option.name;
    const char* valueName = option.valueName ? option.valueName : "VALUE";
    if (option.value == OptionValue::REQUIRED) shown[i].append("=").append(valueName);
    if (option.value == OptionValue::OPTIONAL) shown[i].append("[=").append(valueName).append("]");
    if (shown[i].size() > width) width = shown[i].size();
  }
  for (size_t i = 0; i < N; ++i) {
    std::fprintf(out, "       %-*s  %s\n", static_cast<int>(width), shown[i].c_str(),
                 table[i].help);
  }
  std::fprintf(out, "       %-*s  %s\n", static_cast<int>(width), "--",
               "ends the switches: every later argument is a file name");
}
