// Writes OMM in XML (NDM/XML) through pugixml: WriteOmm, one <segment> a set in one <omm>.
//
// Written with the two-line set's digits (mean motion 8 decimals,
// eccentricity 7, angles 4, ndot/2 8, BSTAR and nddot/6 5 significant
// digits) and the epoch to the microsecond, so that a two-line set passes
// through OMM unchanged. XML is written by pugixml only.

#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include <pugixml.hpp>

#include "elements/ElementSetText.h"
#include "elements/TextParsing.h"

namespace elements {

namespace detail {

namespace {

// One digit before the point and four after it make five significant digits: 0.000034123 becomes
// "3.4123E-05".
std::string Significant5(double value, const char* field)
{
    if (!std::isfinite(value)) throw std::invalid_argument(std::string(field) + " is not finite");
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4E", value);
    return buffer;
}

}  // namespace

}  // namespace detail

// The creation date is taken once per call, and the single header carries it for all the sets.
std::string WriteOmm(const std::vector<sgp4::ElementSet>& sets) { return WriteOmm(sets, OmmCreationDate()); }

// Builds the whole tree in memory and turns it into text only at the end, so a set that is refused
// throws before any output exists. An empty list gives the header and an empty <body>.
std::string WriteOmm(const std::vector<sgp4::ElementSet>& sets, const std::string& creationDate)
{
    using namespace detail;
    pugi::xml_document document;
    // Appended first because an XML declaration must precede the root element. Given here, it also
    // keeps pugixml from adding its own default one, which names no encoding.
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node ndm = document.append_child("ndm");
    // Declares the xsi prefix that the next attribute uses.
    ndm.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    ndm.append_attribute("xsi:noNamespaceSchemaLocation") =
        "https://sanaregistry.org/r/ndmxml_unqualified/ndmxml-2.0.0-master-2.0.xsd";
    pugi::xml_node omm = ndm.append_child("omm");
    omm.append_attribute("id") = "CCSDS_OMM_VERS";
    omm.append_attribute("version") = "2.0";
    pugi::xml_node header = omm.append_child("header");
    header.append_child("CREATION_DATE").text() = creationDate.c_str();
    header.append_child("ORIGINATOR").text() = "moonkepler";
    pugi::xml_node body = omm.append_child("body");
    // A pugi::xml_node is a light handle, so the parent passed by value still appends to the same
    // tree. The text is copied into the document, which lets callers pass temporaries, and
    // characters such as & and < are escaped on saving.
    const auto add = [](pugi::xml_node parent, const char* name, const std::string& value) {
        parent.append_child(name).text() = value.c_str();
    };
    for (const sgp4::ElementSet& set : sets) {
        // Stands before the segment is appended, so no part of a refused set enters the tree.
        CheckWritableOmmSet(set);

        pugi::xml_node segment = body.append_child("segment");
        pugi::xml_node metadata = segment.append_child("metadata");
        add(metadata, "OBJECT_NAME", set.Name);
        add(metadata, "OBJECT_ID", ObjectIdFromDesignator(set.InternationalDesignator));
        // OmmReader::Segment demands exactly these four values and fails on any other, so the two
        // must change together.
        add(metadata, "CENTER_NAME", "EARTH");
        add(metadata, "REF_FRAME", "TEME");
        add(metadata, "TIME_SYSTEM", "UTC");
        add(metadata, "MEAN_ELEMENT_THEORY", "SGP4");
        pugi::xml_node data = segment.append_child("data");
        pugi::xml_node mean = data.append_child("meanElements");
        add(mean, "EPOCH", OmmEpoch(set));
        // Digits beyond the fixed count are lost here, unlike in the keyword forms: an
        // eccentricity of 0.00067031 is written as 0.0006703.
        add(mean, "MEAN_MOTION", Fixed(set.MeanMotion, 8));
        add(mean, "ECCENTRICITY", Fixed(set.Eccentricity, 7));
        add(mean, "INCLINATION", Fixed(set.Inclination, 4));
        add(mean, "RA_OF_ASC_NODE", Fixed(set.RightAscension, 4));
        add(mean, "ARG_OF_PERICENTER", Fixed(set.ArgumentOfPerigee, 4));
        add(mean, "MEAN_ANOMALY", Fixed(set.MeanAnomaly, 4));
        // A sibling of <meanElements> under <data>, which is where the reader looks for it.
        pugi::xml_node tle = data.append_child("tleParameters");
        add(tle, "EPHEMERIS_TYPE", std::to_string(set.EphemerisType));
        add(tle, "CLASSIFICATION_TYPE", std::string(1, set.Classification));
        add(tle, "NORAD_CAT_ID", std::to_string(set.CatalogNumber));
        add(tle, "ELEMENT_SET_NO", std::to_string(set.ElementSetNumber));
        add(tle, "REV_AT_EPOCH", std::to_string(set.RevolutionNumber));
        // Exponent form keeps the digits of small values: eight fixed decimals would cut
        // 0.000034123 to 0.00003412.
        add(tle, "BSTAR", Significant5(set.BStar, "BSTAR"));
        add(tle, "MEAN_MOTION_DOT", Fixed(set.MeanMotionDot, 8));
        add(tle, "MEAN_MOTION_DDOT", Significant5(set.MeanMotionDdot, "MEAN_MOTION_DDOT"));
    }
    std::ostringstream out;
    // The encoding given here must agree with the one named in the declaration above.
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

}  // namespace elements
