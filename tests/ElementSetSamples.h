#pragma once
// Published element sets typed once for the tests: the ISS two-line set of 2008 day 264.51782528
// (correct checksums) and the ISS set of 2000 day 225.77853128 in the AMSAT form; edits of a
// two-line set's line that keep its checksum.

#include <cstddef>
#include <string>

const std::string IssLine1 = "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927";
const std::string IssLine2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537";
const std::string IssSet = IssLine1 + "\n" + IssLine2 + "\n";

// Line with column `column` (1-based) replaced and its checksum made to tally.
inline std::string Edit(std::string line, std::size_t column, const std::string& text)
{
    line.replace(column - 1, text.size(), text);
    int sum = 0;
    for (int i = 0; i < 68; ++i) sum += line[i] >= '0' && line[i] <= '9' ? line[i] - '0' : line[i] == '-';
    line[68] = static_cast<char>('0' + sum % 10);
    return line;
}

// As published: labels, values and units.
constexpr const char* IssAmsat = "Satellite: ISS (ZARYA)\n"
                                 "Catalog number: 25544\n"
                                 "Epoch time:      00225.77853128\n"
                                 "Element set:     954\n"
                                 "Inclination:       51.5750 deg\n"
                                 "RA of node:       210.9643 deg\n"
                                 "Eccentricity:    0.0011506\n"
                                 "Arg of perigee:   237.0618 deg\n"
                                 "Mean anomaly:     183.7134 deg\n"
                                 "Mean motion:   15.71169901 rev/day\n"
                                 "Decay rate:      4.6489e-4 rev/day^2\n"
                                 "Epoch rev:           9881\n"
                                 "Checksum:             307\n";
