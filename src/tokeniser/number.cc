#include "tokeniser/number.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/report.h"
#include "base/char_class.h"
#include "tokeniser/token_table.h"

namespace {

bool IsHexDigit(char c) {
  return IsDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

int HexDigitValue(char c) { return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

// zmakebas's hex numbers, which are C's hex floating literals (0x1F, 0x1.8,
// 0x1p3; behind BIN the digits alone): their end, or null when p holds
// none.
const char* ReadHexNumber(const char* p, bool afterBin, double& value) {
  if (p[0] != '0' || (p[1] != 'x' && p[1] != 'X')) return nullptr;
  const char* q = p + 2;
  bool digits = false;
  value = 0;
  for (; IsHexDigit(*q); ++q, digits = true) value = value * 16 + HexDigitValue(*q);
  // Behind BIN zmakebas takes the digits alone.
  if (afterBin) return digits ? q : nullptr;
  if (*q == '.') {
    const char* f = q + 1;
    double scale = 1.0 / 16;
    for (; IsHexDigit(*f); ++f, digits = true, scale /= 16) value += HexDigitValue(*f) * scale;
    if (digits) q = f;
  }
  if (!digits) return nullptr;
  if (*q == 'p' || *q == 'P') {
    const char* e = q + 1;
    bool negative = false;
    if (*e == '+' || *e == '-') negative = *e++ == '-';
    if (IsDigit(*e)) {
      int exponent = 0;
      for (; IsDigit(*e); ++e) {
        if (exponent < 100000) exponent = exponent * 10 + (*e - '0');
      }
      value = std::ldexp(value, negative ? -exponent : exponent);
      q = e;
    }
  }
  return q;
}

void WriteSmallInteger(unsigned value, uint8_t out[5]) {
  out[0] = 0;
  out[1] = 0;
  out[2] = static_cast<uint8_t>(value & 0xFF);
  out[3] = static_cast<uint8_t>(value >> 8);
  out[4] = 0;
}

// e is the binary exponent (2^e <= value), m the 31 fraction bits.
bool WriteFloating(int e, uint32_t m, uint8_t out[5]) {
  if (m == 0x80000000u) {  // rounding carried into the next power of two
    m = 0;
    ++e;
  }
  if (e < -128 || e > 126) return false;
  out[0] = static_cast<uint8_t>(e + 129);
  out[1] = static_cast<uint8_t>((m >> 24) & 0x7F);
  out[2] = static_cast<uint8_t>(m >> 16);
  out[3] = static_cast<uint8_t>(m >> 8);
  out[4] = static_cast<uint8_t>(m);
  return true;
}

// A run of binary digits, rounded from its exact bits so that runs longer
// than a double's mantissa still get the nearest form.
bool BinaryForm(const char* digits, size_t count, uint8_t out[5]) {
  while (count > 0 && *digits == '0') {
    ++digits;
    --count;
  }
  if (count <= 16) {
    unsigned value = 0;
    for (size_t i = 0; i < count; ++i) value = value * 2 + (digits[i] - '0');
    WriteSmallInteger(value, out);
    return true;
  }
  if (count > 130) return false;
  uint32_t m = 0;
  for (size_t i = 1; i < 32; ++i) {
    m = m * 2 + (i < count && digits[i] == '1' ? 1 : 0);
  }
  if (count > 32 && digits[32] == '1') ++m;  // half up
  return WriteFloating(static_cast<int>(count) - 1, m, out);
}

// The double nearest the literal's exact value, for literals whose plain
// steps overflow or underflow on the way.
double NearestDouble(const std::string& digits, long long exponent) {
  if (exponent > 100000) exponent = 100000;
  if (exponent < -100000) exponent = -100000;
  std::string text = digits + "e" + std::to_string(exponent);
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

double FiveByteValue(const uint8_t form[5]) {
  if (form[0] == 0) {
    int value = form[2] | form[3] << 8;
    return form[1] == 0xFF ? value - 65536 : value;
  }
  uint32_t mantissa = static_cast<uint32_t>(form[1] | 0x80) << 24 |
                      static_cast<uint32_t>(form[2]) << 16 |
                      static_cast<uint32_t>(form[3]) << 8 | form[4];
  double value = std::ldexp(static_cast<double>(mantissa), form[0] - 160);
  return (form[1] & 0x80) ? -value : value;
}

bool FiveByteForm(double v, uint8_t out[5]) {
  if (std::floor(v) == v && v < 65536) {
    WriteSmallInteger(static_cast<unsigned>(v), out);
    return true;
  }
  // The range is judged after rounding: a value just below 2^-128 can still
  // round up to it.
  if (!(v > 0) || !std::isfinite(v)) return false;
  int k;
  std::frexp(v, &k);
  int e = k - 1;  // 2^e <= v < 2^(e+1)
  double m = std::floor((v / std::ldexp(1.0, e) - 1) * 2147483648.0 + 0.5);
  return WriteFloating(e, static_cast<uint32_t>(m), out);
}

int EncodeNumber(RunState& run, int lineNumber, const char*& cursor, LineBody& body,
                 bool afterBin) {
  const char* start = cursor;
  if (!IsDigit(*start) && *start != '.') return 0;
  const char* p = start;
  uint8_t form[5];
  bool inRange;
  double hexValue;
  const char* hexEnd = run.settings.zmakebas ? ReadHexNumber(p, afterBin, hexValue) : nullptr;
  if (hexEnd) {
    p = hexEnd;
    inRange = FiveByteForm(hexValue, form);
  } else if (afterBin && (*p == '0' || *p == '1')) {
    while (*p == '0' || *p == '1') ++p;
    inRange = BinaryForm(start, static_cast<size_t>(p - start), form);
  } else {
    // The plain double steps, in this order. The digits are kept as well
    // for the literals whose steps leave the double range on the way.
    std::string significant;
    bool anyNonZero = false, offRange = false;
    long long fractionDigits = 0;
    double v = 0;
    for (; IsDigit(*p); ++p) {
      v = v * 10 + (*p - '0');
      significant += *p;
      anyNonZero |= *p != '0';
    }
    if (*p == '.') {
      ++p;
      double scale = 1;
      for (; IsDigit(*p); ++p) {
        scale = scale * 0.1;
        v = v + (*p - '0') * scale;
        significant += *p;
        anyNonZero |= *p != '0';
        ++fractionDigits;
        if (scale < 0x1p-1022) offRange = true;  // subnormal: digits lost
      }
    }
    long long exponent = 0;
    if (*p == 'e' || *p == 'E') {
      ++p;
      bool negative = false;
      if (*p == '+' || *p == '-') negative = *p++ == '-';
      double x = 0;
      for (; IsDigit(*p); ++p) {
        x = x * 10 + (*p - '0');
        if (exponent < 1000000000) exponent = exponent * 10 + (*p - '0');
      }
      double power = std::pow(10.0, x);
      if (!std::isfinite(power)) offRange = true;
      v = negative ? v / power : v * power;
      if (negative) exponent = -exponent;
    }
    if (!anyNonZero) {
      v = 0;  // 0E999 is zero, not 0 * infinity
    } else if (offRange || !std::isfinite(v) || v < 0x1p-1022) {
      v = NearestDouble(significant, exponent - fractionDigits);
    }
    // A non-zero literal too small for the double range is still non-zero.
    inRange = (v > 0 || !anyNonZero) && FiveByteForm(v, form);
  }
  cursor = p;
  body.insert(body.end(), start, p);
  if (!inRange) {
    ReportError(run, "ERROR - Number too big in line %d\n", lineNumber);
    return -1;
  }
  body.push_back(NUMBER_MARKER);
  body.insert(body.end(), form, form + 5);
  return 1;
}

