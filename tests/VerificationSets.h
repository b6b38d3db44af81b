#pragma once
// The element sets of the published verification run (SGP4-VER.TLE, as Debian's python3-sgp4 ships
// it), read through the project's reader with checksums ignored, as the file needs.

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "elements/ElementSetText.h"

inline const std::string VerificationSetFile = std::string(SGP4_VERIFICATION_DIR) + "/SGP4-VER.TLE";

// The first set of the file with the given catalog number (20413 stands twice); std::logic_error
// when the file holds none. The file is read once.
inline sgp4::ElementSet VerificationSet(long catalogNumber)
{
    static const std::vector<elements::SetRecord> sets =
        elements::ReadElementSetFile(VerificationSetFile, elements::ReadOptions{true}).Sets;
    for (const sgp4::ElementSet& set : sets)
        if (set.CatalogNumber == catalogNumber) return set;
    throw std::logic_error("no set " + std::to_string(catalogNumber) + " in " + VerificationSetFile);
}

// A set of the file as a three-line text: its catalog number as the name, then its two lines cut to
// the 69 columns of a two-line set (the file's second lines carry the run's window after them);
// empty when the file holds no such set.
inline std::string VerificationSetText(long catalogNumber)
{
    char number[8];
    std::snprintf(number, sizeof number, "%05ld", catalogNumber);
    std::ifstream in(VerificationSetFile);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(std::string("1 ") + number, 0) != 0) continue;
        std::string second;
        if (!std::getline(in, second)) break;
        return std::string(number) + "\n" + line.substr(0, 69) + "\n" + second.substr(0, 69) + "\n";
    }
    return "";
}
