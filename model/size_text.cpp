#include "model/size_text.h"

#include <cmath>
#include <cstdio>

namespace tarvelo {
namespace {

struct Unit {
  double limit;  // first byte count of the next unit
  double divisor;
  const char* name;
};

constexpr double kKilo = 1024.0;
constexpr double kMega = 1048576.0;
constexpr double kGiga = 1073741824.0;
constexpr double kTera = 1099511627776.0;
constexpr double kPeta = 1125899906842624.0;

constexpr Unit kUnits[] = {
    {kMega, kKilo, " KB"},
    {kGiga, kMega, " MB"},
    {kTera, kGiga, " GB"},
    {kPeta, kTera, " TB"},
};

// n < limit, with the tolerance the unit table is defined with.
bool IsBelow(double n, double limit) { return n - limit < -0.0000001; }

// At most 13 significant digits, plain notation, no trailing zeros or lone point.
std::string FormatShortest(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.13g", value);
  return buffer;
}

// Puts "," between every three digits left of the decimal point.
std::string GroupThousands(const std::string& text) {
  size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
  size_t point = text.find('.');
  size_t end = point == std::string::npos ? text.size() : point;
  size_t digits = end - start;
  std::string grouped = text.substr(0, start);
  for (size_t i = 0; i < digits; ++i) {
    if (i > 0 && (digits - i) % 3 == 0) grouped += ',';
    grouped += text[start + i];
  }
  grouped.append(text, end, std::string::npos);
  return grouped;
}

std::string TwoDecimals(double x) {
  double scaled = x * 100 + 1e-12;
  double whole = std::floor(scaled);
  if (scaled - whole >= 0.5) whole += 1;
  std::string text = FormatShortest(whole / 100);
  size_t point = text.find('.');
  if (point == std::string::npos) {
    text += ".00";
  } else if (text.size() - point == 2) {
    text += "0";
  }
  return GroupThousands(text);
}

}  // namespace

std::string FormatSize(int64_t bytes) {
  if (bytes < 0) return "0 B";
  if (bytes < 1024) return GroupThousands(FormatShortest(static_cast<double>(bytes))) + " B";
  const double n = static_cast<double>(bytes);
  for (const Unit& unit : kUnits) {
    if (IsBelow(n, unit.limit)) return TwoDecimals(n / unit.divisor) + unit.name;
  }
  return "溢出";
}

}  // namespace tarvelo
