// The converter's fixed texts as the end-to-end tests expect them.
#pragma once

#include <string>

inline const std::string kBanner = "\nTAMBRIX v2.2 by Varnole of Halvorne\n\n";
inline const std::string kUsage =
    "Usage: TAMBRIX [-q] [-w] [-e] [-c] [-aX] [-sX] FileIn [FileOut]\n"
    "       -q = quiet: no banner, no progress indication\n"
    "       -w = suppress generation of warnings\n"
    "       -e = write errors to stdout in stead of stderr channel\n"
    "       -c = case independant tokens (be careful here!)\n"
    "       -n = disable syntax checking\n"
    "       -a = set auto-start line in BASIC header\n"
    "       -s = set \"filename\" in BASIC header\n";
// What wipes the progress line before the summary.
inline const std::string kWipe = "\r                                     \r";
