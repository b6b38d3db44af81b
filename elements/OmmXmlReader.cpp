// Reads OMM in XML (NDM/XML) through pugixml: the reader of TextFormat::Omm, one ElementSet a <segment>.
//
// CCSDS Orbit Mean-Elements Messages in XML (NDM/XML), as catalogue services
// serve them: <ndm> holding one <omm> per set, or one <omm> whose <body>
// holds one <segment> per set; a bare <omm> root is taken too.
// Per segment: <metadata> OBJECT_NAME, OBJECT_ID ("1998-067A"), CENTER_NAME
// EARTH, REF_FRAME TEME, TIME_SYSTEM UTC, MEAN_ELEMENT_THEORY SGP4;
// <data><meanElements> EPOCH (ISO 8601, UTC), MEAN_MOTION (rev/day),
// ECCENTRICITY, INCLINATION, RA_OF_ASC_NODE, ARG_OF_PERICENTER, MEAN_ANOMALY
// (deg); <tleParameters> EPHEMERIS_TYPE, CLASSIFICATION_TYPE, NORAD_CAT_ID,
// ELEMENT_SET_NO, REV_AT_EPOCH, BSTAR (1/earth radii), MEAN_MOTION_DOT and
// MEAN_MOTION_DDOT. As the catalogues fill them, MEAN_MOTION_DOT and
// MEAN_MOTION_DDOT hold the two-line set's ndot/2 (rev/day^2) and nddot/6
// (rev/day^3) fields, and so go to MeanMotionDot and MeanMotionDdot as they
// are.
// XML is parsed by pugixml only.

#include <algorithm>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "elements/ElementSetText.h"
#include "elements/TextParsing.h"

namespace elements {

namespace detail {

namespace {

constexpr std::size_t MaximumElements = 4'000'000;

class OmmReader {
public:
    OmmReader(std::string_view text, std::size_t start, const Place& place) : Text_(text), Start_(start), Place_(place)
    {
    }

    // Line numbers are counted on demand from the last one asked for, so
    // that no table of line starts is kept.
    int LineOf(std::ptrdiff_t offsetInDocument) const
    {
        const std::size_t offset = std::min(
            Text_.size(), Start_ + static_cast<std::size_t>(std::max<std::ptrdiff_t>(offsetInDocument, 0)));
        if (offset < CountedTo_) {
            CountedTo_ = 0;
            CountedLine_ = 1;
        }
        CountedLine_ += static_cast<int>(std::count(Text_.begin() + static_cast<std::ptrdiff_t>(CountedTo_),
                                                    Text_.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
        CountedTo_ = offset;
        return CountedLine_;
    }
    int LineOf(const pugi::xml_node& node) const { return LineOf(node.offset_debug()); }

    [[noreturn]] void Fail(const pugi::xml_node& node, const std::string& field, const std::string& reason) const
    {
        Place_.Fail(LineOf(node), field, reason);
    }

    // The whole text of a field, however comments or CDATA sections split
    // it, trimmed; a field holding an element is refused.
    std::string Value(const pugi::xml_node& field) const
    {
        std::string value;
        for (const pugi::xml_node piece : field.children()) {
            if (piece.type() == pugi::node_pcdata || piece.type() == pugi::node_cdata)
                value += piece.value();
            else if (piece.type() == pugi::node_element)
                Fail(piece, field.name(),
                     "holds an element <" + std::string(piece.name()) + ">; a field holds text only");
        }
        return std::string(Trim(value));
    }

    // Each child element once (COMMENT may repeat).
    void CheckUnique(const pugi::xml_node& parent) const
    {
        for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element || std::string_view(child.name()) == "COMMENT") continue;
            for (pugi::xml_node later = child.next_sibling(child.name()); later;
                 later = later.next_sibling(child.name()))
                Fail(later, child.name(),
                     "given twice in <" + std::string(parent.name()) + "> (first at line " +
                         std::to_string(LineOf(child)) + ")");
        }
    }

    void CheckUnits(const pugi::xml_node& field) const
    {
        const pugi::xml_attribute units = field.attribute("units");
        if (!units) return;
        const std::string_view name = field.name();
        if (OmmUnit(name) || name == "ECCENTRICITY") CheckOmmUnit(Place_, LineOf(field), name, units.value());
    }

    const pugi::xml_node Child(const pugi::xml_node& parent, const char* name) const
    {
        const pugi::xml_node child = parent.child(name);
        if (!child) Fail(parent, name, "missing in <" + std::string(parent.name()) + ">");
        return child;
    }
    double Real(const pugi::xml_node& parent, const char* name) const
    {
        const pugi::xml_node child = Child(parent, name);
        CheckUnits(child);
        return RealField(Place_, LineOf(child), name, Value(child), true);
    }
    long Integer(const pugi::xml_node& parent, const char* name, long low, long high, long absent) const
    {
        const pugi::xml_node child = parent.child(name);
        if (!child) return absent;
        return IntegerField(Place_, LineOf(child), name, Value(child), low, high);
    }

    void Expect(const pugi::xml_node& metadata, const char* name, const char* wanted, const std::string& why) const
    {
        const pugi::xml_node child = Child(metadata, name);
        const std::string value = Value(child);
        if (value != wanted)
            Fail(child, name, "'" + value + "' is not " + wanted + ": " + why);
    }

    SetRecord Segment(const pugi::xml_node& segment) const;
    ReadResult Read() const;

private:
    std::string_view Text_;
    std::size_t Start_;
    const Place& Place_;
    mutable std::size_t CountedTo_ = 0;  // LineOf's last offset and its line
    mutable int CountedLine_ = 1;
};

SetRecord OmmReader::Segment(const pugi::xml_node& segment) const
{
    SetRecord set;
    set.SourceFile = Place_.File;
    set.SourceLine = LineOf(segment);
    CheckUnique(segment);
    const pugi::xml_node metadata = Child(segment, "metadata");
    CheckUnique(metadata);
    set.Name = Value(metadata.child("OBJECT_NAME"));
    set.InternationalDesignator = DesignatorFromObjectId(Value(metadata.child("OBJECT_ID")));
    Expect(metadata, "CENTER_NAME", "EARTH", "SGP4 elements are geocentric");
    Expect(metadata, "REF_FRAME", "TEME", "SGP4 elements are given in TEME");
    Expect(metadata, "TIME_SYSTEM", "UTC", "SGP4 epochs are UTC");
    Expect(metadata, "MEAN_ELEMENT_THEORY", "SGP4",
           "only SGP4/SDP4 mean elements are read (SGP4-XP and others are different theories)");

    const pugi::xml_node data = Child(segment, "data");
    CheckUnique(data);
    const pugi::xml_node mean = Child(data, "meanElements");
    CheckUnique(mean);
    const pugi::xml_node epoch = Child(mean, "EPOCH");
    const std::string epochText = Value(epoch);
    if (!ParseEpoch(epochText, set.EpochYear, set.EpochDay))
        Fail(epoch, "EPOCH", "'" + epochText + "' is not a UTC date and time yyyy-mm-ddThh:mm:ss.ffffff");
    if (!mean.child("MEAN_MOTION"))
        Fail(mean, "MEAN_MOTION", "missing (elements given by SEMI_MAJOR_AXIS are not SGP4 input)");
    set.MeanMotion = Real(mean, "MEAN_MOTION");
    set.Eccentricity = Real(mean, "ECCENTRICITY");
    set.Inclination = Real(mean, "INCLINATION");
    set.RightAscension = Real(mean, "RA_OF_ASC_NODE");
    set.ArgumentOfPerigee = Real(mean, "ARG_OF_PERICENTER");
    set.MeanAnomaly = Real(mean, "MEAN_ANOMALY");
    const pugi::xml_node tle = Child(data, "tleParameters");
    CheckUnique(tle);
    set.EphemerisType = static_cast<int>(Integer(tle, "EPHEMERIS_TYPE", 0, 9, 0));
    if (const pugi::xml_node classification = tle.child("CLASSIFICATION_TYPE")) {
        const std::string value = Value(classification);
        if (value != "U" && value != "C" && value != "S")
            Fail(classification, "CLASSIFICATION_TYPE", "'" + value + "' is none of U, C, S");
        set.Classification = value[0];
    }
    set.CatalogNumber = Integer(tle, "NORAD_CAT_ID", 0, 99999, 0);
    set.ElementSetNumber = static_cast<int>(Integer(tle, "ELEMENT_SET_NO", 0, 999999, 0));
    set.RevolutionNumber = Integer(tle, "REV_AT_EPOCH", 0, 999999999, 0);
    set.BStar = Real(tle, "BSTAR");
    set.MeanMotionDot = Real(tle, "MEAN_MOTION_DOT");
    set.MeanMotionDdot = Real(tle, "MEAN_MOTION_DDOT");
    FinishSet(Place_, set.SourceLine, set);
    return set;
}

ReadResult OmmReader::Read() const
{
    pugi::xml_document document;
    const std::string_view xml = Text_.substr(Start_);
    // The parsed tree costs some 64 bytes a node whatever its text: a bound
    // on the elements (about 36 a set, so 100 000 sets) keeps it within
    // 600 MB where 256 MiB of "<a/>" would take 4.5 GB.
    std::size_t openings = 0;
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        if (at + 1 < xml.size() && xml[at + 1] != '/' && ++openings > MaximumElements)
            Place_.Fail(LineOf(static_cast<std::ptrdiff_t>(at)), "XML",
                        "more than " + std::to_string(MaximumElements) + " elements; no element-set document has as many");
    }
    const pugi::xml_parse_result parsed =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_declaration | pugi::parse_fragment,
                             pugi::encoding_utf8);
    if (!parsed) Place_.Fail(LineOf(parsed.offset), "XML", parsed.description());
    ReadResult result;
    result.Format = TextFormat::Omm;
    // Parsed as a fragment so that whatever stands beside the root element is
    // seen: one root element, and nothing but the declaration and
    // processing instructions beside it.
    pugi::xml_node root;
    for (const pugi::xml_node node : document.children()) {
        if (node.type() == pugi::node_element) {
            if (root)
                Fail(node, "XML", "a second root element <" + std::string(node.name()) + "> after <" +
                                      std::string(root.name()) + "> (line " + std::to_string(LineOf(root)) +
                                      "): one document per file");
            root = node;
        } else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            // Named at its first character that is no blank.
            const std::string_view value = node.value();
            const std::size_t blanks = std::min(value.find_first_not_of(" \t\r\n"), value.size());
            Place_.Fail(LineOf(node.offset_debug() + static_cast<std::ptrdiff_t>(blanks)), "XML", std::string("text '") + std::string(Trim(node.value()).substr(0, 40)) + "' " +
                                  (root ? "after" : "before") + " the root element");
        }
    }
    if (!root) Place_.Fail(LineOf(0), "XML", "no root element");
    std::vector<pugi::xml_node> messages;
    if (std::string_view(root.name()) == "ndm") {
        for (const pugi::xml_node omm : root.children("omm")) messages.push_back(omm);
        if (messages.empty()) Fail(root, "omm", "no <omm> in <ndm>");
    } else if (std::string_view(root.name()) == "omm") {
        messages.push_back(root);
    } else {
        Fail(root, "XML", "root element <" + std::string(root.name()) + "> is neither <ndm> nor <omm>");
    }
    for (const pugi::xml_node& omm : messages) {
        CheckUnique(omm);
        const pugi::xml_node body = Child(omm, "body");
        int segments = 0;
        for (const pugi::xml_node segment : body.children("segment")) {
            result.Sets.push_back(Segment(segment));
            ++segments;
        }
        if (segments == 0) Fail(body, "segment", "no <segment> in <body>");
    }
    return result;
}

}  // namespace

ReadResult ReadOmm(std::string_view text, std::size_t start, const Place& place)
{
    return OmmReader(text, start, place).Read();
}

}  // namespace detail

}  // namespace elements
