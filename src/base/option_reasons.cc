#include "base/option_reasons.h"

#include <cstring>


namespace {

// A block name longer than a header holds.
bool NameTooLong(const char* colon) {
  return colon && std::strlen(colon + 1) > 10;
}

std::string CodeReason(const std::string& value) {
  size_t at = value.find('@', 1);
  if (value.empty() || value[0] == '@') return "no FILE before @ADDRESS";
  if (at == std::string::npos) return "no @ADDRESS";
  // The last '@' that is followed by something like an address decides.
  at = value.rfind('@');
  std::string rest = value.substr(at + 1);
  size_t colon = rest.find(':');
  std::string address = rest.substr(0, colon);
  if (colon != std::string::npos && rest.size() - colon - 1 > 10) {
    return "NAME has more than 10 characters";
  }
  if (address.empty()) return "no ADDRESS behind @";
  int base = 10;
  size_t p = 0;
  if (address.compare(0, 2, "0x") == 0 || address.compare(0, 2, "0X") == 0) {
    base = 16;
    p = 2;
  } else if (address[0] == '$') {
    base = 16;
    p = 1;
  }
  if (p == address.size()) return "no ADDRESS behind @";
  unsigned long number = 0;
  for (; p < address.size(); ++p) {
    char c = address[p];
    int digit = c >= '0' && c <= '9' ? c - '0'
                : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                         : 99;
    if (digit >= base) {
      return "ADDRESS \"" + address + "\" is no number (decimal, 0x or $ for hex)";
    }
    if (number <= 65536) {
      number = number * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
  }
  if (number > 65535) return "address " + address + " is above 65535";
  return "";
}

}  // namespace

std::string InvalidOptionReason(const char* arg, OptionValue kind, const char* valueName) {
  const char* equals = std::strchr(arg, '=');
  std::string name(arg, equals ? static_cast<size_t>(equals - arg) : std::strlen(arg));
  if (equals && kind == OptionValue::NONE) return name + " takes no value";
  if (!equals && kind == OptionValue::REQUIRED) {
    return name + " needs a value: " + name + "=" + (valueName ? valueName : "VALUE");
  }
  std::string value = equals ? equals + 1 : "";
  if (valueName && std::strchr(valueName, '|')) {
    return std::string("the value is one of ") + valueName;
  }
  if (name == "--code") return CodeReason(value);
  if (name == "--screen" || name == "--headerless" || name == "--block") {
    const char* colon = name == "--screen" ? std::strrchr(value.c_str(), ':') : nullptr;
    if (value.empty() || (colon && colon == value.c_str())) return "no FILE";
    if (NameTooLong(colon)) return "NAME has more than 10 characters";
    return "";
  }
  if (name == "--labels") return "START and STEP are numbers of at most 4 digits, STEP above 0";
  // tambrix says itself why an @name was refused: that depends on its label mode.
  if (name == "--autostart") return "LINE is a number from 0 to 9999";
  if (value.empty()) return "the value is empty";
  return "";
}
