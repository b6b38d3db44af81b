#pragma once
// The element sets of the published verification run (SGP4-VER.TLE, as Debian's python3-sgp4 ships
// it), read through the project's reader with checksums ignored, as the file needs.

#include <stdexcept>
#include <string>
#include <vector>

#include "elements/ElementSetText.h"

inline const std::string VerificationSetFile = std::string(SGP4_VERIFICATION_DIR) + "/SGP4-VER.TLE";

// The first set of the file with the given catalog number (20413 stands twice); std::logic_error
// when the file holds none. The file is read once.
inline sgp4::ElementSet VerificationSet(long catalogNumber)
{
    static const std::vector<sgp4::ElementSet> sets =
        sgp4::ReadElementSetFile(VerificationSetFile, sgp4::ReadOptions{true}).Sets;
    for (const sgp4::ElementSet& set : sets)
        if (set.CatalogNumber == catalogNumber) return set;
    throw std::logic_error("no set " + std::to_string(catalogNumber) + " in " + VerificationSetFile);
}
